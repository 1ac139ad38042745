#include "shell/bridge/content_rules.hpp"

#include <nlohmann/json.hpp>

#include <set>
#include <string_view>

namespace shell::bridge {
namespace {

// The rules' regular expressions know these as operators.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\.*+?^$()[]{}|").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// A grant's origin pattern as a prefix of its documents' URLs. Each "*" may
// stand for more here than in the bridge's own match: the rules may let
// through what the bridge then refuses, never the other way round.
std::string document_prefix(const OriginKind& origin, const BridgeNames& names) {
    if (origin.kind == OriginKind::Kind::local) return "^" + escaped(names.local_origin()) + "/";
    std::string regex = "^";
    std::string_view pattern = origin.url_pattern;
    for (std::size_t star; (star = pattern.find('*')) != std::string_view::npos; pattern.remove_prefix(star + 1))
        regex += escaped(pattern.substr(0, star)) + ".*";
    return regex + escaped(pattern) + "/";
}

nlohmann::json block(const std::string& url_filter) {
    return {{"trigger", {{"url-filter", url_filter}}}, {"action", {{"type", "block"}}}};
}

} // namespace

std::string content_rules(const BridgeNames& names, const PermissionSet& permissions) {
    std::set<std::string> documents;
    for (const auto& [command, grants] : permissions.allowed)
        for (const auto& grant : grants)
            documents.insert(document_prefix(grant.origin, names));
    // Frames of about: and blob: addresses may be of their parent's origin;
    // the top-level rule still holds for them, and the bridge decides.
    std::set<std::string> frames{"^about:"};
    for (const auto& document : documents)
        frames.insert("^blob:" + document.substr(1));

    const std::string bridge = "^" + escaped(names.ipc_scheme) + ":";
    auto rules = nlohmann::json::array();
    if (documents.empty()) {
        rules.push_back(block(bridge));
        return rules.dump();
    }
    frames.insert(documents.begin(), documents.end());
    // One condition a rule: either document of another origin stops it.
    auto top = block(bridge);
    top["trigger"]["unless-top-url"] = documents;
    auto frame = block(bridge);
    frame["trigger"]["unless-frame-url"] = frames;
    rules.push_back(std::move(top));
    rules.push_back(std::move(frame));
    return rules.dump();
}

} // namespace shell::bridge
