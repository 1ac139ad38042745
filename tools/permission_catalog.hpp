// The permission catalog and the program's capability, read from their JSON
// files and checked, before any name is resolved.
//
// Catalog: an object of entries by name ("core:window", "dialog", ...). The
// facility key of an entry is its name after the last ':'. An entry lists its
// "commands"; each command brings an "allow-" and a "deny-" permission named
// after it with '-' for '_'. "permissions" adds permissions that are not one
// to one ("allow"/"deny" lists of commands, a "scope" of {"url": PATTERN}
// entries that join the facility's scope), and "default" is the entry's
// default set. A permission is named "<entry>:<name>"; inside an entry its
// own name is enough.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools::permissions {

/// A mistake in the catalog or the capability; the message names the file.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UrlScope {
    std::vector<std::string> allow; ///< URL patterns
    std::vector<std::string> deny;

    bool operator==(const UrlScope&) const = default;
};

struct Permission {
    std::vector<std::string> allow; ///< command names of the entry's facility
    std::vector<std::string> deny;
    UrlScope scope;
    std::vector<std::string> includes; ///< full permission names
};

struct Entry {
    std::string facility;
    std::vector<std::string> commands;
    std::map<std::string, Permission> permissions;
};

struct Catalog {
    std::string file;
    std::map<std::string, Entry> entries;
};

/// Who the permissions are granted to. The only origin is the program's own.
struct Capability {
    std::string file;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;
};

/// `file` names the source in messages.
Catalog load_catalog(std::string_view text, const std::string& file);
Capability load_capability(std::string_view text, const std::string& file);

} // namespace tools::permissions
