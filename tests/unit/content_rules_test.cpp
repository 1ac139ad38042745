/*
 * Checks the content-blocking rules built from a permission set, without an engine: blocked parses
 * the rules JSON and decides whether one of them stops a request, given the page at the top and
 * the frame that sent it. The first test uses the rules of the real context, the second uses small
 * sets made by hand. A request passes only if no rule applies.
 */
#include "main/build_context.hpp"

#include "shell/bridge/content_rules.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <regex>
#include <string>

using nlohmann::json;

namespace {

// The engine's reading of the rules, for what they use: a block applies when
// its url-filter matches the request and its one condition holds.
bool blocked(const std::string& rules, const std::string& request, const std::string& top, const std::string& frame) {
    // The search is unanchored and ignores case, so a pattern has to anchor itself; otherwise a
    // look-alike host that merely begins with the app's would match.
    auto matches = [](const json& pattern, const std::string& url) {
        return std::regex_search(url, std::regex(pattern.get<std::string>(), std::regex::icase));
    };
    auto any_matches = [&](const json& patterns, const std::string& url) {
        for (const auto& pattern : patterns)
            if (matches(pattern, url)) return true;
        return false;
    };
    for (const auto& rule : json::parse(rules)) {
        const json& trigger = rule.at("trigger");
        EXPECT_EQ(rule.at("action").at("type"), "block");
        // That is url-filter plus one condition. Top page and frame therefore need a rule each,
        // and since one applicable rule is enough to block, both conditions must be met to pass.
        EXPECT_LE(trigger.size(), 2u) << "a trigger takes one condition: " << trigger;
        if (!matches(trigger.at("url-filter"), request)) continue;
        // An unless list exempts the request as soon as one of its patterns matches; a rule
        // without a list blocks whatever its url-filter matches.
        if (trigger.contains("unless-top-url") && any_matches(trigger["unless-top-url"], top)) continue;
        if (trigger.contains("unless-frame-url") && any_matches(trigger["unless-frame-url"], frame)) continue;
        return true;
    }
    return false;
}

shell::CommandGrant grant(shell::OriginKind origin) { return {"plugin:app|name", std::move(origin), {"main"}, {}, {}}; }

} // namespace

TEST(ContentRules, StopTheBridgeForEveryDocumentThatNoGrantNames) {
    auto built = orvela::build_context();
    ASSERT_TRUE(built.ok());
    const shell::Context& context = built.value();
    const std::string rules = shell::bridge::content_rules(context.bridge, context.permissions);
    const std::string app = context.bridge.local_origin() + "/index.html";
    const std::string bridge = context.bridge.ipc_endpoint() + "plugin%3Aapp%7Cname";
    const std::string service = "https://orvela.tarvik.com/";
    struct {
        // The rows with the service on top and the app in the frame, and the reverse, each fail
        // just one of the two conditions.
        std::string request, top, frame;
        bool blocked;
    } cases[] = {
        {bridge, app, app, false},
        {bridge, service, service, true},
        // A frame is trusted no more than the page around it, nor more than itself.
        {bridge, service, app, true},
        {bridge, app, service, true},
        // Frames that may be of the app's origin are the bridge's to judge.
        {bridge, app, "about:srcdoc", false},
        {bridge, app, "about:blank", false},
        {bridge, app, "blob:orvela://localhost/0b5e", false},
        {bridge, service, "about:srcdoc", true},
        {bridge, app, "blob:https://orvela.tarvik.com/0b5e", true},
        {bridge, app, "data:text/html,x", true},
        // Look-alikes of the app's origin.
        {bridge, "orvela://localhost.example/", "orvela://localhost.example/", true},
        {bridge, "https://localhost/", "https://localhost/", true},
        {"ORVELA-IPC://localhost/x", service, service, true},
        // Everything else is not the rules' business.
        {service + "api", service, service, false},
        {app, service, service, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocked(rules, c.request, c.top, c.frame), c.blocked)
            << c.request << " from " << c.frame << " in " << c.top << "\nrules: " << rules;
}

TEST(ContentRules, FollowThePermissionSet) {
    const shell::BridgeNames names{"app", "app-ipc", "__BRIDGE__"};
    const std::string bridge = "app-ipc://localhost/cmd";
    shell::PermissionSet remote;
    // The star needs at least one label in its place: a.example.com passes and the bare
    // example.com is blocked.
    remote.allowed["plugin:app|name"].push_back(grant({shell::OriginKind::Kind::remote, "https://*.example.com"}));
    shell::PermissionSet none;
    // Denials are the bridge's to weigh: they do not widen the rules.
    none.denied["plugin:app|name"].push_back(grant({}));
    struct {
        const char* set;
        const shell::PermissionSet& permissions;
        // Used as both top page and frame. The app's own page is blocked in both sets, since
        // neither has an allowing grant for it.
        std::string page;
        bool blocked;
    } cases[] = {
        {"remote", remote, "https://a.example.com/x", false}, {"remote", remote, "https://example.com/x", true},
        {"remote", remote, "app://localhost/", true},         {"none", none, "app://localhost/", true},
        {"none", none, "https://a.example.com/x", true},
    };
    for (const auto& c : cases) {
        std::string rules = shell::bridge::content_rules(names, c.permissions);
        EXPECT_EQ(blocked(rules, bridge, c.page, c.page), c.blocked) << c.set << ": " << c.page << "\n" << rules;
    }
}
