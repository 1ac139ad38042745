#pragma once

#include "shell/geometry.hpp"

#include <optional>
#include <string>

// What the window system tells of windows, monitors and the user's folders,
// in terms that every backend can give.
namespace shell {

/// What the window system says of a window.
struct WindowFlags {
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
    bool always_on_top = false;
    bool focused = false;
    bool decorated = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool visible = false;
    bool enabled = false;
    bool dark_theme = false;
};

/// Where a window and its web view are, in logical pixels of the screen.
struct WindowGeometry {
    Rect frame;          ///< the window with its decorations; empty while unmapped
    Point client_origin; ///< the top-left corner of the window's content
    Rect webview;        ///< the web view, relative to the window's content
    double scale = 1;    ///< physical pixels per logical pixel
};

/// A monitor, in logical pixels of the screen.
struct Monitor {
    std::optional<std::string> name;
    Rect bounds;
    Rect work_area; ///< without the panels
    double scale = 1;
};

/// The user's folders, as the desktop names them.
enum class UserFolder {
    home,
    data,
    config,
    cache,
    runtime,
    temp,
    desktop,
    documents,
    downloads,
    music,
    pictures,
    public_share,
    templates,
    videos,
};

} // namespace shell
