#pragma once

#include "shell/detail/platform.hpp"
#include "shell/task_queue.hpp"
#include "shell/window.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A backend without a display: windows are records, the loop is a task
// queue that the caller drains, and pages do what a test plays through the
// hooks. Unit tests link it to build the application and read what the
// shell decided.
namespace shell::detail {

struct NativeApp {
    AppCore& core;
    AppState& state;
    TaskQueue tasks;
    /// quit_native_loop was called.
    bool quit = false;
    /// What the screen holds; the first is the primary monitor.
    std::vector<Monitor> monitors;
    Point cursor;
    /// What open_native_url and reveal_native_item were asked to open.
    std::vector<std::string> opened;
    /// The file chooser's answer to every request for one.
    plugins::ChosenFiles chosen_files;
    /// The message dialogs shown; each is answered by whether its accept
    /// button was pressed, as `accept_messages` says.
    std::vector<std::string> messages;
    bool accept_messages = true;
};

struct NativeWindow {
    NativeWindow(NativeApp& owner, WindowDescription made_for, std::string first_page)
        : app(owner), label(made_for.label), description(std::move(made_for)), page_url(std::move(first_page)) {}

    NativeApp& app;
    std::string label;
    WindowDescription description;
    /// The top-level document's address: the description's URL until a test
    /// commits another.
    std::string page_url;
    std::optional<SiteBar> site_bar;
    std::vector<std::string> scripts;
    WindowFlags flags;
    WindowGeometry geometry;
    bool devtools_open = false;
};

} // namespace shell::detail

namespace shell {
class App;
} // namespace shell

namespace shell::null {

/// The backend's side of `app`.
detail::NativeApp& native_app(App& app);

/// Plays a page of `window` committing a document at `url`.
void commit_page(detail::NativeWindow& window, std::string url);

/// Plays a page of `opener` asking for a window at `url` (window.open): the
/// window the shell let it have, with the page committed, or nullptr.
detail::NativeWindow* open_popup(detail::NativeWindow& opener, const std::string& url);

/// Plays the user (or a script) closing `window`: it is gone on return.
void close(detail::NativeWindow& window);

} // namespace shell::null
