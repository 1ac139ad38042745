#pragma once

#include "shell/gtk/gtk.handles.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <future>
#include <string>

namespace shell::detail {
struct NativeApp;
} // namespace shell::detail

namespace shell::gtk {

/// The launcher's token for this start (XDG_ACTIVATION_TOKEN, else
/// DESKTOP_STARTUP_ID), or empty. Read it before the display is opened: the
/// toolkit removes both from the environment then.
std::string startup_token_from_environment();

/// Starts connecting to the session bus on a thread of its own, when the
/// session names one, so that the connection is ready by the time the
/// instance is claimed rather than delaying the window. The result is null
/// when the bus cannot be reached; the future is not valid without a bus.
std::future<GObjectPtr<GDBusConnection>> connect_session_bus();

/// Brings `window`, just shown, to the front with the focus while a start
/// handed over makes it, as that start's own window would come up.
void take_focus_for_handover(const detail::NativeApp& app, GtkWindow* window);

/// Stops taking later starts, without giving up the name: only
/// g_application_run does that, and an application finalized while
/// registered warns on stderr. The process ends holding it.
void keep_instance_to_the_end(detail::NativeApp& app);

} // namespace shell::gtk
