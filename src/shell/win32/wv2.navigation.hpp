#pragma once

#include "shell/win32/win32.window.hpp"

// What the shell decides about where a web view goes: its loads, its frames'
// and the windows its pages ask for.
namespace shell::wv2 {

/// Asks the shell before every load of the page or of a frame and before a
/// page's new window, cancelling what it refuses, and tells it when the page
/// commits a document. The window's web view is set.
void guard_navigations(detail::NativeWindow& window);

} // namespace shell::wv2
