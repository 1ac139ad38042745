#pragma once

#include "shell/app.hpp"
#include "shell/bridge/command_table.hpp"
#include "shell/bridge/events.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/window.hpp"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

namespace shell::detail {

/// The application's own origin, where the asset table is served.
inline constexpr std::string_view app_scheme = "orvela";
inline constexpr std::string_view local_origin = "orvela://localhost";
/// Where pages send bridge requests.
inline constexpr std::string_view bridge_scheme = "orvela-ipc";

/// The UI thread's side of the application.
struct AppUi {
    std::thread::id ui_thread = std::this_thread::get_id();
    SetupHook setup;
    std::map<std::string, std::unique_ptr<Window>> windows;
    gtk::GObjectPtr<WebKitWebContext> web_context; // made with the first window
    bridge::CommandTable commands;
    bridge::EventHub events;

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread; }
    /// The window holding `webview`, or nullptr once it has closed.
    Window* find_window(WebKitWebView* webview) const;
    Window* find_window(std::string_view label) const;
};

} // namespace shell::detail
