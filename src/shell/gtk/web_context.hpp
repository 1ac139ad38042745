#pragma once

#include "shell/gtk/glib_ptr.hpp"
#include "shell/result.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace shell::detail {
struct AppCore;
struct AppUi;
} // namespace shell::detail

namespace shell::gtk {

/// A web context whose profile (cookies, local storage, caches) persists in
/// the per-user data folder named by `identifier`, serving the application's
/// own origin and the command bridge.
Result<GObjectPtr<WebKitWebContext>> make_web_context(std::string_view identifier, detail::AppCore& core,
                                                      detail::AppUi& ui);

} // namespace shell::gtk
