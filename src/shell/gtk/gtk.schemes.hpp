#pragma once

#include <webkit2/webkit2.h>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// Serves the asset table at the application's own origin and takes bridge
/// requests from pages. `app` outlives the context.
void register_schemes(WebKitWebContext* context, detail::NativeApp& app);

} // namespace shell::gtk
