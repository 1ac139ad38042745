#include "shell/gtk/gtk.page_process.hpp"

#include "shell/gtk/gtk.window.hpp"

#include <exception>

namespace shell::gtk {
namespace {

using Closing = Lease<detail::NativeWindow>;

gboolean close_window(gpointer data) {
    if (detail::NativeWindow* native = static_cast<Closing*>(data)->get(); native && native->window)
        gtk_widget_destroy(GTK_WIDGET(native->window)); // the shell forgets it
    return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason, gpointer data) {
    // Ended by us: the program is quitting.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto& native = *static_cast<detail::NativeWindow*>(data);
    try {
        PageRecovery recovery = detail::page_process_died(native);
        switch (recovery.step) {
        case PageRecovery::Step::reload: webkit_web_view_load_uri(webview, recovery.address.c_str()); break;
        case PageRecovery::Step::error_page:
            if (native.load_errors) native.load_errors->show_crashed(recovery.address);
            break;
        case PageRecovery::Step::close:
            // Not while the engine is still telling the view about its process.
            g_idle_add_full(G_PRIORITY_DEFAULT, close_window, new Closing(native.lifetime.lease()),
                            [](gpointer lease) { delete static_cast<Closing*>(lease); });
            break;
        }
    } catch (const std::exception&) {
        // The view stays empty, as the engine leaves it.
    }
}

} // namespace

void recover_dead_pages(detail::NativeWindow& window) {
    g_signal_connect_data(window.webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &window,
                          nullptr, G_CONNECT_DEFAULT);
}

} // namespace shell::gtk
