#include "shell/bridge/command_table.hpp"

namespace shell::bridge {

std::string wire_name(std::string_view facility, std::string_view command) {
    std::string name = "plugin:";
    name += facility;
    name += '|';
    name += command;
    return name;
}

void CommandTable::add(std::string_view facility, std::string_view command, CommandHandler handler) {
    add(wire_name(facility, command), std::move(handler));
}

void CommandTable::add(std::string wire_name, CommandHandler handler) {
    m_handlers.insert_or_assign(std::move(wire_name), std::move(handler));
}

const CommandHandler* CommandTable::find(std::string_view wire_name) const {
    auto it = m_handlers.find(wire_name);
    return it == m_handlers.end() ? nullptr : &it->second;
}

} // namespace shell::bridge
