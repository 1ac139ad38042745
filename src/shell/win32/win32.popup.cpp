// The window of a popup: sized and placed by the shell's rule, as on Linux.
#include "shell/geometry.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.window.hpp"

#include <cmath>
#include <string>
#include <utility>

namespace shell::win32 {
namespace {

Rect rect_of(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

int logical(LONG physical, UINT dpi) {
    return static_cast<int>(std::lround(static_cast<double>(physical) * USER_DEFAULT_SCREEN_DPI / dpi));
}

} // namespace

// The size the page asked for, within the work area of its opener's
// monitor, centred on the opener. The page's own position is not taken: it
// could put the window off screen.
Result<detail::NativeWindowPtr> open_popup_window(detail::NativeWindow& opener, std::string label,
                                                  const std::string& title, Size asked) {
    HMONITOR monitor = MonitorFromWindow(opener.hwnd.get(), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    UINT dpi = monitor_dpi(monitor);
    Rect work = rect_of(info.rcWork);
    Size inner = popup_size(asked, {logical(work.width, dpi), logical(work.height, dpi)});
    SIZE frame = frame_size(inner, dpi);
    RECT around{};
    GetWindowRect(opener.hwnd.get(), &around);
    Point at = place_centred({frame.cx, frame.cy}, rect_of(around), work);

    detail::NativeWindowPtr window(new detail::NativeWindow(opener.app, std::move(label)));
    if (auto created = create_window(*window, title, {at.x, at.y}, frame); !created) return created.error();
    ShowWindow(window->hwnd.get(), SW_SHOWNORMAL);
    return window;
}

} // namespace shell::win32
