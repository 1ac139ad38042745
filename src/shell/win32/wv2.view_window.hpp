#pragma once

#include "shell/win32/win32.window.hpp"

// The window follows its page: full screen while the page has a full-screen
// element, and the keyboard to the site bar's button when Tab leaves the page.
namespace shell::wv2 {

/// The window's controller and web view are set.
void follow_page_in_window(detail::NativeWindow& window);

} // namespace shell::wv2
