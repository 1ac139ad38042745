#pragma once

// What a windowing backend provides to the portable shell. Exactly one
// backend is linked in (gtk/ on Linux). UI thread only, unless a comment
// says otherwise.

#include "shell/bridge/responder.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace shell {
struct WindowDescription;
namespace bridge {
class CommandTable;
} // namespace bridge
namespace plugins {
struct MessageDialog;
struct FileChoice;
} // namespace plugins
} // namespace shell

namespace shell::detail {

struct AppCore;
struct AppState;

/// The backend's side of the application and of one window.
struct NativeApp;
struct NativeWindow;
struct NativeAppDelete {
    void operator()(NativeApp* app) const;
};
struct NativeWindowDelete {
    void operator()(NativeWindow* window) const;
};
using NativeAppPtr = std::unique_ptr<NativeApp, NativeAppDelete>;
using NativeWindowPtr = std::unique_ptr<NativeWindow, NativeWindowDelete>;

/// Connects to the windowing system; fails with kind display. `core` and
/// `state` outlive the result.
Result<NativeAppPtr> connect_native(AppCore& core, AppState& state);

/// Whether this process runs the application for the user's session.
enum class Instance {
    first,     ///< it does: no other instance was found, or none can be
    forwarded, ///< another process does and was asked to present its window
};

/// Claims the application's identifier for the user's session, once the
/// display is connected. Without a session bus every start is the first.
/// From then on a later start makes the backend present a window the
/// program opened (AppState::window_to_present).
Instance claim_native_instance(NativeApp& app);

/// Runs the event loop on the calling thread until quit_native_loop;
/// `on_ready` runs once, when the loop has started.
void run_native_loop(NativeApp& app, std::function<void()> on_ready);
/// Ends the loop, and with it the pages of every window still known.
void quit_native_loop(NativeApp& app);

/// Queues `task` on the UI thread's loop. Thread-safe; the Dispatcher is
/// its only caller.
void enqueue_native_task(std::function<void()> task);

/// The window with its web view, shown, loading the description's URL.
/// When the user closes it the backend calls AppState::window_closed. Its
/// pages may open windows of their own, which the backend adds to AppState
/// as windows opened by a page.
Result<NativeWindowPtr> create_native_window(NativeApp& app, const WindowDescription& description);

/// Window, web-view and monitor queries and the user's folders: the
/// facilities' commands that need the windowing system.
void add_native_commands(NativeApp& app, bridge::CommandTable& table);

/// Tells the pages of these web views that messages wait for them.
void wake_native_pages(NativeApp& app, const std::set<std::string>& webviews);

/// Shows a message dialog without an owner and returns at once; `on_close`
/// runs once, on the UI thread, with whether the accept button was pressed.
void show_native_message(const plugins::MessageDialog& dialog, std::function<void(bool accepted)> on_close);

/// Asks for files or a folder; answers with the chosen path(s), or null.
void choose_native_file(const plugins::FileChoice& choice, bridge::Responder responder);

/// Hands `url` to the default application for its scheme. Thread-safe.
Result<void> open_native_url(const std::string& url);

/// Shows the existing file or folder at absolute `path` in the file manager.
void reveal_native_item(const std::string& path, bridge::Responder responder);

/// The proxies the desktop's settings name for `url`, best first.
/// Thread-safe; blocks (see shell::system_proxies).
Result<std::vector<std::string>> native_proxies(const std::string& url);

} // namespace shell::detail
