/*
 * Turns two JSON texts into checked structures and throws Failure at the first mistake.
 * load_catalog parses the text and passes each member to load_entry, which generates an allow and
 * a deny permission per command, adds the hand-written permissions and ends with the default set.
 * Commands come first because hand-written permissions may name only commands already read from
 * the same entry. The list readers take an absent list as empty and refuse a malformed one. Names
 * in default sets and in the capability are not looked up here; that happens during resolution.
 */
#include "permission_catalog.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace tools::permissions {
namespace {

using json = nlohmann::ordered_json;

std::string in_quotes(const std::string& text) { return '"' + text + '"'; }

json parse(std::string_view text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        // The parser's exception does not know the file name, so it is rethrown as Failure to give
        // syntax errors the same form as the checks below.
        throw Failure(file + ": " + error.what());
    }
}

// Refuses members outside `known`, so a misspelt optional member such as "permision" stops the
// load instead of passing as absent. Callers also rely on the object check here before they look
// inside the value.
void expect_members(const json& object, std::initializer_list<std::string> known, const std::string& where) {
    if (!object.is_object()) throw Failure(where + ": expected an object");
    for (const auto& [key, value] : object.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            throw Failure(where + ": unknown member " + in_quotes(key));
    }
}

std::vector<json> list(const json& object, const std::string& key, const std::string& where) {
    // An absent member reads as an empty list. The test must come first because indexing a const
    // object with a missing key is undefined in this library.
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

// The shell matches a scope entry by its "url" alone; any other shape would
// be carried into the program and never match, so it is refused here.
std::vector<std::string> url_patterns(const json& scope, const std::string& key, const std::string& where) {
    std::vector<std::string> out;
    for (const json& item : list(scope, key, where)) {
        if (!item.is_object() || item.size() != 1 || !item.contains("url") || !item["url"].is_string())
            throw Failure(where + ": scope entry " + item.dump() + " is not {\"url\": PATTERN}");
        out.push_back(item["url"].get<std::string>());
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

// Command names cannot contain '-', so two different commands never end up with the same dashed
// name.
std::string dashed(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Inside entry "core:window", "allow-close" becomes "core:window:allow-close", while
// "dialog:default" already has a colon and is kept as it is.
std::string full_name(const std::string& entry, const std::string& name) {
    return name.find(':') == std::string::npos ? entry + ":" + name : name;
}

Entry load_entry(const std::string& name, const json& body, const std::string& where) {
    expect_members(body, {"commands", "permissions", "default"}, where);
    Entry entry;
    // Without a colon, rfind gives npos and npos + 1 wraps to 0, so "dialog" is kept whole;
    // "core:window" gives "window".
    entry.facility = name.substr(name.rfind(':') + 1);
    if (!is_plain_name(entry.facility))
        throw Failure(where + ": " + in_quotes(entry.facility) + " is not a facility key");
    entry.commands = names(body, "commands", where);

    // Generated, hand-written and default permissions share one map. A hand-written "allow-close"
    // beside a command "close", or a hand-written "default", is therefore refused instead of
    // silently losing one of the two.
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
                    // Only this entry's commands are accepted, since the resolver builds the wire
                    // name from this entry's facility.
                    if (!known.contains(command)) throw Failure(at + ": unknown command " + in_quotes(command));
                }
            }
            if (definition.contains("scope")) {
                const json& scope = definition["scope"];
                expect_members(scope, {"allow", "deny"}, at + " scope");
                value.scope = {url_patterns(scope, "allow", at), url_patterns(scope, "deny", at)};
            }
            define(permission, std::move(value));
        }
    }

    // names() would read a missing "default" as empty, so absence is tested here; an explicit
    // empty list is accepted.
    if (!body.contains("default")) throw Failure(where + ": \"default\" is missing");
    Permission defaults;
    for (const std::string& include : names(body, "default", where))
        defaults.includes.push_back(full_name(name, include));
    define("default", std::move(defaults));
    return entry;
}

} // namespace

Catalog load_catalog(std::string_view text, const std::string& file) {
    json document = parse(text, file);
    if (!document.is_object()) throw Failure(file + ": expected an object of catalog entries");
    Catalog catalog{file, {}};
    std::map<std::string, std::string> facilities; // key -> the entry with its commands
    for (const auto& [name, body] : document.items()) {
        std::string where = file + ": " + in_quotes(name);
        Entry entry = load_entry(name, body, where);
        // Wire names carry the facility but not the full entry name, so "core:window" and
        // "extra:window" could both yield the same one. Entries without commands are not
        // registered and may share a facility key.
        if (!entry.commands.empty() && !facilities.emplace(entry.facility, name).second)
            throw Failure(where + ": facility " + in_quotes(entry.facility) + " already has commands in " +
                          in_quotes(facilities[entry.facility]));
        catalog.entries.emplace(name, std::move(entry));
    }
    return catalog;
}

Capability load_capability(std::string_view text, const std::string& file) {
    json document = parse(text, file);
    expect_members(document, {"origin", "windows", "webviews", "permissions"}, file);
    // A missing origin falls back to null, which differs from "local", so this one test refuses
    // absent, non-string and other values alike. value() needs an object, which expect_members has
    // ensured.
    if (document.value("origin", json()) != "local")
        throw Failure(file + ": \"origin\" must be \"local\", the only origin the program grants to");
    Capability capability{file, names(document, "windows", file), names(document, "webviews", file),
                          names(document, "permissions", file)};
    if (capability.windows.empty() && capability.webviews.empty())
        throw Failure(file + ": it names no window and no web view, so it would grant nothing");
    return capability;
}

} // namespace tools::permissions
