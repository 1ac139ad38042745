#pragma once

#include <initializer_list>

// Whether the system lets the web engine sandbox its web processes.
namespace shell {

/// True when all of `programs` (the engine's sandbox launcher, bubblewrap,
/// and the helpers it starts with it) can be run, and a short-lived child can
/// do what the launcher does: enter new mount, PID, IPC and UTS namespaces
/// (and a new user namespace unless the real user is root, who needs none)
/// and mount a /proc of its own there. Some systems restrict user namespaces
/// and some containers refuse the /proc mount; the launcher fails there, and
/// with it every web process. Takes one child that exits at once; prints
/// nothing.
bool can_sandbox_web_processes(std::initializer_list<const char*> programs);

} // namespace shell
