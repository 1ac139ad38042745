#pragma once

#include <initializer_list>
#include <string_view>

// Whether the system lets the web engine sandbox its web processes.
namespace shell {

/// Whether the sockets that the engine's bus proxy makes for sandboxed pages
/// in `runtime_dir` (the user's runtime folder) have paths that a Unix socket
/// can take. Where they are too long the proxy cannot listen on them, the
/// launcher finds nothing to hand the page, and the engine aborts.
bool bus_proxy_sockets_fit(std::string_view runtime_dir);

/// True when all of `programs` (the engine's sandbox launcher, bubblewrap,
/// and the helpers it starts with it) can be run, the bus proxy's sockets fit
/// in `runtime_dir`, and a short-lived child can do what the launcher does:
/// enter new mount, PID, IPC and UTS namespaces (and a new user namespace
/// unless the real user is root, who needs none) and mount a /proc of its own
/// there. Some systems restrict user namespaces and some containers refuse
/// the /proc mount; the launcher fails there, and with it every web process.
/// Takes one child that exits at once; prints nothing.
bool can_sandbox_web_processes(std::initializer_list<const char*> programs, std::string_view runtime_dir);

} // namespace shell
