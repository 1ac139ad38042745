/*
 * Expands the capability's permissions depth first into sets of wire names and per-facility
 * scopes. resolve feeds each listed permission to one Resolver, whose expand looks it up, records
 * its own commands and patterns, then recurses into its includes. Everything accumulates in a
 * single Resolution, taken out once at the end. A command may land in both the allowed and the
 * denied set; no precedence is applied here.
 */
#include "permission_resolution.hpp"

#include <algorithm>
#include <utility>

namespace tools::permissions {
namespace {

std::string in_quotes(const std::string& text) { return '"' + text + '"'; }

std::string wire_name(const Entry& entry, const std::string& command) {
    return "plugin:" + entry.facility + "|" + command;
}

// A scope entry reached twice, through two sets, counts once.
void append_new(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& value : from) {
        if (std::find(to.begin(), to.end(), value) == to.end()) to.push_back(value);
    }
}

// Keeps a reference to the catalog, which must outlive it.
class Resolver {
public:
    explicit Resolver(const Catalog& catalog) : m_catalog(catalog) {}

    void add(const std::string& permission, const std::string& named_in) {
        std::vector<std::string> path;
        expand(permission, named_in, path);
    }

    Resolution take() { return std::move(m_resolution); }

private:
    void expand(const std::string& permission, const std::string& named_in, std::vector<std::string>& path) {
        // `path` holds only the sets being expanded now, so two sets may include the same third
        // one. If "a:default" includes "b:default" and that includes "a:default", the message
        // reads a:default -> b:default -> a:default.
        if (auto seen = std::find(path.begin(), path.end(), permission); seen != path.end()) {
            std::string cycle;
            for (auto it = seen; it != path.end(); ++it)
                cycle += *it + " -> ";
            throw Failure(m_catalog.file + ": default sets include each other: " + cycle + permission);
        }
        auto colon = permission.rfind(':');
        auto entry =
            colon == std::string::npos ? m_catalog.entries.end() : m_catalog.entries.find(permission.substr(0, colon));
        // The last colon splits "core:window:allow-close" into entry "core:window" and name
        // "allow-close". A name without a colon matches no entry.
        if (entry == m_catalog.entries.end() || !entry->second.permissions.contains(permission.substr(colon + 1)))
            throw Failure(named_in + ": unknown permission " + in_quotes(permission));
        const Permission& body = entry->second.permissions.at(permission.substr(colon + 1));

        for (const std::string& command : body.allow)
            m_resolution.allowed.insert(wire_name(entry->second, command));
        for (const std::string& command : body.deny)
            m_resolution.denied.insert(wire_name(entry->second, command));
        // Tested before the map is indexed, so facilities without patterns get no scope record.
        if (!body.scope.allow.empty() || !body.scope.deny.empty()) {
            UrlScope& scope = m_resolution.facility_scopes[entry->second.facility];
            append_new(scope.allow, body.scope.allow);
            append_new(scope.deny, body.scope.deny);
        }

        path.push_back(permission);
        for (const std::string& include : body.includes)
            expand(include, m_catalog.file + ": default set of " + in_quotes(entry->first), path);
        path.pop_back();
    }

    const Catalog& m_catalog;
    Resolution m_resolution;
};

} // namespace

Resolution resolve(const Catalog& catalog, const Capability& capability) {
    Resolver resolver(catalog);
    for (const std::string& permission : capability.permissions)
        resolver.add(permission, capability.file);
    return resolver.take();
}

std::vector<std::string> catalog_commands(const Catalog& catalog) {
    std::vector<std::string> out;
    // Entries come sorted by name from the map; commands keep their listed order.
    for (const auto& [name, entry] : catalog.entries) {
        for (const std::string& command : entry.commands)
            out.push_back(wire_name(entry, command));
    }
    return out;
}

} // namespace tools::permissions
