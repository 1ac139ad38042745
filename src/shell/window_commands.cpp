#include "shell/window_commands.hpp"

#include "shell/bridge/args.hpp"
#include "shell/bridge/window_replies.hpp"
#include "shell/detail/app_core.hpp"
#include "shell/detail/app_state.hpp"
#include "shell/window.hpp"

namespace shell {
namespace {

using bridge::CommandTable;
using bridge::Invocation;
using bridge::monitor_reply;
using bridge::optional;
using bridge::position_reply;
using bridge::required;
using bridge::scale_reply;
using bridge::size_reply;
using detail::NativeWindow;

using nlohmann::json;

// The window a command is about: the one named by `label`, or the caller's.
NativeWindow* target(const detail::AppState& state, Invocation& call) {
    auto label = optional<std::string>(call.args, "label").value_or(call.window_label);
    Window* window = state.find_window(label);
    if (!window) call.responder.reject("window not found: " + label);
    return window ? &window->native() : nullptr;
}

using WindowQuery = json (*)(NativeWindow&);

json flag(NativeWindow& window, bool WindowFlags::*which) { return detail::native_window_flags(window).*which; }

void add_window_queries(CommandTable& table, detail::AppState& state) {
    struct {
        const char* name;
        WindowQuery query;
    } queries[] = {
        {"title", [](NativeWindow& w) -> json { return detail::native_window_title(w); }},
        {"scale_factor", [](NativeWindow& w) { return scale_reply(detail::native_window_geometry(w).scale); }},
        {"inner_size",
         [](NativeWindow& w) {
             auto g = detail::native_window_geometry(w);
             return size_reply({g.webview.width, g.webview.height}, g.scale);
         }},
        {"outer_size",
         [](NativeWindow& w) {
             auto g = detail::native_window_geometry(w);
             return size_reply({g.frame.width, g.frame.height}, g.scale);
         }},
        {"inner_position",
         [](NativeWindow& w) {
             auto g = detail::native_window_geometry(w);
             return position_reply(g.client_origin, g.scale);
         }},
        {"outer_position",
         [](NativeWindow& w) {
             auto g = detail::native_window_geometry(w);
             return position_reply({g.frame.x, g.frame.y}, g.scale);
         }},
        {"is_maximized", [](NativeWindow& w) { return flag(w, &WindowFlags::maximized); }},
        {"is_minimized", [](NativeWindow& w) { return flag(w, &WindowFlags::minimized); }},
        {"is_fullscreen", [](NativeWindow& w) { return flag(w, &WindowFlags::fullscreen); }},
        {"is_always_on_top", [](NativeWindow& w) { return flag(w, &WindowFlags::always_on_top); }},
        {"is_focused", [](NativeWindow& w) { return flag(w, &WindowFlags::focused); }},
        {"is_decorated", [](NativeWindow& w) { return flag(w, &WindowFlags::decorated); }},
        {"is_resizable", [](NativeWindow& w) { return flag(w, &WindowFlags::resizable); }},
        {"is_maximizable", [](NativeWindow& w) { return flag(w, &WindowFlags::maximizable); }},
        {"is_minimizable", [](NativeWindow& w) { return flag(w, &WindowFlags::minimizable); }},
        {"is_closable", [](NativeWindow& w) { return flag(w, &WindowFlags::closable); }},
        {"is_visible", [](NativeWindow& w) { return flag(w, &WindowFlags::visible); }},
        {"is_enabled", [](NativeWindow& w) { return flag(w, &WindowFlags::enabled); }},
        {"current_monitor", [](NativeWindow& w) { return monitor_reply(detail::native_window_monitor(w)); }},
        {"theme", [](NativeWindow& w) -> json { return detail::native_window_flags(w).dark_theme ? "dark" : "light"; }},
    };
    for (const auto& q : queries) {
        table.add("window", q.name, [&state, query = q.query](Invocation& call) {
            if (auto* w = target(state, call)) call.responder.resolve(query(*w));
        });
    }

    table.add("window", "get_all_windows", [&state](Invocation& call) {
        json labels = json::array();
        for (const auto& [label, window] : state.windows)
            labels.push_back(label);
        call.responder.resolve(labels);
    });
    table.add("window", "internal_toggle_maximize", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        if (auto flags = detail::native_window_flags(*w); flags.resizable)
            detail::set_native_maximized(*w, !flags.maximized);
        call.responder.resolve(nullptr);
    });
}

void add_monitor_queries(CommandTable& table, detail::NativeApp& native) {
    table.add("window", "primary_monitor", [&native](Invocation& call) {
        call.responder.resolve(monitor_reply(detail::native_primary_monitor(native)));
    });
    table.add("window", "available_monitors", [&native](Invocation& call) {
        json monitors = json::array();
        for (const auto& monitor : detail::native_monitors(native))
            monitors.push_back(monitor_reply(monitor));
        call.responder.resolve(monitors);
    });
    table.add("window", "monitor_from_point", [&native](Invocation& call) {
        auto x = required<double>(call.args, "x");
        auto y = required<double>(call.args, "y");
        Point point{static_cast<int>(x), static_cast<int>(y)};
        call.responder.resolve(monitor_reply(detail::native_monitor_at(native, point)));
    });
    // Where the pointer is, as the screen counts.
    table.add("window", "cursor_position", [&native](Invocation& call) {
        call.responder.resolve(position_reply(detail::native_cursor_position(native), 1));
    });
}

void add_webview_commands(CommandTable& table, detail::AppState& state) {
    table.add("webview", "get_all_webviews", [&state](Invocation& call) {
        json views = json::array();
        // Each window holds one web view, labelled as the window.
        for (const auto& [label, window] : state.windows)
            views.push_back({{"label", label}, {"windowLabel", label}});
        call.responder.resolve(views);
    });
    table.add("webview", "webview_size", [&state](Invocation& call) {
        if (auto* w = target(state, call)) {
            auto g = detail::native_window_geometry(*w);
            call.responder.resolve(size_reply({g.webview.width, g.webview.height}, g.scale));
        }
    });
    table.add("webview", "webview_position", [&state](Invocation& call) {
        if (auto* w = target(state, call)) {
            auto g = detail::native_window_geometry(*w);
            call.responder.resolve(position_reply({g.webview.x, g.webview.y}, g.scale));
        }
    });
    table.add("webview", "internal_toggle_devtools", [&state](Invocation& call) {
        auto* w = target(state, call);
        if (!w) return;
        detail::toggle_native_devtools(*w);
        call.responder.resolve(nullptr);
    });
}

void add_path_directories(CommandTable& table, std::string identifier) {
    table.add("path", "resolve_directory", [identifier = std::move(identifier)](Invocation& call) {
        auto dir =
            bridge::resolve_directory(required<std::string>(call.args, "directory"),
                                      optional<std::string>(call.args, "path"), identifier, detail::native_user_folder);
        if (!dir) return call.responder.reject(dir.error().message);
        call.responder.resolve(dir.value());
    });
}

} // namespace

void add_window_commands(CommandTable& table, detail::AppState& state) {
    add_window_queries(table, state);
    add_monitor_queries(table, *state.native);
    add_webview_commands(table, state);
    add_path_directories(table, state.core.context.settings.identifier);
}

} // namespace shell
