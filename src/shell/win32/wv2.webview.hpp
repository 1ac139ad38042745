#pragma once

#include "shell/win32/win32.window.hpp"
#include "shell/win32/wv2.loader.hpp"

#include <functional>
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

/// Takes the view of `controller` into `window`, fitted to it and with the
/// keyboard if the window has it.
HRESULT attach_view(detail::NativeWindow& window, ICoreWebView2Controller* controller);
/// What every view of the client's answers to: its navigations, the app's
/// schemes, the windows and downloads its pages ask for, and its processes'
/// failures. Fails when a handler could not be added.
HRESULT guard_view(detail::NativeWindow& window);
/// Adds the page scripts, in order, to the window's view; `then` runs once,
/// at the first failure or once the runtime has taken them all, unless the
/// window has gone.
void add_page_scripts(detail::NativeWindow& window, std::function<void(detail::NativeWindow&, HRESULT)> then);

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
