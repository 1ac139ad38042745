#pragma once

#include "shell/detail/platform.hpp"
#include "shell/geometry.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace shell::detail {

/// The backend's side of a window: the toplevel and its one web view.
struct NativeWindow {
    NativeApp& app;
    std::string label;
    GtkWindow* window = nullptr;      // owned by GTK's list of toplevels; null once destroyed
    WebKitWebView* webview = nullptr; // owned by the window
};

/// The primary monitor, or the first when none is marked primary; null
/// without monitors.
GdkMonitor* primary_monitor();

/// `monitor`'s work area in logical pixels; nothing without a monitor.
std::optional<Rect> work_area(GdkMonitor* monitor);

} // namespace shell::detail
