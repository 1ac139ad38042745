#include "shell/permission_records.hpp"

#include <string>
#include <vector>

namespace shell {
namespace {

std::map<std::string, std::vector<CommandGrant>> grants(std::span<const GrantRecord> records) {
    std::map<std::string, std::vector<CommandGrant>> out;
    for (const GrantRecord& record : records) {
        out[std::string(record.command)].push_back(CommandGrant{
            .command = std::string(record.command),
            .origin = OriginKind{.kind = record.origin, .url_pattern = {}},
            .window_patterns = {record.window_patterns.begin(), record.window_patterns.end()},
            .webview_patterns = {record.webview_patterns.begin(), record.webview_patterns.end()},
            .scope = std::nullopt,
        });
    }
    return out;
}

// The shell's scope entries are maps; a URL pattern is the "url" member.
void add_url_entries(std::vector<ScopeValue>& to, std::span<const std::string_view> patterns) {
    for (std::string_view pattern : patterns)
        to.push_back(ScopeValue{{"url", std::string(pattern)}});
}

} // namespace

PermissionSet make_permission_set(const PermissionRecords& records) {
    PermissionSet set;
    set.allowed = grants(records.allowed);
    set.denied = grants(records.denied);
    for (const ScopeRecord& record : records.facility_scopes) {
        Scope& scope = set.facility_scopes[std::string(record.facility)];
        add_url_entries(scope.allow, record.allow_urls);
        add_url_entries(scope.deny, record.deny_urls);
    }
    return set;
}

} // namespace shell
