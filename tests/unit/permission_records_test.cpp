/*
 * Runs shell::make_permission_set over small constexpr tables of allowed grants, denied grants and
 * URL scopes. Both tests build the same set from the same three tables: the first reads the grants
 * filed under each command, the second the URL patterns filed under each facility.
 */
#include "shell/permission_records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 1> main_window{"main"};
constexpr std::array<std::string_view, 2> other_windows{"settings", "about-*"};
constexpr std::array<std::string_view, 1> main_webview{"main"};
constexpr std::array<std::string_view, 0> none{};

// The two "plugin:window|title" records are separated by one for another command, so grouping them
// must not rely on equal names being neighbours.
constexpr std::array<shell::GrantRecord, 3> allowed{{
    {"plugin:window|title", shell::OriginKind::Kind::local, main_window, none},
    {"plugin:dialog|open", shell::OriginKind::Kind::local, none, main_webview},
    {"plugin:window|title", shell::OriginKind::Kind::local, other_windows, none},
}};
constexpr std::array<shell::GrantRecord, 1> denied{{
    {"plugin:window|close", shell::OriginKind::Kind::local, main_window, none},
}};

constexpr std::array<std::string_view, 2> opener_allow{"mailto:*", "https://*"};
constexpr std::array<std::string_view, 1> opener_deny{"https://internal.example/*"};
constexpr std::array<std::string_view, 1> opener_more{"tel:*"};
// Both records name "opener", so they must merge under one key: allow gets 2 + 1 = 3 entries, deny
// 1 + 0 = 1.
constexpr std::array<shell::ScopeRecord, 2> scopes{{
    {"opener", opener_allow, opener_deny},
    {"opener", opener_more, none},
}};

} // namespace

TEST(PermissionRecords, GrantsForOneCommandAddUpInOrder) {
    const shell::PermissionSet set = shell::make_permission_set({allowed, denied, scopes});

    // Three records but two different commands, hence two keys.
    ASSERT_EQ(set.allowed.size(), 2u);
    const auto& title = set.allowed.at("plugin:window|title");
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_EQ(title[1].window_patterns, (std::vector<std::string>{"settings", "about-*"}));
    for (const shell::CommandGrant& grant : title) {
        EXPECT_EQ(grant.command, "plugin:window|title");
        // A default-constructed OriginKind stands for the local origin, so it must equal what
        // Kind::local in the records turns into.
        EXPECT_EQ(grant.origin, shell::OriginKind{});
        EXPECT_TRUE(grant.webview_patterns.empty());
        EXPECT_FALSE(grant.scope.has_value());
    }
    const auto& open = set.allowed.at("plugin:dialog|open");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open[0].window_patterns.empty());
    EXPECT_EQ(open[0].webview_patterns, std::vector<std::string>{"main"});

    ASSERT_EQ(set.denied.size(), 1u);
    EXPECT_EQ(set.denied.at("plugin:window|close").size(), 1u);
    // The scope records name a facility, not a command, so they must leave this map empty.
    EXPECT_TRUE(set.command_scopes.empty());
}

TEST(PermissionRecords, UrlPatternsBecomeScopeEntriesTheCheckReads) {
    const shell::PermissionSet set = shell::make_permission_set({allowed, denied, scopes});

    ASSERT_EQ(set.facility_scopes.size(), 1u);
    const shell::Scope& scope = set.facility_scopes.at("opener");
    EXPECT_EQ(scope.allow,
              (std::vector<shell::ScopeValue>{{{"url", "mailto:*"}}, {{"url", "https://*"}}, {{"url", "tel:*"}}}));
    EXPECT_EQ(scope.deny, (std::vector<shell::ScopeValue>{{{"url", "https://internal.example/*"}}}));
}
