// Resolves the permission catalog and the program's capability into C++
// source that builds the permission set from static data, so that no
// permission name is looked up while the program runs. A name the catalog
// does not know and a default set that includes itself stop the build.
//
// Catalog: an object of entries by name ("core:window", "dialog", ...). The
// facility key of an entry is its name after the last ':'. An entry lists its
// "commands"; each command brings an "allow-" and a "deny-" permission named
// after it with '-' for '_'. "permissions" adds permissions that are not one
// to one ("allow"/"deny" lists of commands, a "scope" whose entries join the
// facility's scope), and "default" is the entry's default set. A permission
// is named "<entry>:<name>"; inside an entry its own name is enough.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string in_quotes(const std::string& text) { return '"' + text + '"'; }

struct ScopeLists {
    std::vector<json> allow;
    std::vector<json> deny;
};

struct Permission {
    std::vector<std::string> allow; // command names of the entry's facility
    std::vector<std::string> deny;
    ScopeLists scope;
    std::vector<std::string> includes; // full permission names
};

struct Entry {
    std::string facility;
    std::vector<std::string> commands;
    std::map<std::string, Permission> permissions;
};

using Catalog = std::map<std::string, Entry>;

json read_json(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw Failure(file + ": cannot read the file");
    try {
        return json::parse(in);
    } catch (const json::exception& error) {
        throw Failure(file + ": " + error.what());
    }
}

void expect_members(const json& object, std::initializer_list<std::string> known, const std::string& where) {
    if (!object.is_object()) throw Failure(where + ": expected an object");
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            throw Failure(where + ": unknown member " + in_quotes(key));
    }
}

std::vector<json> list(const json& object, const std::string& key, const std::string& where) {
    if (!object.contains(key)) return {};
    const json& value = object[key];
    if (!value.is_array()) throw Failure(where + ": " + in_quotes(key) + " must be a list");
    return {value.begin(), value.end()};
}

