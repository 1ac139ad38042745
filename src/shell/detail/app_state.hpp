#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/bridge/events.hpp"
#include "shell/detail/platform.hpp"
#include "shell/print_rule.hpp"
#include "shell/result.hpp"
#include "shell/user_gestures.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace shell {
class App;
class Window;
} // namespace shell

namespace shell::detail {

struct AppCore;

/// The UI thread's side of the application, and the rules that the backend
/// asks before it lets a page act.
struct AppState {
    /// `core` outlives the state.
    explicit AppState(AppCore& core);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    AppCore& core;
    std::thread::id ui_thread = std::this_thread::get_id();
    std::function<Result<void>(App&)> setup;
    std::function<Result<void>(App&)> later_start;
    /// The setup hook has run: later starts may open their windows.
    bool set_up = false;
    /// Later starts handed over before the setup hook ran.
    std::size_t waiting_starts = 0;
    /// Another process runs the application: this one builds no window and
    /// ends quietly.
    bool forwarded = false;
    bridge::CommandTable commands;
    bridge::EventHub events;
    /// The scripts that go into every document, in order (page_scripts).
    std::vector<std::string> page_scripts;
    /// The script that tells a page that messages wait for it.
    std::string wake_script;
    NativeAppPtr native;
    // After the backend, so that windows go before what they live in.
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows;
    /// How many windows pages have opened so far; numbers their labels.
    std::uint64_t popups_opened = 0;
    /// When pages and the user may open the print dialog.
    PrintRule printing;
    /// The user's input in each page, good for one window (may_open_popup).
    UserGestures popup_inputs;

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread; }
    Window* find_window(std::string_view label) const;
    /// Keeps a new window under its label, which is not in use.
    Window& add_window(std::unique_ptr<Window> window);
    /// A label for the next window a page opens: "popup-N", never "main" nor
    /// one in use, so no grant meant for the program's windows matches it.
    std::string next_popup_label();
    /// The windows that pages opened and that are still open.
    std::size_t open_popups() const;
    /// Forgets a window that closed. The loop ends once no window that the
    /// program opened is left: those that pages opened go with it.
    void window_closed(std::string_view label);

    /// Whether `target` may load in `window`, as its top-level document, a
    /// frame or its first page (may_load, judged_top_level).
    bool may_navigate(const Window& window, std::string_view target) const;
    /// Whether the page in `opener` may open a window for `target` now
    /// (shell::may_open_popup) on the user's input in it, which the window
    /// spends: one window per click, as browsers allow.
    bool may_open_popup(const Window& opener, std::string_view target);
    /// The user pressed a key or a button, or touched, in the page of `window`.
    void page_input(const Window& window);
    /// The main frame of `window` committed a new document: listeners of
    /// the old one hear nothing more, downloads are judged on the new one,
    /// its bar names the site (site_bar), and input in the old one lets the
    /// new one print or open nothing.
    void page_committed(Window& window);
    /// The document of `window` died with its process: as on a commit, its
    /// listeners, print input and approved downloads are forgotten.
    void page_gone(Window& window);
    /// What the shell holds for the document in window `label`: its
    /// listeners and its user's input, gone with the document or the window.
    void forget_document(std::string_view label);
    /// Tells the pages of these web views that messages wait for them.
    void wake_pages(const std::set<std::string>& webviews);
};

} // namespace shell::detail
