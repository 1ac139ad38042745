#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace shell::detail {

struct AppUi;

struct WindowImpl {
    std::string label;
    GtkWindow* window = nullptr;      // owned by GTK's list of toplevels
    WebKitWebView* webview = nullptr; // owned by the window
    AppUi* ui = nullptr;

    ~WindowImpl();
};

} // namespace shell::detail
