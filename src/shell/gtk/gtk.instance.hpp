#pragma once

#include <string>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// The launcher's token for this start (XDG_ACTIVATION_TOKEN, else
/// DESKTOP_STARTUP_ID), or empty. Read it before the display is opened: the
/// toolkit removes both from the environment then.
std::string startup_token_from_environment();

/// Stops presenting `app`'s windows, without giving up the name: only
/// g_application_run does that, and an application finalized while
/// registered warns on stderr. The process ends holding it.
void keep_instance_to_the_end(detail::NativeApp& app);

} // namespace shell::gtk
