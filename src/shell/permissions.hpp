#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shell {

/// Where a request must come from for a grant to apply: the application's
/// own origin, or a remote origin matching a URL pattern.
struct OriginKind {
    enum class Kind { local, remote } kind = Kind::local;
    std::string url_pattern; ///< remote only

    bool operator==(const OriginKind&) const = default;
};

struct CommandGrant {
    std::string command; ///< wire name, "plugin:<facility>|<command>"
    OriginKind origin;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint64_t> scope;
};

/// Entries are small trees: null, boolean, number, text, list or map.
using ScopeValue = nlohmann::json;

struct Scope {
    std::vector<ScopeValue> allow;
    std::vector<ScopeValue> deny;
};

struct PermissionSet {
    std::map<std::string, std::vector<CommandGrant>> allowed;
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<std::uint64_t, Scope> command_scopes;
    std::map<std::string, Scope> facility_scopes;
};

} // namespace shell