std::vector<std::string> names(const json& object, const std::string& key, const std::string& where) {
    std::vector<std::string> out;
    for (const json& item : list(object, key, where)) {
        if (!item.is_string() || item.get<std::string>().empty())
            throw Failure(where + ": " + in_quotes(key) + " must list non-empty names");
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Facility keys and command names become parts of wire names, so they keep
// to characters that cannot be mistaken for the separators there.
bool is_plain_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string dashed(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string full_name(const std::string& entry, const std::string& name) {
    return name.find(':') == std::string::npos ? entry + ":" + name : name;
}

Entry load_entry(const std::string& name, const json& body, const std::string& where) {
    expect_members(body, {"commands", "permissions", "default"}, where);
    Entry entry;
    entry.facility = name.substr(name.rfind(':') + 1);
    if (!is_plain_name(entry.facility))
        throw Failure(where + ": " + in_quotes(entry.facility) + " is not a facility key");
    entry.commands = names(body, "commands", where);

    auto define = [&](const std::string& permission, Permission value) {
        if (!entry.permissions.emplace(permission, std::move(value)).second)
            throw Failure(where + ": permission " + in_quotes(permission) + " is defined twice");
    };
    std::set<std::string> known;
    for (const std::string& command : entry.commands) {
        if (!is_plain_name(command)) throw Failure(where + ": " + in_quotes(command) + " is not a command name");
        if (!known.insert(command).second)
            throw Failure(where + ": command " + in_quotes(command) + " is listed twice");
        Permission allow;
        allow.allow = {command};
        define("allow-" + dashed(command), std::move(allow));
        Permission deny;
        deny.deny = {command};
        define("deny-" + dashed(command), std::move(deny));
    }

    if (body.contains("permissions")) {
        const json& extra = body["permissions"];
        if (!extra.is_object()) throw Failure(where + ": \"permissions\" must be an object");
        for (const auto& [permission, definition] : extra.items()) {
            std::string at = where + " " + in_quotes(permission);
            expect_members(definition, {"allow", "deny", "scope"}, at);
            Permission value;
            value.allow = names(definition, "allow", at);
            value.deny = names(definition, "deny", at);
            for (const auto* commands : {&value.allow, &value.deny}) {
                for (const std::string& command : *commands) {
                    if (!known.contains(command)) throw Failure(at + ": unknown command " + in_quotes(command));
                }
            }
            if (definition.contains("scope")) {
                expect_members(definition["scope"], {"allow", "deny"}, at + " scope");
                value.scope = {list(definition["scope"], "allow", at), list(definition["scope"], "deny", at)};
            }
            define(permission, std::move(value));
        }
    }

    if (!body.contains("default")) throw Failure(where + ": \"default\" is missing");
    Permission defaults;
    for (const std::string& include : names(body, "default", where))
        defaults.includes.push_back(full_name(name, include));
    define("default", std::move(defaults));
    return entry;
}

Catalog load_catalog(const std::string& file) {
    json document = read_json(file);
    if (!document.is_object()) throw Failure(file + ": expected an object of catalog entries");
    Catalog catalog;
    std::map<std::string, std::string> facilities; // key -> the entry with its commands
    for (const auto& [name, body] : document.items()) {
        std::string where = file + ": " + in_quotes(name);
        Entry entry = load_entry(name, body, where);
        if (!entry.commands.empty() && !facilities.emplace(entry.facility, name).second)
            throw Failure(where + ": facility " + in_quotes(entry.facility) + " already has commands in " +
                          in_quotes(facilities[entry.facility]));
        catalog.emplace(name, std::move(entry));
    }
    return catalog;
}

std::string wire_name(const Entry& entry, const std::string& command) {
    return "plugin:" + entry.facility + "|" + command;
}

struct Capability {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;
};

Capability load_capability(const std::string& file) {
    json document = read_json(file);
    expect_members(document, {"origin", "windows", "webviews", "permissions"}, file);
    if (document.value("origin", json()) != "local")
        throw Failure(file + ": \"origin\" must be \"local\", the only origin the program grants to");
    Capability capability{names(document, "windows", file), names(document, "webviews", file),
                          names(document, "permissions", file)};
    if (capability.windows.empty() && capability.webviews.empty())
        throw Failure(file + ": it names no window and no web view, so it would grant nothing");
    return capability;
}

// What the capability's permissions add up to.
struct Resolution {
    std::set<std::string> allowed; // wire names
    std::set<std::string> denied;
    std::map<std::string, ScopeLists> facility_scopes;
};

class Resolver {
public:
    Resolver(const Catalog& catalog, std::string catalog_file)
        : m_catalog(catalog), m_catalog_file(std::move(catalog_file)) {}

    void add(const std::string& permission, const std::string& named_in) {
        std::vector<std::string> path;
        expand(permission, named_in, path);
    }

    const Resolution& resolution() const { return m_resolution; }

private:
    void expand(const std::string& permission, const std::string& named_in, std::vector<std::string>& path) {
        if (auto seen = std::find(path.begin(), path.end(), permission); seen != path.end()) {
            std::string cycle;
            for (auto it = seen; it != path.end(); ++it)
                cycle += *it + " -> ";
            throw Failure(m_catalog_file + ": default sets include each other: " + cycle + permission);
        }
        auto colon = permission.rfind(':');
        auto entry = colon == std::string::npos ? m_catalog.end() : m_catalog.find(permission.substr(0, colon));
        if (entry == m_catalog.end() || !entry->second.permissions.contains(permission.substr(colon + 1)))
            throw Failure(named_in + ": unknown permission " + in_quotes(permission));
        const Permission& body = entry->second.permissions.at(permission.substr(colon + 1));

        for (const std::string& command : body.allow)
            m_resolution.allowed.insert(wire_name(entry->second, command));
        for (const std::string& command : body.deny)
            m_resolution.denied.insert(wire_name(entry->second, command));
        if (!body.scope.allow.empty() || !body.scope.deny.empty()) {
            ScopeLists& scope = m_resolution.facility_scopes[entry->second.facility];
            append_new(scope.allow, body.scope.allow);
            append_new(scope.deny, body.scope.deny);
        }

        path.push_back(permission);
        for (const std::string& include : body.includes) {
            expand(include, m_catalog_file + ": default set of " + in_quotes(entry->first), path);
        }
        path.pop_back();
    }

    // A scope entry reached twice, through two sets, counts once.
    static void append_new(std::vector<json>& to, const std::vector<json>& from) {
        for (const json& value : from) {
            if (std::find(to.begin(), to.end(), value) == to.end()) to.push_back(value);
        }
    }

    const Catalog& m_catalog;
    std::string m_catalog_file;
    Resolution m_resolution;
};

std::string cpp_literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Three octal digits always end the escape, whatever follows.
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A scope entry as a C++ expression that builds the same value.
std::string cpp_value(const json& value) {
    switch (value.type()) {
    case json::value_t::null: return "nullptr";
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::number_unsigned: return "std::uint64_t{" + value.dump() + "}";
    case json::value_t::number_integer: return "std::int64_t{" + value.dump() + "}";
    case json::value_t::number_float: return value.dump();
    case json::value_t::string: return cpp_literal(value.get<std::string>());
    case json::value_t::array: {
        std::string out = "shell::ScopeValue::array({";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + cpp_value(value[i]);
        return out + "})";
    }
    case json::value_t::object: {
        std::string out = "shell::ScopeValue::object({";
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += (first ? "{" : ", {") + cpp_literal(key) + ", " + cpp_value(member) + "}";
            first = false;
        }
        return out + "})";
    }
    default: throw Failure("a scope entry holds a value that is not JSON data: " + value.dump());
    }
}

std::string string_array(const std::string& name, const std::vector<std::string>& items) {
    std::ostringstream out;
    out << "constexpr std::array<std::string_view, " << items.size() << "> " << name << "{";
    for (std::size_t i = 0; i < items.size(); ++i)
        out << (i ? ",\n    " : "\n    ") << cpp_literal(items[i]);
    out << (items.empty() ? "};\n" : ",\n};\n");
    return out.str();
}

std::string grant_rows(const std::string& name, const std::set<std::string>& commands) {
    std::ostringstream out;
    out << "constexpr std::array<GrantRow, " << commands.size() << "> " << name << "{{";
    for (const std::string& command : commands)
        out << "\n    {" << cpp_literal(command) << ", window_patterns, webview_patterns},";
    out << (commands.empty() ? "}};\n" : "\n}};\n");
    return out.str();
}

std::string scope_list(const std::vector<json>& entries) {
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += (i ? ",\n            " : "\n            ") + cpp_value(entries[i]);
    return out + (entries.empty() ? "}" : ",\n        }");
}

const char* const header_text = R"(// Generated from config/permissions; do not edit.
#pragma once

#include "shell/permissions.hpp"

#include <span>
#include <string_view>

namespace orvela::records {

/// The permission set the program hands to the shell, resolved from the
/// catalog when the program was built.
shell::PermissionSet permission_set();

/// The wire name of every command in the catalog, granted or not.
std::span<const std::string_view> catalog_commands();

} // namespace orvela::records
)";

std::string source_text(const Catalog& catalog, const Capability& capability, const Resolution& resolution) {
    std::vector<std::string> all_commands;
    for (const auto& [name, entry] : catalog) {
        for (const std::string& command : entry.commands)
            all_commands.push_back(wire_name(entry, command));
    }

    std::ostringstream out;
    out << "// Generated from config/permissions; do not edit.\n"
        << "#include \"main/generated/permission_set.hpp\"\n\n#include <array>\n#include <cstdint>\n\n"
        << "namespace orvela::records {\nnamespace {\n\n"
        << "// Every grant is for the application's own origin.\n"
        << "struct GrantRow {\n"
        << "    std::string_view command;\n"
        << "    std::span<const std::string_view> windows;\n"
        << "    std::span<const std::string_view> webviews;\n"
        << "};\n\n"
        << string_array("window_patterns", capability.windows) << string_array("webview_patterns", capability.webviews)
        << "\n"
        << grant_rows("allowed_rows", resolution.allowed) << "\n"
        << grant_rows("denied_rows", resolution.denied) << "\n"
        << string_array("all_commands", all_commands) << "\n"
        << "std::map<std::string, std::vector<shell::CommandGrant>> grants(std::span<const GrantRow> rows) {\n"
        << "    std::map<std::string, std::vector<shell::CommandGrant>> out;\n"
        << "    for (const GrantRow& row : rows) {\n"
        << "        out[std::string(row.command)].push_back(shell::CommandGrant{\n"
        << "            .command = std::string(row.command),\n"
        << "            .origin = {},\n"
        << "            .window_patterns = {row.windows.begin(), row.windows.end()},\n"
        << "            .webview_patterns = {row.webviews.begin(), row.webviews.end()},\n"
        << "            .scope = std::nullopt,\n"
        << "        });\n"
        << "    }\n"
        << "    return out;\n"
        << "}\n\n"
        << "} // namespace\n\n"
        << "shell::PermissionSet permission_set() {\n"
        << "    shell::PermissionSet set;\n"
        << "    set.allowed = grants(allowed_rows);\n"
        << "    set.denied = grants(denied_rows);\n";
    for (const auto& [facility, scope] : resolution.facility_scopes) {
        out << "    set.facility_scopes[" << cpp_literal(facility) << "] = shell::Scope{\n"
            << "        .allow = " << scope_list(scope.allow) << ",\n"
            << "        .deny = " << scope_list(scope.deny) << ",\n"
            << "    };\n";
    }
    out << "    return set;\n}\n\n"
        << "std::span<const std::string_view> catalog_commands() { return all_commands; }\n\n"
        << "} // namespace orvela::records\n";
    return out.str();
}

void write(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) throw Failure(file + ": cannot write the file");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: resolve_permissions CATALOG.json CAPABILITY.json OUTPUT.hpp OUTPUT.cpp\n";
        return 2;
    }
    try {
        Catalog catalog = load_catalog(argv[1]);
        Capability capability = load_capability(argv[2]);
        Resolver resolver(catalog, argv[1]);
        for (const std::string& permission : capability.permissions)
            resolver.add(permission, argv[2]);
        write(argv[3], header_text);
        write(argv[4], source_text(catalog, capability, resolver.resolution()));
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    return 0;
}
