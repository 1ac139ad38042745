#pragma once

#include <webkit2/webkit2.h>

namespace shell::detail {
struct AppCore;
struct AppUi;
} // namespace shell::detail

namespace shell::gtk {

/// Serves the asset table at the application's own origin and takes bridge
/// requests from pages. `core` and `ui` outlive the context.
void register_schemes(WebKitWebContext* context, detail::AppCore& core, detail::AppUi& ui);

} // namespace shell::gtk
