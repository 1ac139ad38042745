#pragma once

#include "shell/bridge/responder.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace shell::bridge {

/// One allowed request, handed to its command on the UI thread.
struct Invocation {
    nlohmann::json args; ///< always an object
    std::string window_label;
    std::string webview_label;
    Responder responder;
};

/// Runs a command. It answers through `responder`, now or later (moving it
/// out), and may throw ArgumentError before it has done anything.
using CommandHandler = std::function<void(Invocation&)>;

/// Native commands by wire name, "plugin:<facility>|<command>".
class CommandTable {
public:
    void add(std::string_view facility, std::string_view command, CommandHandler handler);
    void add(std::string wire_name, CommandHandler handler);
    const CommandHandler* find(std::string_view wire_name) const;

private:
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
};

/// "plugin:" + facility + "|" + command.
std::string wire_name(std::string_view facility, std::string_view command);

} // namespace shell::bridge
