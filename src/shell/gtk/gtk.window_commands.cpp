#include "shell/bridge/args.hpp"
#include "shell/gtk/gtk.app.hpp"
#include "shell/gtk/gtk.handles.hpp"
#include "shell/gtk/gtk.window.hpp"
#include "shell/window.hpp"

#include <gtk/gtk.h>

namespace shell::detail {
namespace {

using bridge::Invocation;
using nlohmann::json;

// The window a command is about: the one named by `label`, or the caller's.
NativeWindow* target(const AppState& state, Invocation& call) {
    auto label = bridge::optional<std::string>(call.args, "label").value_or(call.window_label);
    Window* window = state.find_window(label);
    if (!window) call.responder.reject("window not found: " + label);
    return window ? &window->native() : nullptr;
}

// Physical pixels, as the windowing system counts them.
json size_json(int width, int height, int scale) { return {{"width", width * scale}, {"height", height * scale}}; }
json position_json(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? json(model) : json(nullptr)},
            {"size", size_json(area.width, area.height, scale)},
            {"position", position_json(area.x, area.y, scale)},
            {"workArea",
             {{"size", size_json(work.width, work.height, scale)}, {"position", position_json(work.x, work.y, scale)}}},
            {"scaleFactor", scale}};
}

GdkDisplay* display() { return gdk_display_get_default(); }

GdkWindowState window_state(NativeWindow& w) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
    return native ? gdk_window_get_state(native) : GdkWindowState{};
}

using WindowQuery = json (*)(NativeWindow&);

void add_query(bridge::CommandTable& table, const AppState& state, const char* name, WindowQuery query) {
    table.add("window", name, [&state, query](Invocation& call) {
        if (auto* w = target(state, call)) call.responder.resolve(query(*w));
    });
}

void add_window_queries(bridge::CommandTable& table, const AppState& state) {
    struct {
        const char* name;
        WindowQuery query;
    } queries[] = {
        {"title", [](NativeWindow& w) -> json { return gtk_window_get_title(w.window); }},
        {"scale_factor", [](NativeWindow& w) -> json { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }},
        {"inner_size",
         [](NativeWindow& w) -> json {
             GtkAllocation a;
             gtk_widget_get_allocation(GTK_WIDGET(w.webview), &a);
             return size_json(a.width, a.height, gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
         }},
        {"outer_size",
         [](NativeWindow& w) -> json {
             GdkRectangle frame{};
             if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window)))
                 gdk_window_get_frame_extents(native, &frame);
             return size_json(frame.width, frame.height, gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
         }},
        {"inner_position",
         [](NativeWindow& w) -> json {
             int x = 0, y = 0;
             if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window))) gdk_window_get_origin(native, &x, &y);
             return position_json(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
         }},
        {"outer_position",
         [](NativeWindow& w) -> json {
             GdkRectangle frame{};
             if (GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window)))
                 gdk_window_get_frame_extents(native, &frame);
             return position_json(frame.x, frame.y, gtk_widget_get_scale_factor(GTK_WIDGET(w.window)));
         }},
        {"is_maximized", [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_is_maximized(w.window)); }},
        {"is_minimized", [](NativeWindow& w) -> json { return (window_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0; }},
        {"is_fullscreen", [](NativeWindow& w) -> json { return (window_state(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0; }},
        {"is_always_on_top", [](NativeWindow& w) -> json { return (window_state(w) & GDK_WINDOW_STATE_ABOVE) != 0; }},
        {"is_focused", [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_is_active(w.window)); }},
        {"is_decorated", [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_get_decorated(w.window)); }},
        {"is_resizable", [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_get_resizable(w.window)); }},
        // GTK offers maximizing exactly when the window may be resized.
        {"is_maximizable",
         [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_get_resizable(w.window)); }},
        {"is_minimizable", [](NativeWindow&) -> json { return true; }},
        {"is_closable", [](NativeWindow& w) -> json { return static_cast<bool>(gtk_window_get_deletable(w.window)); }},
        {"is_visible",
         [](NativeWindow& w) -> json { return static_cast<bool>(gtk_widget_is_visible(GTK_WIDGET(w.window))); }},
        {"is_enabled",
         [](NativeWindow& w) -> json { return static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w.window))); }},
        {"current_monitor",
         [](NativeWindow& w) -> json {
             GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(w.window));
             return native ? monitor_json(gdk_display_get_monitor_at_window(display(), native)) : json(nullptr);
         }},
        {"theme",
         [](NativeWindow& w) -> json {
             gboolean prefer_dark = FALSE;
             gchar* raw_theme = nullptr;
             g_object_get(gtk_widget_get_settings(GTK_WIDGET(w.window)), "gtk-application-prefer-dark-theme",
                          &prefer_dark, "gtk-theme-name", &raw_theme, nullptr);
             gtk::GCharPtr theme(raw_theme);
             bool dark = prefer_dark || (theme && g_str_has_suffix(theme.get(), "-dark"));
             return dark ? "dark" : "light";
         }},
    };
    for (const auto& q : queries)
        add_query(table, state, q.name, q.query);

    table.add("window", "get_all_windows", [&state](Invocation& call) {
        json labels = json::array();
        for (const auto& [label, window] : state.windows)
            labels.push_back(label);
        call.responder.resolve(labels);
    });
    table.add("window", "internal_toggle_maximize", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        if (gtk_window_get_resizable(w->window)) {
            if (gtk_window_is_maximized(w->window))
                gtk_window_unmaximize(w->window);
            else
                gtk_window_maximize(w->window);
        }
        call.responder.resolve(nullptr);
    });
}

