#include "shell/gtk/gtk.navigation.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <exception>
#include <string>

namespace shell::gtk {
namespace {

// Navigations of the main frame and of frames, and links and forms that ask
// for a new window, all come here first.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    try {
        auto& native = *static_cast<detail::NativeWindow*>(data);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* target = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (detail::navigation_starting(native, target ? target : "")) return FALSE;
    } catch (const std::exception&) {
        // Refused below: nothing is known about the load.
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    try {
        detail::main_frame_committed(*static_cast<detail::NativeWindow*>(data));
    } catch (const std::exception&) {
    }
}

} // namespace

void report_navigations(detail::NativeWindow& window) {
    g_signal_connect_data(window.webview, "decide-policy", G_CALLBACK(on_decide_policy), &window, nullptr,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(window.webview, "load-changed", G_CALLBACK(on_load_changed), &window, nullptr,
                          G_CONNECT_DEFAULT);
}

} // namespace shell::gtk
