#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.window.hpp"

#include <cmath>

namespace shell::detail {
namespace {

Rect logical(const RECT& rect, double scale) {
    return {static_cast<int>(std::lround(rect.left / scale)), static_cast<int>(std::lround(rect.top / scale)),
            static_cast<int>(std::lround((rect.right - rect.left) / scale)),
            static_cast<int>(std::lround((rect.bottom - rect.top) / scale))};
}

std::optional<Monitor> describe(HMONITOR handle) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!handle || !GetMonitorInfoW(handle, &info)) return std::nullopt;
    Monitor monitor;
    monitor.name = narrow(info.szDevice);
    monitor.scale = win32::monitor_scale(handle);
    monitor.bounds = logical(info.rcMonitor, monitor.scale);
    monitor.work_area = logical(info.rcWork, monitor.scale);
    return monitor;
}

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    if (auto monitor = describe(handle)) reinterpret_cast<std::vector<Monitor>*>(data)->push_back(*monitor);
    return TRUE;
}

} // namespace

std::vector<Monitor> native_monitors(NativeApp&) {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::optional<Monitor> native_primary_monitor(NativeApp&) {
    return describe(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::optional<Monitor> native_window_monitor(const NativeWindow& window) {
    if (!window.hwnd || !IsWindowVisible(window.hwnd.get())) return std::nullopt;
    return describe(MonitorFromWindow(window.hwnd.get(), MONITOR_DEFAULTTONEAREST));
}

std::optional<Monitor> native_monitor_at(NativeApp&, Point point) {
    // Logical on the monitor's own scale; the one that holds the point once scaled.
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
    for (const Monitor& monitor : monitors) {
        const Rect& b = monitor.bounds;
        if (point.x >= b.x && point.y >= b.y && point.x < b.x + b.width && point.y < b.y + b.height) return monitor;
    }
    return std::nullopt;
}

Point native_cursor_position(NativeApp&) {
    POINT cursor{};
    GetCursorPos(&cursor);
    double scale = win32::monitor_scale(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST));
    return {static_cast<int>(std::lround(cursor.x / scale)), static_cast<int>(std::lround(cursor.y / scale))};
}

} // namespace shell::detail
