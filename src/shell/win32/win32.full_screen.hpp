#pragma once

#include <windows.h>

namespace shell::detail {
struct NativeWindow;
}

// A page's full-screen element takes the window's whole monitor, as on
// Linux, where the engine makes the toplevel full screen: the site bar stays
// above the page and names its site.
namespace shell::win32 {

/// How the window was framed and placed before it covered its monitor.
struct FrameBefore {
    LONG_PTR style = 0;
    WINDOWPLACEMENT placement{};
};

/// Covers the window's monitor without a frame, or gives the window back its
/// frame, placement and maximized state.
void set_page_full_screen(detail::NativeWindow& window, bool full_screen);

} // namespace shell::win32
