#pragma once

#include "shell/win32/win32.window.hpp"

// Windows that pages open with window.open: windows of the client's, as on
// Linux, never the runtime's own.
namespace shell::wv2 {

/// Lets the pages of the window's view ask for windows, which the shell
/// allows or refuses. The window's web view is set.
void allow_popups(detail::NativeWindow& window);

} // namespace shell::wv2
