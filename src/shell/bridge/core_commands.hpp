#pragma once

#include "shell/bridge/command_table.hpp"
#include "shell/bridge/events.hpp"
#include "shell/context.hpp"

#include <functional>
#include <set>
#include <string>

namespace shell::bridge {

/// Tells the pages of these web views that messages wait for them.
using WakeWebviews = std::function<void(const std::set<std::string>&)>;

/// The app, event and path facilities' commands that need no platform:
/// identity, listeners and events, and path arithmetic. `context` and
/// `events` outlive the table.
void add_core_commands(CommandTable& table, const Context& context, EventHub& events, const WakeWebviews& wake);

} // namespace shell::bridge
