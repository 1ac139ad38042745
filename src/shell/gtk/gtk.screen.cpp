// Monitors and the pointer.
#include "shell/gtk/gtk.window.hpp"

namespace shell::gtk {

std::optional<shell::Monitor> describe_monitor(GdkMonitor* monitor) {
    if (!monitor) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    return shell::Monitor{
        .name = model ? std::optional<std::string>(model) : std::nullopt,
        .bounds = {area.x, area.y, area.width, area.height},
        .work_area = {work.x, work.y, work.width, work.height},
        .scale = static_cast<double>(gdk_monitor_get_scale_factor(monitor)),
    };
}

} // namespace shell::gtk

namespace shell::detail {
namespace {

GdkDisplay* display() { return gdk_display_get_default(); }

} // namespace

std::vector<Monitor> native_monitors(NativeApp&) {
    std::vector<Monitor> monitors;
    for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
        if (auto monitor = gtk::describe_monitor(gdk_display_get_monitor(display(), i)))
            monitors.push_back(std::move(*monitor));
    }
    return monitors;
}

std::optional<Monitor> native_primary_monitor(NativeApp&) { return gtk::describe_monitor(gtk::primary_monitor()); }

std::optional<Monitor> native_monitor_at(NativeApp&, Point point) {
    return gtk::describe_monitor(gdk_display_get_monitor_at_point(display(), point.x, point.y));
}

Point native_cursor_position(NativeApp&) {
    Point at;
    if (GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display())))
        gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
    return at;
}

std::optional<Monitor> native_window_monitor(const NativeWindow& w) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (!native) return std::nullopt;
    return gtk::describe_monitor(gdk_display_get_monitor_at_window(gdk_display_get_default(), native));
}

} // namespace shell::detail
