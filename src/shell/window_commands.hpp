#pragma once

#include "shell/bridge/command_table.hpp"

namespace shell::detail {
struct AppState;
} // namespace shell::detail

namespace shell {

/// The window, web-view, monitor and folder commands, on the backend's
/// primitives. `state` outlives the table.
void add_window_commands(bridge::CommandTable& table, detail::AppState& state);

} // namespace shell
