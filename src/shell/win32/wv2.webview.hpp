#pragma once

#include "shell/win32/win32.window.hpp"
#include "shell/win32/wv2.loader.hpp"

#include <string>

// The web view inside a window: made asynchronously, then kept to the
// window's size and focus.
namespace shell::wv2 {

/// Starts making the web view of `window` with its data in `profile`; once
/// made, it fills the window and loads `url`.
void start_webview(detail::NativeWindow& window, const Loader& loader, const std::wstring& profile,
                   const std::string& url);

/// After the window's size, position or scale changed.
void fit_webview(detail::NativeWindow& window);
/// Loads what the site bar's button goes back to.
void go_back_home(detail::NativeWindow& window);
/// After the window took the keyboard focus.
void focus_webview(detail::NativeWindow& window);
/// Tab (`backwards`: Shift+Tab) moves the keyboard from the window's
/// other controls into the page.
void tab_into_webview(detail::NativeWindow& window, bool backwards);

} // namespace shell::wv2
