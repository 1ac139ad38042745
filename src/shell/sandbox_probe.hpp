#pragma once

#include <initializer_list>
#include <string_view>

// Whether the system lets the web engine sandbox its web processes.
namespace shell {

/// Whether the engine's sandbox launcher can hand a page the sockets it needs.
/// The bus proxy makes its sockets in `runtime_dir` (the user's runtime
/// folder), and past 107 bytes a Unix socket cannot take their paths. The
/// launcher looks for the display's socket, `wayland_display` (WAYLAND_DISPLAY
/// when pages draw on Wayland, empty otherwise), only in `runtime_dir`: a
/// name with a folder of its own is out of the page's reach. Either way the
/// page's process fails at once and the engine aborts the program.
bool sandbox_sockets_reachable(std::string_view runtime_dir, std::string_view wayland_display);

/// True when all of `programs` (the engine's sandbox launcher, bubblewrap,
/// and the helpers it starts with it) can be run, the sockets are reachable
/// (see above), and a short-lived child can do what the launcher does: enter
/// new mount, PID, IPC and UTS namespaces (and a new user namespace unless the
/// real user is root, who needs none) and mount a /proc of its own there.
/// Some systems restrict user namespaces and some containers refuse the /proc
/// mount; the launcher fails there, and with it every web process. Takes one
/// child that exits at once; prints nothing.
bool can_sandbox_web_processes(std::initializer_list<const char*> programs, std::string_view runtime_dir,
                               std::string_view wayland_display);

} // namespace shell
