#pragma once

#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.load_errors.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace shell::detail {

/// The backend's side of a window: the toplevel and its one web view.
struct NativeWindow {
    NativeApp& app;
    std::string label;
    GtkWindow* window = nullptr;                     // owned by GTK's list of toplevels; null once destroyed
    WebKitWebView* webview = nullptr;                // owned by the window
    std::unique_ptr<gtk::LoadErrorPage> load_errors; // null when the program has no error page
};

} // namespace shell::detail
