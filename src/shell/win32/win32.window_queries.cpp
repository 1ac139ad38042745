#include "shell/utf16.hpp"
#include "shell/win32/win32.window.hpp"

#include <algorithm>
#include <cmath>

namespace shell::detail {
namespace {

double window_scale(HWND hwnd) { return static_cast<double>(GetDpiForWindow(hwnd)) / USER_DEFAULT_SCREEN_DPI; }

int logical(LONG physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

} // namespace

std::string native_window_title(const NativeWindow& window) {
    if (!window.hwnd) return {};
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window.hwnd.get())) + 1, L'\0');
    title.resize(
        static_cast<std::size_t>(GetWindowTextW(window.hwnd.get(), title.data(), static_cast<int>(title.size()))));
    return narrow(title);
}

WindowFlags native_window_flags(const NativeWindow& window) {
    WindowFlags flags;
    HWND hwnd = window.hwnd.get();
    if (!hwnd) return flags;
    auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    auto extended = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    flags.maximized = IsZoomed(hwnd);
    flags.minimized = IsIconic(hwnd);
    flags.fullscreen = window.before_full_screen.has_value();
    flags.always_on_top = (extended & WS_EX_TOPMOST) != 0;
    flags.focused = GetForegroundWindow() == hwnd;
    flags.decorated = (style & WS_CAPTION) == WS_CAPTION;
    flags.resizable = (style & WS_THICKFRAME) != 0;
    flags.maximizable = (style & WS_MAXIMIZEBOX) != 0;
    flags.minimizable = (style & WS_MINIMIZEBOX) != 0;
    flags.closable = (style & WS_SYSMENU) != 0;
    flags.visible = IsWindowVisible(hwnd);
    flags.enabled = IsWindowEnabled(hwnd);
    return flags;
}

WindowGeometry native_window_geometry(const NativeWindow& window) {
    WindowGeometry geometry;
    HWND hwnd = window.hwnd.get();
    if (!hwnd) return geometry;
    geometry.scale = window_scale(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The view is below the site bar, as fit_webview puts it.
    LONG strip = window.site_bar ? window.site_bar->height(GetDpiForWindow(hwnd)) : 0;
    geometry.webview = {0, logical(strip, geometry.scale), logical(client.right, geometry.scale),
                        logical(std::max(client.bottom - strip, 0L), geometry.scale)};
    if (!IsWindowVisible(hwnd)) return geometry;
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    geometry.frame = {logical(frame.left, geometry.scale), logical(frame.top, geometry.scale),
                      logical(frame.right - frame.left, geometry.scale),
                      logical(frame.bottom - frame.top, geometry.scale)};
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    geometry.client_origin = {logical(origin.x, geometry.scale), logical(origin.y, geometry.scale)};
    return geometry;
}

void set_native_maximized(NativeWindow& window, bool maximized) {
    if (window.hwnd) ShowWindow(window.hwnd.get(), maximized ? SW_MAXIMIZE : SW_RESTORE);
}

} // namespace shell::detail
