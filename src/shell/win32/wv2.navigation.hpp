#pragma once

#include "shell/win32/win32.window.hpp"

// What the shell decides about where a web view goes: its loads and its
// frames'.
namespace shell::wv2 {

/// Asks the shell before every load of the page or of a frame, cancelling
/// what it refuses, and tells it when the page commits a document. The
/// window's web view is set.
void guard_navigations(detail::NativeWindow& window);

} // namespace shell::wv2
