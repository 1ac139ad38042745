#include "shell/gtk/gtk.print.hpp"

#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.window.hpp"

#include <exception>

namespace shell::gtk {
namespace {

// Returns when the dialog closes; by then `parent`'s window may be gone, so
// only the application is touched after it.
void run_dialog(detail::NativeApp& app, WebKitPrintOperation* operation, GtkWindow* parent) {
    // The operation keeps itself alive until the pages are sent.
    webkit_print_operation_run_dialog(operation, parent);
    detail::print_dialog_closed(app.state);
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
    try {
        auto& native = *static_cast<detail::NativeWindow*>(data);
        detail::NativeApp& app = native.app;
        if (native.window && detail::page_print_requested(native))
            run_dialog(app, operation, native.window);
    } catch (const std::exception&) {
    }
    return TRUE; // the engine's own handling would open a dialog every time
}

void user_input(detail::NativeWindow& native) { detail::page_input(native); }

gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->type == GDK_BUTTON_PRESS) user_input(*static_cast<detail::NativeWindow*>(data));
    return FALSE;
}

gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    if (!event->is_modifier) user_input(*static_cast<detail::NativeWindow*>(data));
    return FALSE;
}

gboolean on_touch(GtkWidget*, GdkEventTouch* event, gpointer data) {
    if (event->type == GDK_TOUCH_BEGIN) user_input(*static_cast<detail::NativeWindow*>(data));
    return FALSE;
}

} // namespace

void guard_page_printing(detail::NativeWindow& window) {
    g_signal_connect_data(window.webview, "print", G_CALLBACK(on_print), &window, nullptr, G_CONNECT_DEFAULT);
    // Before the page sees them: the page's own handler may print at once.
    g_signal_connect_data(window.webview, "button-press-event", G_CALLBACK(on_button), &window, nullptr,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(window.webview, "key-press-event", G_CALLBACK(on_key), &window, nullptr,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(window.webview, "touch-event", G_CALLBACK(on_touch), &window, nullptr, G_CONNECT_DEFAULT);
}

void print_on_shortcut(detail::NativeWindow& window) {
    // The dialog runs a loop of its own: not inside the engine's delivery of
    // the key. By then the window may have closed.
    (void)window.app.core.dispatcher.post([window = window.lifetime.lease()] {
        detail::NativeWindow* native = window.get();
        if (!native || !native->window || !detail::print_shortcut_pressed(*native)) return;
        auto operation = adopt(webkit_print_operation_new(native->webview));
        run_dialog(native->app, operation.get(), native->window);
    });
}

} // namespace shell::gtk

namespace shell::detail {

// guard_page_printing watches every web view's input.
bool native_reports_page_input() { return true; }

} // namespace shell::detail
