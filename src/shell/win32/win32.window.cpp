#include "shell/win32/win32.window.hpp"

#include "shell/utf16.hpp"
#include "shell/win32/win32.app.hpp"
#include "shell/win32/win32.dialog.hpp"
#include "shell/win32/win32.folders.hpp"
#include "shell/win32/win32.icon.hpp"
#include "shell/win32/win32.text.hpp"
#include "shell/win32/wv2.webview.hpp"
#include "shell/window.hpp"

#include <shellscalingapi.h>

#include <cmath>

namespace shell::win32 {
namespace {

// The view is a child: the frame paints around it, never under it.
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

detail::NativeWindow* window_of(HWND hwnd) {
    return reinterpret_cast<detail::NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<detail::NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        window->hwnd.reset(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    detail::NativeWindow* window = window_of(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
    case WM_GETMINMAXINFO:
        if (window->min_inner_size) {
            int strip = window->site_bar ? window->site_bar->height(USER_DEFAULT_SCREEN_DPI) : 0;
            SIZE least = frame_size(content_minimum(*window->min_inner_size, strip), GetDpiForWindow(hwnd));
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
        }
        return 0;
    case WM_DPICHANGED: {
        const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
    case WM_MOVE:
        wv2::fit_webview(*window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == SiteBarView::back_id && HIWORD(wparam) == BN_CLICKED && window->site_bar)
            wv2::go_back_home(*window);
        return 0;
    case WM_SETFOCUS:
        wv2::focus_webview(*window);
        return 0;
    case WM_DESTROY: {
        // Forgetting the window deletes it: nothing of it is used after.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        (void)window->hwnd.release();
        detail::window_destroyed(*window);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

// Once for the app; its windows use it until they are gone.
Result<void> register_window_class(detail::NativeApp& app) {
    if (app.window_class) return {};
    std::wstring name = class_name(app.core.context, L"Window");
    WNDCLASSEXW klass{};
    klass.cbSize = sizeof klass;
    klass.style = CS_HREDRAW | CS_VREDRAW;
    klass.lpfnWndProc = window_proc;
    klass.hInstance = app.instance;
    klass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    klass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    klass.lpszClassName = name.c_str();
    // The context's default window icon, at every size the system asks for;
    // the file icon among the resources is the executable's, not a window's.
    klass.hIcon = win32::make_icon(app.core.context.default_window_icon).release();
    klass.hIconSm = win32::make_icon(app.core.context.default_window_icon).release();
    auto registered = WindowClass::register_class(klass, ErrorKind::window);
    if (!registered) return registered.error();
    app.window_class.emplace(std::move(registered).value());
    return {};
}

} // namespace

SIZE frame_size(Size inner, UINT dpi) {
    RECT rect{0, 0, scaled(inner.width, dpi), scaled(inner.height, dpi)};
    AdjustWindowRectExForDpi(&rect, window_style, FALSE, 0, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Result<void> create_window(detail::NativeWindow& window, const std::string& title, POINT at, SIZE frame) {
    if (auto registered = register_window_class(window.app); !registered) return registered.error();
    HWND created = CreateWindowExW(0, window.app.window_class->name(), widen(title).c_str(), window_style, at.x, at.y,
                                   frame.cx, frame.cy, nullptr, nullptr, window.app.instance, &window);
    if (!created) {
        // Whatever it got of the window, the system has destroyed.
        (void)window.hwnd.release();
        return Error{ErrorKind::window, "cannot create the window: " + system_message(GetLastError())};
    }
    return {};
}

UINT monitor_dpi(HMONITOR monitor) {
    return static_cast<UINT>(std::lround(monitor_scale(monitor) * USER_DEFAULT_SCREEN_DPI));
}

double monitor_scale(HMONITOR monitor) {
    UINT dpi_x = USER_DEFAULT_SCREEN_DPI;
    UINT dpi_y = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) return 1;
    return static_cast<double>(dpi_x) / USER_DEFAULT_SCREEN_DPI;
}

} // namespace shell::win32

namespace shell::detail {

NativeWindow::NativeWindow(NativeApp& native_app, std::string window_label)
    : app(native_app), label(std::move(window_label)) {}

NativeWindow::~NativeWindow() {
    lifetime.end();
    if (controller) controller->Close();
    if (hwnd) {
        SetWindowLongPtrW(hwnd.get(), GWLP_USERDATA, 0);
        // Before the web view's objects and the bar's font, which it uses.
        hwnd.reset();
    }
}

void NativeWindowDelete::operator()(NativeWindow* window) const { delete window; }

WindowLink native_window_link(const NativeWindow& window) { return {window.app.state, window.label}; }

Result<NativeWindowPtr> create_native_window(NativeApp& app, const WindowDescription& description) {
    auto loader = wv2::loader();
    if (!loader) return loader.error();
    if (!wv2::installed_runtime(*loader.value())) {
        win32::show_missing_runtime_notice(app);
        return Error{ErrorKind::window, "the WebView2 runtime is not installed"};
    }
    auto profile = win32::profile_folder(app.core.context.settings.identifier);
    if (!profile) return profile.error();

    // Sized and centred for the primary monitor, where the window opens.
    HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(primary, &monitor);
    SIZE frame = win32::frame_size(description.inner_size, win32::monitor_dpi(primary));
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (description.centered) {
        const RECT& work = monitor.rcWork;
        Rect area{work.left, work.top, work.right - work.left, work.bottom - work.top};
        Point corner = place_centred({frame.cx, frame.cy}, area, area);
        x = corner.x;
        y = corner.y;
    }

    NativeWindowPtr window(new NativeWindow(app, description.label));
    window->min_inner_size = description.min_inner_size;
    window->when_view_exists = description.when_view_exists;
    if (auto created = win32::create_window(*window, description.title, {x, y}, frame); !created)
        return created.error();
    ShowWindow(window->hwnd.get(), description.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    wv2::start_webview(*window, {loader.value(), profile.value(), description.url.to_string()});
    return window;
}

} // namespace shell::detail
