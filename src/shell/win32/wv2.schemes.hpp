#pragma once

#include "shell/win32/win32.window.hpp"

// The app's own schemes inside one web view: its origin, served from the
// asset table, and the bridge.
namespace shell::wv2 {

/// Answers the web view's requests on the app's scheme from the asset table
/// and hands those on the bridge's scheme to the bridge. The window's web
/// view and environment are set.
void serve_schemes(detail::NativeWindow& window);

} // namespace shell::wv2
