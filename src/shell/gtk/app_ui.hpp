#pragma once

#include "shell/app.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/window.hpp"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

namespace shell::detail {

/// The UI thread's side of the application.
struct AppUi {
    std::thread::id ui_thread = std::this_thread::get_id();
    SetupHook setup;
    std::map<std::string, std::unique_ptr<Window>> windows;
    gtk::GObjectPtr<WebKitWebContext> web_context;  // made with the first window

    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread; }
};

} // namespace shell::detail
