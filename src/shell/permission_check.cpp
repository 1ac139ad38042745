#include "shell/permission_check.hpp"

#include "shell/glob.hpp"

#include <algorithm>
#include <string>

namespace shell {
namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, text); });
}

bool origin_matches(const OriginKind& origin, const CommandRequest& request) {
    if (origin.kind == OriginKind::Kind::local) return request.local_origin;
    return !request.local_origin && glob_match(origin.url_pattern, request.page_url);
}

bool has_matching_grant(const std::map<std::string, std::vector<CommandGrant>>& grants, const CommandRequest& request) {
    auto it = grants.find(std::string(request.command));
    if (it == grants.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const CommandGrant& grant) {
        return origin_matches(grant.origin, request) && (any_matches(grant.window_patterns, request.window_label) ||
                                                         any_matches(grant.webview_patterns, request.webview_label));
    });
}

// An entry that is not a map with a text "url" matches no URL.
bool entry_matches(const ScopeValue& entry, std::string_view url) {
    if (!entry.is_object()) return false;
    auto pattern = entry.find("url");
    return pattern != entry.end() && pattern->is_string() && glob_match(pattern->get_ref<const std::string&>(), url);
}

bool any_entry_matches(const std::vector<ScopeValue>& entries, std::string_view url) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ScopeValue& entry) { return entry_matches(entry, url); });
}

} // namespace

Result<void> authorize(const PermissionSet& set, const CommandRequest& request) {
    if (request.command == response_channel_command) return {};
    if (!has_matching_grant(set.denied, request) && has_matching_grant(set.allowed, request)) return {};
    return Error{ErrorKind::denied, refusal_text(request.command)};
}

std::string refusal_text(std::string_view command) {
    std::string text(refusal_prefix);
    text += command;
    text += refusal_suffix;
    return text;
}

Result<void> check_url_scope(const Scope& scope, std::string_view url) {
    if (any_entry_matches(scope.allow, url) && !any_entry_matches(scope.deny, url)) return {};
    std::string message = "Not allowed to open url ";
    message += url;
    return Error{ErrorKind::denied, std::move(message)};
}

} // namespace shell
