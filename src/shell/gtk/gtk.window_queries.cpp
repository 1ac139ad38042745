// What the window system says of a window, and what pages may ask of it.
#include "shell/gtk/gtk.handles.hpp"
#include "shell/gtk/gtk.window.hpp"

namespace shell::detail {
namespace {

GdkWindowState window_state(const NativeWindow& w) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
    return native ? gdk_window_get_state(native) : GdkWindowState{};
}

bool prefers_dark_theme(const NativeWindow& w) {
    gboolean prefer_dark = FALSE;
    gchar* raw_theme = nullptr;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(w.window)), "gtk-application-prefer-dark-theme", &prefer_dark,
                 "gtk-theme-name", &raw_theme, nullptr);
    gtk::GCharPtr theme(raw_theme);
    return prefer_dark || (theme && g_str_has_suffix(theme.get(), "-dark"));
}

} // namespace

std::string native_window_title(const NativeWindow& w) {
    const char* title = gtk_window_get_title(w.window);
    return title ? title : "";
}

WindowFlags native_window_flags(const NativeWindow& w) {
    GdkWindowState state = window_state(w);
    bool resizable = gtk_window_get_resizable(w.window);
    return {
        .maximized = static_cast<bool>(gtk_window_is_maximized(w.window)),
        .minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0,
        .fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0,
        .always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0,
        .focused = static_cast<bool>(gtk_window_is_active(w.window)),
        .decorated = static_cast<bool>(gtk_window_get_decorated(w.window)),
        .resizable = resizable,
        // GTK offers maximizing exactly when the window may be resized.
        .maximizable = resizable,
        .minimizable = true,
        .closable = static_cast<bool>(gtk_window_get_deletable(w.window)),
        .visible = static_cast<bool>(gtk_widget_is_visible(GTK_WIDGET(w.window))),
        .enabled = static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w.window))),
        .dark_theme = prefers_dark_theme(w),
    };
}

WindowGeometry native_window_geometry(const NativeWindow& w) {
    WindowGeometry geometry;
    geometry.scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
    if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window))) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(native, &frame);
        geometry.frame = {frame.x, frame.y, frame.width, frame.height};
        gdk_window_get_origin(native, &geometry.client_origin.x, &geometry.client_origin.y);
    }
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(w.webview), &allocation);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(w.webview), GTK_WIDGET(w.window), 0, 0, &x, &y);
    geometry.webview = {x, y, allocation.width, allocation.height};
    return geometry;
}

void set_native_maximized(NativeWindow& w, bool maximized) {
    if (maximized)
        gtk_window_maximize(w.window);
    else
        gtk_window_unmaximize(w.window);
}

} // namespace shell::detail
