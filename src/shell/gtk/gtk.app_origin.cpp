#include "shell/gtk/gtk.app_origin.hpp"

#include "shell/app_origin.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"
#include "shell/window.hpp"

#include <exception>
#include <string>

namespace shell::gtk {
namespace {

// The address of the view's top-level document, or of the program's own
// pending load. A window that a page opened shows nothing yet when its first
// page is decided: until then it stands for its opener's page.
std::string top_level_url(const detail::NativeWindow& window) {
    const char* uri = webkit_web_view_get_uri(window.webview);
    if (uri && *uri) return uri;
    if (window.opener.empty()) return {};
    Window* opener = window.app.state.find_window(window.opener);
    if (!opener || !opener->native().webview) return {};
    uri = webkit_web_view_get_uri(opener->native().webview);
    return uri ? uri : "";
}

// Navigations of the main frame and of frames, and links and forms that ask
// for a new window, all come here first.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    try {
        auto& window = *static_cast<detail::NativeWindow*>(data);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* target = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (may_load(window.app.core.context.bridge, top_level_url(window), target ? target : "")) return FALSE;
    } catch (const std::exception&) {
        // Refused below: nothing is known about the load.
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Listeners belong to the document that registered them: the next one must
// not receive what was meant for it.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto& window = *static_cast<detail::NativeWindow*>(data);
    window.app.state.events.forget(window.label);
}

} // namespace

void guard_app_origin(detail::NativeWindow& window) {
    g_signal_connect_data(window.webview, "decide-policy", G_CALLBACK(on_decide_policy), &window, nullptr,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(window.webview, "load-changed", G_CALLBACK(on_load_changed), &window, nullptr,
                          G_CONNECT_DEFAULT);
}

} // namespace shell::gtk