void add_monitor_queries(bridge::CommandTable& table) {
    table.add("window", "primary_monitor",
              [](Invocation& call) { call.responder.resolve(monitor_json(primary_monitor())); });
    table.add("window", "available_monitors", [](Invocation& call) {
        json monitors = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i)
            monitors.push_back(monitor_json(gdk_display_get_monitor(display(), i)));
        call.responder.resolve(monitors);
    });
    table.add("window", "monitor_from_point", [](Invocation& call) {
        auto x = bridge::required<double>(call.args, "x");
        auto y = bridge::required<double>(call.args, "y");
        call.responder.resolve(
            monitor_json(gdk_display_get_monitor_at_point(display(), static_cast<int>(x), static_cast<int>(y))));
    });
    table.add("window", "cursor_position", [](Invocation& call) {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display()));
        int x = 0, y = 0;
        if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
        call.responder.resolve(position_json(x, y, 1));
    });
}

void add_webview_commands(bridge::CommandTable& table, const AppState& state) {
    table.add("webview", "get_all_webviews", [&state](Invocation& call) {
        json views = json::array();
        // Each window holds one web view, labelled as the window.
        for (const auto& [label, window] : state.windows)
            views.push_back({{"label", label}, {"windowLabel", label}});
        call.responder.resolve(views);
    });
    table.add("webview", "webview_size", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(w->webview), &a);
        call.responder.resolve(size_json(a.width, a.height, gtk_widget_get_scale_factor(GTK_WIDGET(w->webview))));
    });
    table.add("webview", "webview_position", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(GTK_WIDGET(w->webview), GTK_WIDGET(w->window), 0, 0, &x, &y);
        call.responder.resolve(position_json(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(w->webview))));
    });
    table.add("webview", "internal_toggle_devtools", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        // The inspector stays off until a page that may have it asks.
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(w->webview), TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(w->webview);
        if (webkit_web_inspector_get_web_view(inspector))
            webkit_web_inspector_close(inspector);
        else
            webkit_web_inspector_show(inspector);
        call.responder.resolve(nullptr);
    });
}

std::string user_dir(GUserDirectory which) {
    const char* path = g_get_user_special_dir(which);
    return path ? path : "";
}

void add_path_directories(bridge::CommandTable& table, std::string identifier) {
    table.add("path", "resolve_directory", [identifier](Invocation& call) {
        auto name = bridge::required<std::string>(call.args, "directory");
        auto in_app = [&](const char* base) { return std::string(base) + "/" + identifier; };
        std::string dir;
        if (name == "home")
            dir = g_get_home_dir();
        else if (name == "data" || name == "local_data")
            dir = g_get_user_data_dir();
        else if (name == "config")
            dir = g_get_user_config_dir();
        else if (name == "cache")
            dir = g_get_user_cache_dir();
        else if (name == "runtime")
            dir = g_get_user_runtime_dir();
        else if (name == "temp")
            dir = g_get_tmp_dir();
        else if (name == "desktop")
            dir = user_dir(G_USER_DIRECTORY_DESKTOP);
        else if (name == "document")
            dir = user_dir(G_USER_DIRECTORY_DOCUMENTS);
        else if (name == "download")
            dir = user_dir(G_USER_DIRECTORY_DOWNLOAD);
        else if (name == "audio")
            dir = user_dir(G_USER_DIRECTORY_MUSIC);
        else if (name == "picture")
            dir = user_dir(G_USER_DIRECTORY_PICTURES);
        else if (name == "public")
            dir = user_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
        else if (name == "template")
            dir = user_dir(G_USER_DIRECTORY_TEMPLATES);
        else if (name == "video")
            dir = user_dir(G_USER_DIRECTORY_VIDEOS);
        else if (name == "app_data" || name == "app_local_data")
            dir = in_app(g_get_user_data_dir());
        else if (name == "app_config")
            dir = in_app(g_get_user_config_dir());
        else if (name == "app_cache")
            dir = in_app(g_get_user_cache_dir());
        else if (name == "app_log")
            dir = in_app(g_get_user_data_dir()) + "/logs";
        else
            return call.responder.reject("unknown directory `" + name + "`");
        if (dir.empty()) return call.responder.reject("the directory `" + name + "` is not set for this user");
        if (auto path = bridge::optional<std::string>(call.args, "path"); path && !path->empty()) dir += "/" + *path;
        call.responder.resolve(dir);
    });
}

} // namespace

void add_native_commands(NativeApp& app, bridge::CommandTable& table) {
    add_window_queries(table, app.state);
    add_monitor_queries(table);
    add_webview_commands(table, app.state);
    add_path_directories(table, app.core.context.settings.identifier);
}

} // namespace shell::detail
