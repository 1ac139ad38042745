#pragma once

#include "shell/gtk/gtk.handles.hpp"
#include "shell/result.hpp"

#include <webkit2/webkit2.h>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// A web context whose profile (cookies, local storage, caches) persists in
/// the per-user data folder named by the application's identifier, serving
/// the application's own origin and the command bridge. `app` outlives it.
Result<GObjectPtr<WebKitWebContext>> make_web_context(detail::NativeApp& app);

} // namespace shell::gtk
