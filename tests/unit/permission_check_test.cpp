#include "shell/glob.hpp"
#include "shell/permission_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

shell::CommandGrant local_grant(std::string command, std::vector<std::string> windows,
                                std::vector<std::string> webviews = {}) {
    return {std::move(command), shell::OriginKind{}, std::move(windows), std::move(webviews), std::nullopt};
}

shell::CommandGrant remote_grant(std::string command, std::string url_pattern, std::vector<std::string> windows) {
    return {std::move(command),
            shell::OriginKind{shell::OriginKind::Kind::remote, std::move(url_pattern)},
            std::move(windows),
            {},
            std::nullopt};
}

// One set that exercises every part of a grant: origin kinds, window and
// web-view patterns, several grants under one name, and a deny entry.
shell::PermissionSet fixture_set() {
    shell::PermissionSet set;
    auto allow = [&](shell::CommandGrant grant) { set.allowed[grant.command].push_back(std::move(grant)); };
    allow(local_grant("plugin:t|local_main", {"main"}));
    allow(remote_grant("plugin:t|remote", "https://svc.example/*", {"*"}));
    allow(local_grant("plugin:t|webview_only", {}, {"panel-*"}));
    allow(local_grant("plugin:t|two_grants", {"first"}));
    allow(remote_grant("plugin:t|two_grants", "https://svc.example/*", {"second"}));
    allow(local_grant("plugin:t|partly_denied", {"*"}));
    set.denied["plugin:t|partly_denied"].push_back(local_grant("plugin:t|partly_denied", {"secret"}));
    set.denied["plugin:t|denied_remote"].push_back(remote_grant("plugin:t|denied_remote", "*", {"*"}));
    allow(local_grant("plugin:t|denied_remote", {"*"}));
    return set;
}

} // namespace

TEST(Authorize, DecidesByOriginWindowAndWebview) {
    const shell::PermissionSet set = fixture_set();
    constexpr const char* local = "orvela://localhost/index.html";
    struct {
        const char* command;
        const char* window;
        const char* webview;
        const char* page_url;
        bool local_origin;
        bool allowed;
    } cases[] = {
        {"plugin:t|local_main", "main", "main", local, true, true},
        {"plugin:t|local_main", "main2", "main", local, true, false},
        {"plugin:t|local_main", "Main", "Main", local, true, false},
        {"plugin:t|local_main", "main", "main", "https://svc.example/", false, false},
        // A remote grant serves only remote pages whose URL matches.
        {"plugin:t|remote", "any", "any", "https://svc.example/page", false, true},
        {"plugin:t|remote", "any", "any", "https://svc.example.evil/page", false, false},
        {"plugin:t|remote", "any", "any", "https://svc.example/page", true, false},
        // Web-view patterns match web-view labels, never window labels.
        {"plugin:t|webview_only", "main", "panel-1", local, true, true},
        {"plugin:t|webview_only", "panel-1", "main", local, true, false},
        // Any one of several grants is enough.
        {"plugin:t|two_grants", "first", "x", local, true, true},
        {"plugin:t|two_grants", "second", "x", "https://svc.example/", false, true},
        {"plugin:t|two_grants", "second", "x", local, true, false},
        // The denied map goes first, but only a matching deny grant refuses.
        {"plugin:t|partly_denied", "other", "x", local, true, true},
        {"plugin:t|partly_denied", "secret", "x", local, true, false},
        {"plugin:t|denied_remote", "main", "x", local, true, true},
        {"plugin:t|denied_remote", "main", "x", "https://svc.example/", false, false},
        {"plugin:t|unknown", "main", "main", local, true, false},
        {"", "main", "main", local, true, false},
    };
    for (const auto& c : cases) {
        auto result = shell::authorize(set, {c.command, c.window, c.webview, c.page_url, c.local_origin});
        std::string context = std::string(c.command) + " window=" + c.window + " webview=" + c.webview +
                              " url=" + c.page_url + (c.local_origin ? " (local)" : " (remote)");
        ASSERT_EQ(result.ok(), c.allowed) << context;
        if (!c.allowed) {
            EXPECT_EQ(result.error().kind, shell::ErrorKind::denied) << context;
            EXPECT_EQ(result.error().message, std::string("Command ") + c.command + " not allowed by ACL") << context;
        }
    }
}

TEST(Authorize, ResponseChannelNeedsNoGrant) {
    shell::PermissionSet set;
    set.denied[std::string(shell::response_channel_command)].push_back(
        local_grant(std::string(shell::response_channel_command), {"*"}));
    for (bool local : {true, false}) {
        EXPECT_TRUE(shell::authorize(set, {shell::response_channel_command, "w", "v", "https://x/", local}).ok());
        EXPECT_TRUE(
            shell::authorize(shell::PermissionSet{}, {shell::response_channel_command, "", "", "", local}).ok());
    }
}

TEST(Glob, StarIsTheOnlyWildcard) {
    struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"", "", true},
        {"", "a", false},
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "main2", false},
        {"main", "mai", false},
        {"*", "", true},
        {"*", "a/b?c#d", true},
        {"**", "x", true},
        {"a*c", "ac", true},
        {"a*c", "abbc", true},
        {"a*c", "abcd", false},
        {"*a", "ba", true},
        {"*a", "ab", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXcYb", false},
        // The first place a "*" could end is not always the right one.
        {"*aab", "aaab", true},
        {"a*ab", "aaab", true},
        {"*ab*ab", "abxabab", true},
        {"https://*", "https://host/path", true},
        {"https://*", "https:/host", false},
        {"*.example.com", "a.b.example.com", true},
        {"*.example.com", "example.com", false},
        // Nothing else is special, backslashes included.
        {"?", "a", false},
        {"a?c", "a?c", true},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
        {"\\*", "*", false},
        {"\\*", "\\anything", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::glob_match(c.pattern, c.text), c.matches)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
    }
}

TEST(UrlScope, AllowAndDenyEntries) {
    shell::Scope scope;
    scope.allow = {{{"url", "https://*"}},
                   {{"url", "mailto:*"}},
                   // Entries without a text "url" allow nothing.
                   {{"path", "*"}},
                   {{"url", nullptr}},
                   shell::ScopeValue("*"),
                   shell::ScopeValue::array({"url", "*"})};
    scope.deny = {{{"url", "https://blocked.example/*"}}, {{"url", 5}}};
    struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/", true},         {"mailto:a@b", true}, {"https://blocked.example/x", false},
        {"https://blocked.example.org/", true}, {"tel:123", false},   {"*", false},
    };
    for (const auto& c : cases) {
        auto result = shell::check_url_scope(scope, c.url);
        ASSERT_EQ(result.ok(), c.allowed) << "url: " << c.url;
        if (!c.allowed) {
            EXPECT_EQ(result.error().message, std::string("Not allowed to open url ") + c.url);
        }
    }
    EXPECT_FALSE(shell::check_url_scope(shell::Scope{}, "https://example.com/").ok())
        << "an empty scope allows nothing";
}
