#pragma once

#include "shell/bridge/command_table.hpp"

#include <string_view>

namespace shell::detail {
struct AppUi;
} // namespace shell::detail

namespace shell::gtk {

/// The window and web-view queries, the maximize and developer-tools
/// toggles, and the folders of the path facility. `ui` outlives the table.
void add_window_commands(bridge::CommandTable& table, detail::AppUi& ui, std::string_view identifier);

} // namespace shell::gtk
