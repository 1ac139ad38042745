#pragma once

#include "shell/permissions.hpp"

#include <span>
#include <string_view>

namespace shell {

/// One grant as constant data, the form in which a program compiles in the
/// permission set that was resolved when it was built.
struct GrantRecord {
    std::string_view command; ///< wire name
    OriginKind::Kind origin;
    std::span<const std::string_view> window_patterns;
    std::span<const std::string_view> webview_patterns;
};

struct ScopeRecord {
    std::string_view facility;
    std::span<const std::string_view> allow_urls; ///< URL patterns
    std::span<const std::string_view> deny_urls;
};

struct PermissionRecords {
    std::span<const GrantRecord> allowed;
    std::span<const GrantRecord> denied;
    std::span<const ScopeRecord> facility_scopes;
};

/// The set the records describe; records for the same command add up.
PermissionSet make_permission_set(const PermissionRecords& records);

} // namespace shell
