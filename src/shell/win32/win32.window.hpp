#pragma once

#include "shell/detail/platform.hpp"
#include "shell/geometry.hpp"
#include "shell/lifetime.hpp"
#include "shell/page_recovery.hpp"
#include "shell/win32/win32.full_screen.hpp"
#include "shell/win32/win32.handles.hpp"
#include "shell/win32/win32.site_bar.hpp"
#include "shell/win32/wv2.com.hpp"
#include "shell/win32/wv2.loader.hpp"

#include <windows.h>

#include "WebView2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shell::detail {

/// The backend's side of one window: the top-level window and the web view
/// that fills it, which arrives a little after the window.
struct NativeWindow {
    NativeApp& app;
    std::string label;
    std::optional<Size> min_inner_size;
    /// WindowDescription::when_view_exists, until it has run.
    std::function<void()> when_view_exists;
    win32::WindowHandle hwnd;
    /// What its web views are made from; a new one replaces a view whose
    /// browser process has exited.
    wv2::ViewSource view_source;
    /// Exits of the runtime's browser process: one that keeps exiting ends
    /// the program.
    PageDeaths browser_exits;
    /// The web view's environment, which makes the answers to its requests.
    wv2::ComPtr<ICoreWebView2Environment> environment;
    wv2::ComPtr<ICoreWebView2Controller> controller;
    wv2::ComPtr<ICoreWebView2> webview;
    /// Above the page while it is not the program's; made when first shown.
    std::unique_ptr<win32::SiteBarView> site_bar;
    /// While a page's element has the whole monitor: what to give back.
    std::optional<win32::FrameBefore> before_full_screen;
    /// The web view's callbacks, which may come after the window has gone,
    /// hold a lease of it.
    Lifetime<NativeWindow> lifetime{*this};

    NativeWindow(NativeApp& app, std::string label);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
};

} // namespace shell::detail

namespace shell::win32 {

/// The scale of the monitor (its DPI over 96).
double monitor_scale(HMONITOR monitor);
/// The monitor's DPI.
UINT monitor_dpi(HMONITOR monitor);
/// A window's outer size for a content area of `inner` logical pixels.
SIZE frame_size(Size inner, UINT dpi);
/// The top-level window of `window`, of the program's class, at `at` with
/// the outer size `frame` (physical pixels), not yet shown.
Result<void> create_window(detail::NativeWindow& window, const std::string& title, POINT at, SIZE frame);

/// The window of a popup that `opener`'s page asked for under `label`, with
/// a content area of the size the page asked for (a zero side: none asked),
/// shown; its web view is still to come.
Result<detail::NativeWindowPtr> open_popup_window(detail::NativeWindow& opener, std::string label,
                                                  const std::string& title, Size asked);

} // namespace shell::win32
