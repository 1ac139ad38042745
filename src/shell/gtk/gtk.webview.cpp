// What pages may ask of the web view itself, and what the shell runs in it.
#include "shell/gtk/gtk.window.hpp"

namespace shell::detail {

std::string native_page_url(const NativeWindow& window) {
    // Null before content has begun loading.
    const char* uri = window.webview ? webkit_web_view_get_uri(window.webview) : nullptr;
    return uri ? uri : "";
}

void run_native_script(NativeWindow& window, const std::string& script) {
    webkit_web_view_evaluate_javascript(window.webview, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

void toggle_native_devtools(NativeWindow& w) {
    // The inspector stays off until a page that may have it asks.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(w.webview), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.webview);
    if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
}

} // namespace shell::detail
