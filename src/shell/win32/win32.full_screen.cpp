#include "shell/win32/win32.full_screen.hpp"

#include "shell/win32/win32.window.hpp"

namespace shell::win32 {
namespace {

constexpr LONG_PTR frame_styles = WS_OVERLAPPEDWINDOW;

void cover_monitor(detail::NativeWindow& window) {
    HWND hwnd = window.hwnd.get();
    FrameBefore before;
    before.style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    before.placement.length = sizeof before.placement;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowPlacement(hwnd, &before.placement) ||
        !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    window.before_full_screen = before;
    // Out of the maximized state first: the placement kept brings it back.
    if (IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, GetWindowLongPtrW(hwnd, GWL_STYLE) & ~frame_styles);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

void give_back(detail::NativeWindow& window, const FrameBefore& before) {
    HWND hwnd = window.hwnd.get();
    // The placement maximizes it again where it was.
    SetWindowLongPtrW(hwnd, GWL_STYLE, before.style & ~WS_MAXIMIZE);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    SetWindowPlacement(hwnd, &before.placement);
}

} // namespace

void set_page_full_screen(detail::NativeWindow& window, bool full_screen) {
    if (!window.hwnd || full_screen == window.before_full_screen.has_value()) return;
    if (full_screen) return cover_monitor(window);
    FrameBefore before = *window.before_full_screen;
    window.before_full_screen.reset();
    give_back(window, before);
}

} // namespace shell::win32
