#pragma once

#include <webkit2/webkit2.h>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// Compiles the bridge's content rules (shell::bridge::content_rules) in the
/// background, storing them in `folder`; once they are ready, the pages of
/// every window have them. Until then the bridge refuses such requests by
/// itself. `app` outlives the compilation or cancels it.
void compile_bridge_filter(detail::NativeApp& app, const char* folder);

/// Gives a new window's pages the bridge's rules if they are ready; if not,
/// they get them when they are.
void add_bridge_filter(const detail::NativeApp& app, WebKitUserContentManager* manager);

} // namespace shell::gtk
