// Monitors, the pointer and the user's folders.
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

std::optional<std::string> special_dir(GUserDirectory which) {
    const char* path = g_get_user_special_dir(which);
    return path ? std::optional<std::string>(path) : std::nullopt;
}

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

std::optional<std::string> native_user_folder(UserFolder folder) {
    switch (folder) {
    case UserFolder::home: return g_get_home_dir();
    case UserFolder::data: return g_get_user_data_dir();
    case UserFolder::config: return g_get_user_config_dir();
    case UserFolder::cache: return g_get_user_cache_dir();
    case UserFolder::runtime: return g_get_user_runtime_dir();
    case UserFolder::temp: return g_get_tmp_dir();
    case UserFolder::desktop: return special_dir(G_USER_DIRECTORY_DESKTOP);
    case UserFolder::documents: return special_dir(G_USER_DIRECTORY_DOCUMENTS);
    case UserFolder::downloads: return special_dir(G_USER_DIRECTORY_DOWNLOAD);
    case UserFolder::music: return special_dir(G_USER_DIRECTORY_MUSIC);
    case UserFolder::pictures: return special_dir(G_USER_DIRECTORY_PICTURES);
    case UserFolder::public_share: return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
    case UserFolder::templates: return special_dir(G_USER_DIRECTORY_TEMPLATES);
    case UserFolder::videos: return special_dir(G_USER_DIRECTORY_VIDEOS);
    }
    return std::nullopt;
}

} // namespace shell::detail
