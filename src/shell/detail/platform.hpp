#pragma once

// What a backend provides to the portable shell: the window system's and the
// web engine's primitives, and nothing of the bridge's protocol or of the
// program's policies, which the portable code decides and the backend obeys.
// Exactly one backend is linked in (gtk/ on Linux).
//
// Threads: the UI thread is the one that connected. Every call below is made
// on it, and the backend calls into the shell on it, unless a comment says
// otherwise.
//
// Besides the functions below, a backend's web views do this, asking the
// shell (AppState, the window's PageDownloads, bridge::serve):
// - serve the app's scheme (BridgeNames::app_scheme) from the asset table
//   (find_asset, decompress, media_type), with the content-security policy
//   of the settings;
// - hand every request on the bridge's scheme to bridge::serve, with only
//   what the engine sets on it, and send its answer back on the UI thread;
// - before every navigation of a main frame or a frame, and a new window's
//   first page, ask AppState::may_navigate, and cancel what it refuses;
// - when a page asks for a window, ask AppState::may_open_popup, then keep
//   the new window with AppState::add_window, labelled next_popup_label;
// - when a main frame commits a document, call AppState::page_committed;
// - when a window is destroyed, whoever destroyed it, call
//   AppState::window_closed;
// - approve responses that ask to be saved, and downloads that start, only
//   as the window's PageDownloads says, and keep a download that ended only
//   when is_whole says it is whole;
// - where the program has an error page (Context::load_error_page), show it
//   in place of a main-frame page that fails (render_error_page), and load
//   the address again when LoadRetry says;
// - open the print dialog, for a page's print() and for the user's shortcut,
//   only as AppState::printing says, telling it of every key press and
//   click in a page.

#include "shell/bridge/responder.hpp"
#include "shell/result.hpp"
#include "shell/site_in_view.hpp"
#include "shell/window_system.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {
struct WindowDescription;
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

// The application.

/// Connects to the windowing system; fails with kind display. `core` and
/// `state` outlive the result.
Result<NativeAppPtr> connect_native(AppCore& core, AppState& state);

/// Whether this process runs the application for the user's session.
enum class Instance {
    first,     ///< it does: no other instance was found, or none can be
    forwarded, ///< another process does and was handed this start
};

/// Claims the application's identifier for the user's session, once the
/// display is connected. Without a session bus every start is the first.
/// From then on each later start is handed over to this process
/// (run_native_loop's `on_later_start`).
Instance claim_native_instance(NativeApp& app);

/// Runs the event loop on the calling thread until quit_native_loop;
/// `on_ready` runs once, when the loop has started. `on_later_start` runs
/// once for each start handed over, whenever the loop delivers it; the
/// windows made meanwhile take the focus as that start's own would.
void run_native_loop(NativeApp& app, std::function<void()> on_ready, std::function<void()> on_later_start);
/// Ends the loop, and with it the pages of every window still known.
void quit_native_loop(NativeApp& app);

/// Queues `task` on `app`'s loop, to run on the UI thread; never blocks.
/// Thread-safe; the Dispatcher is its only caller, and never after the loop
/// has ended.
void enqueue_native_task(NativeApp& app, std::function<void()> task);

// Windows and their web views.

/// A top-level window for the description, shown. Its web view may arrive
/// after this returns (an engine that makes it asynchronously): the backend
/// loads the description's URL as soon as it exists, and serves no bridge
/// request before. Until then the primitives below answer as for an empty
/// view. The backend runs the description's when_view_exists once the view
/// exists and was asked for the URL, before returning if that is at once.
/// The page scripts (AppState::page_scripts) go into every document
/// of its frames, in their order, before the document's own scripts.
Result<NativeWindowPtr> create_native_window(NativeApp& app, const WindowDescription& description);

/// The address of the window's top-level document; empty before it has one.
std::string native_page_url(const NativeWindow& window);

/// Shows `bar` above the window's page, or takes it away: the page then
/// has the whole window.
void show_native_site_bar(NativeWindow& window, const std::optional<SiteBar>& bar);

/// Runs `script` in the window's top-level document, if it has one.
void run_native_script(NativeWindow& window, const std::string& script);

std::string native_window_title(const NativeWindow& window);
WindowFlags native_window_flags(const NativeWindow& window);
WindowGeometry native_window_geometry(const NativeWindow& window);
void set_native_maximized(NativeWindow& window, bool maximized);
/// Opens the web view's developer tools, or closes them when open.
void toggle_native_devtools(NativeWindow& window);

// The screen.

std::vector<Monitor> native_monitors(NativeApp& app);
/// The primary monitor, or the first when none is marked primary.
std::optional<Monitor> native_primary_monitor(NativeApp& app);
/// The monitor that holds most of the window; nothing while it is unmapped.
std::optional<Monitor> native_window_monitor(const NativeWindow& window);
std::optional<Monitor> native_monitor_at(NativeApp& app, Point point);
Point native_cursor_position(NativeApp& app);

/// The folder of that kind; nothing when the desktop sets none.
std::optional<std::string> native_user_folder(UserFolder folder);

// The facilities.

/// Shows a message dialog without an owner and returns at once; `on_close`
/// runs once, on the UI thread, with whether the accept button was pressed.
void show_native_message(NativeApp& app, const plugins::MessageDialog& dialog,
                         std::function<void(bool accepted)> on_close);

/// Asks for files or a folder; answers with the chosen path(s), or null.
void choose_native_file(NativeApp& app, const plugins::FileChoice& choice, bridge::Responder responder);

/// Hands `url` to the default application for its scheme, as one argument
/// and never through a shell. Thread-safe.
Result<void> open_native_url(NativeApp& app, const std::string& url);

/// Shows the existing file or folder at absolute `path` in the file manager.
void reveal_native_item(NativeApp& app, const std::string& path, bridge::Responder responder);

/// The proxies the desktop's settings name for `url`, best first, asked no
/// later than `deadline`. Thread-safe; blocks (see shell::system_proxies).
Result<std::vector<std::string>> native_proxies(const std::string& url, std::chrono::steady_clock::time_point deadline);

} // namespace shell::detail
