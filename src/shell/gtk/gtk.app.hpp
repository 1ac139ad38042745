#pragma once

#include "shell/detail/app_core.hpp"
#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.handles.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell::gtk {
class Notifier;
using FilterPtr = Owned<WebKitUserContentFilter, webkit_user_content_filter_unref>;
} // namespace shell::gtk

namespace shell::detail {

/// The backend's side of the application. Lives as long as the AppState
/// that owns it; windows go before it.
struct NativeApp {
    AppCore& core;
    AppState& state;
    /// The context whose loop runs on the UI thread: tasks are posted here.
    gtk::GMainContextPtr loop_context{g_main_context_ref(g_main_context_default())};
    /// Made with the first window; serves the app's own origin and the
    /// bridge, which call back into this object.
    gtk::GObjectPtr<WebKitWebContext> web_context;
    /// Keeps other pages' bridge requests in their own process; null until
    /// the engine has compiled it (gtk.content_filter.hpp).
    gtk::FilterPtr bridge_filter;
    /// Cancelled with the app, so that a late compilation finds nothing gone.
    gtk::GObjectPtr<GCancellable> bridge_filter_compiling;
    /// Where the rules went when the profile could not take them; removed
    /// with the app. Empty while they went into the profile.
    std::string private_rules_folder;
    /// Whether the compilation has ended, with the rules or without them.
    bool bridge_rules_settled = false;
    /// What waits for that: the first load of each window made before.
    std::vector<std::function<void()>> waiting_for_rules;
    /// Made with the first notice (about a download).
    std::unique_ptr<gtk::Notifier> notifier;
    /// The session bus, connecting since before the display was opened; not
    /// valid when the session names no bus. Taken by the instance claim.
    std::future<gtk::GObjectPtr<GDBusConnection>> session_bus;
    /// Holds the application's name on the session bus; null without a bus.
    gtk::GObjectPtr<GApplication> application;
    /// What the launcher gave this start to let its window take the focus
    /// (an X11 startup id or a Wayland activation token); may be empty.
    std::string startup_token;
    /// What the loop runs for each start handed over to this process.
    std::function<void()> on_later_start;
    /// While a start handed over opens its windows: its launcher's token,
    /// perhaps empty (gtk::take_focus_for_handover).
    std::optional<std::string> handover_token;

    NativeApp(AppCore& core, AppState& state);
    ~NativeApp();
    NativeApp(const NativeApp&) = delete;
    NativeApp& operator=(const NativeApp&) = delete;

    /// Every window of the app's, program's and pages' alike, in the order
    /// made; each leaves the list as it is deleted.
    std::vector<NativeWindow*> windows;

    /// The window holding `webview`, or nullptr once it has closed.
    NativeWindow* find_window(WebKitWebView* webview) const;
};

} // namespace shell::detail
