#pragma once

#include "shell/win32/win32.window.hpp"
#include "shell/win32/wv2.loader.hpp"

#include <string>

// The web view inside a window: made asynchronously, then kept to the
// window's size and focus.
namespace shell::wv2 {

/// Starts making the web view of `window` from `source`; once made, it fills
/// the window and loads the source's page. A window closed meanwhile ends
/// the making quietly; a view that cannot be made ends the program.
void start_webview(detail::NativeWindow& window, ViewSource source);
/// Drops the window's web view, whose browser has gone, and makes another
/// from a new environment, which loads `url`.
void restart_webview(detail::NativeWindow& window, const std::string& url);

/// After the window's size, position or scale changed.
void fit_webview(detail::NativeWindow& window);
/// Loads what the site bar's button goes back to.
void go_back_home(detail::NativeWindow& window);
/// After the window took the keyboard focus.
void focus_webview(detail::NativeWindow& window);

} // namespace shell::wv2
