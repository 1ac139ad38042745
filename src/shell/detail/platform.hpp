#pragma once

// What a backend provides to the portable shell: the window system's and the
// web engine's primitives, and nothing of the bridge's protocol or of the
// program's policies, which the portable code decides and the backend obeys.
// Exactly one backend is linked into the program (gtk/ on Linux, win32/ on
// Windows); the unit tests link null/, which has no display.
//
// A backend is a folder src/shell/<name>/ holding:
// - CMakeLists.txt: the object library shell_<name> with its sources and
//   packages, and the target property ORVELA_ASSET_ENCODING ("brotli", with
//   the decoder's target in ORVELA_ASSET_DECODER, or "stored"), the form in
//   which the app's scheme gets its files;
// - the definitions of NativeApp and NativeWindow, with NativeAppDelete and
//   NativeWindowDelete;
// - every function declared below, but the hooks, which the shell writes and
//   the backend calls. The root CMakeLists.txt lists the backends' names.
//
// Threads: the UI thread is the one that connected. Every call below is made
// on it, and the backend calls into the shell on it, unless a comment says
// otherwise.
//
// Where the shell has no rule, each backend keeps what its engine does by
// default:
// - GTK brings what the engine lacks: an error page with retry (LoadRetry),
//   a print dialog (PrintRule), a find bar, download notices, browser keys.
// - Windows keeps the runtime's error page, print dialog, find bar, download
//   flyout and browser keys, but, as GTK does, opens DevTools only for the
//   bridge's command and denies every permission. The backend reports no
//   page input: a page's window opens only when the runtime says the user's
//   gesture asked for it, as the engine's popup blocker has it on GTK.

#include "shell/bridge/responder.hpp"
#include "shell/download_rules.hpp"
#include "shell/page_recovery.hpp"
#include "shell/result.hpp"
#include "shell/scheme_server.hpp"
#include "shell/site_in_view.hpp"
#include "shell/window_system.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {
struct WindowDescription;
namespace plugins {
struct MessageDialog;
struct FileChoice;
/// What the user chose in a file chooser: nothing when cancelled, else the
/// paths (at most one unless FileChoice::multiple).
using ChosenFiles = std::optional<std::vector<std::string>>;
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

/// Whether the backend calls page_input for the user's input in its pages.
/// Where it does not, a page's windows are not held to one per input: the
/// engine keeps its own rule.
bool native_reports_page_input();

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

/// Asks for files or a folder; `on_chosen` runs once, on the UI thread, with
/// the chosen paths, nothing when the user cancelled, or why none can be.
void choose_native_file(NativeApp& app, const plugins::FileChoice& choice,
                        std::function<void(Result<plugins::ChosenFiles>)> on_chosen);

/// Hands `url` to the default application for its scheme, as one argument
/// and never through a shell. Thread-safe.
Result<void> open_native_url(NativeApp& app, const std::string& url);

/// Shows the existing file or folder at absolute `path` in the file manager.
void reveal_native_item(NativeApp& app, const std::string& path, bridge::Responder responder);

/// The proxies the desktop's settings name for `url`, best first, asked no
/// later than `deadline`. Thread-safe; blocks (see shell::system_proxies).
Result<std::vector<std::string>> native_proxies(const std::string& url, std::chrono::steady_clock::time_point deadline);

/// Who a backend's window is to the shell (native_window_link).
struct WindowLink {
    AppState& state;
    std::string_view label;
};

/// What the backend keeps of each window: the state it was made for and its
/// label, as create_native_window and new_window_requested gave them.
WindowLink native_window_link(const NativeWindow& window);

/// The scripts that go into every document of every frame, in order, before
/// the document's own (page_scripts).
const std::vector<std::string>& document_scripts(const AppState& state);

// Hooks: written by the shell, called by every backend on the UI thread, at
// the moment each names. Each finds the shell's side of the window itself and
// answers for one that is going as for a refused page.

/// A navigation of the window's main frame or of one of its frames, or its
/// first page, is about to start: whether it may. The backend cancels it if
/// not.
bool navigation_starting(NativeWindow& window, std::string_view target);

/// A page in `opener` asks for a new window for `target`: the label of the
/// window to make, or nothing when it may not have one (window.open then
/// answers null). An allowed window spends the user's input in the opener.
std::optional<std::string> new_window_requested(NativeWindow& opener, std::string_view target);
/// The backend made the window that new_window_requested allowed, under its
/// label: the shell keeps it.
void new_window_made(NativeWindow& opener, NativeWindowPtr window);

/// The window's main frame committed a document.
void main_frame_committed(NativeWindow& window);

/// The process that showed the window's page died (a crash, the
/// out-of-memory killer; not one that the backend ended itself): its
/// document is gone as if another had replaced it. What the backend does
/// next.
PageRecovery page_process_died(NativeWindow& window);

/// A key press, button press or touch of the user reached the window's page,
/// before the page's own handlers.
void page_input(NativeWindow& window);
/// The page asks for the print dialog (print()): whether to open it.
bool page_print_requested(NativeWindow& window);
/// The user pressed the print shortcut in the window: whether to open it.
bool print_shortcut_pressed(NativeWindow& window);
/// The print dialog that either allowed has closed.
void print_dialog_closed(AppState& state);

/// Whether a download may go on, and whom a refusal names.
struct DownloadVerdict {
    bool allowed = false;
    std::string refused_source; ///< for the notice of a refusal; may be empty
};
/// A response that the window's page loads asks to be saved.
DownloadVerdict response_to_save(NativeWindow& window, const SavedResponse& response);
/// The engine starts a download of `url` for the window, or for no window
/// it knows (nullptr).
DownloadVerdict download_starting(NativeWindow* window, std::string_view url);
/// A download ended: whether the file may be kept.
bool download_ended(const TransferEnd& end);

/// A request on the app's or the bridge's scheme (SchemeRequest): answered
/// through `answer`, once, on the UI thread, perhaps after this returns;
/// never once the loop has ended.
void scheme_requested(AppState& state, const SchemeRequest& request, SchemeAnswerSink answer);

/// The window was destroyed, whoever destroyed it. The shell forgets it,
/// and deletes the NativeWindow before this returns.
void window_destroyed(NativeWindow& window);

} // namespace shell::detail
