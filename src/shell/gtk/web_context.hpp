#pragma once

#include "shell/gtk/glib_ptr.hpp"
#include "shell/result.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace shell::gtk {

/// A web context whose profile (cookies, local storage, caches) persists in
/// the per-user data folder named by `identifier`.
Result<GObjectPtr<WebKitWebContext>> make_web_context(std::string_view identifier);

} // namespace shell::gtk
