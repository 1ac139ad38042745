#pragma once

#include "shell/detail/platform.hpp"
#include "shell/gtk/gtk.downloads.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell::detail {

/// The backend's side of a window: the toplevel and its one web view.
struct NativeWindow {
    NativeApp& app;
    std::string label;
    GtkWindow* window = nullptr;      // owned by GTK's list of toplevels; null once destroyed
    WebKitWebView* webview = nullptr; // owned by the window
    gtk::PageDownloads downloads;
};

} // namespace shell::detail
