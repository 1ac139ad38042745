/*
 * Checks the permission tables compiled into the program against lists written by hand here. The
 * generated records go through shell::make_permission_set, and the result is compared with the
 * expected grants, the catalog of known commands and the opener's URL patterns. Later tests pass
 * the same set to shell::authorize and shell::check_url_scope, so the decisions are tested as well
 * as the data. A change in what is granted therefore needs the matching change in these tables.
 */
#include "main/build_context.hpp"

#include "main/generated/permission_set.hpp"
#include "shell/permission_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The count is typed by hand next to the list, so a name dropped from or added to a row by
// accident disagrees with it.
struct FacilityGrants {
    const char* facility;
    std::size_t count;
    std::vector<const char*> commands;
};

// What the program grants, facility by facility, written out independently
// of the catalog so that a misspelt or missing command shows up here.
const std::vector<FacilityGrants>& expected_grants() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The counts add up to 8 + 3 + 4 + 5 + 22 + 2 + 8 + 1 + 12 + 4 + 28 = 97, the total the
    // tests below expect.
    static const std::vector<FacilityGrants> grants = {
        {"app",
         8,
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
          "supports_multiple_windows", "version"}},
        {"dialog", 3, {"message", "open", "save"}},
        {"event", 4, {"emit", "emit_to", "listen", "unlisten"}},
        {"image", 5, {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         22,
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"opener", 2, {"open_url", "reveal_item_in_dir"}},
        {"path",
         8,
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"resources", 1, {"close"}},
        {"tray",
         12,
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview", 4, {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", 28, {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                        "scale_factor",       "scene_identifier",   "theme",           "title"}},
    };
    return grants;
}

std::string wire_name(std::string_view facility, std::string_view command) {
    return "plugin:" + std::string(facility) + "|" + std::string(command);
}

// Undoes wire_name for the facility part. In "plugin:app|version" the colon is at 6 and the bar at
// 10, so it takes 10 - 7 = 3 characters from 7 on: "app".
std::string facility_of(std::string_view wire) {
    auto start = wire.find(':') + 1;
    return std::string(wire.substr(start, wire.find('|') - start));
}

// A std::set both drops duplicates and sorts, and std::includes below depends on the sorting.
std::set<std::string> expected_wire_names() {
    std::set<std::string> names;
    for (const auto& facility : expected_grants()) {
        for (const char* command : facility.commands)
            names.insert(wire_name(facility.facility, command));
    }
    return names;
}

// Copied into a std::set for the same order as expected_wire_names, whatever order the generated
// list has.
std::set<std::string> catalog() {
    const auto& commands = orvela::records::catalog_commands;
    return {commands.begin(), commands.end()};
}

shell::PermissionSet compiled_in_set() { return shell::make_permission_set(orvela::records::permissions); }

} // namespace

TEST(PermissionSet, GrantsExactlyTheDefaultCommands) {
    const shell::PermissionSet set = compiled_in_set();

    std::set<std::string> granted;
    for (const auto& [name, grants] : set.allowed)
        granted.insert(name);
    // The bare number is checked apart from the names, so the table and the generated set cannot
    // drift together without this line being changed too.
    EXPECT_EQ(granted.size(), 97u);
    EXPECT_EQ(granted, expected_wire_names());

    for (const auto& facility : expected_grants()) {
        // Checks the table row itself before its count is used to judge the compiled-in set.
        ASSERT_EQ(facility.commands.size(), facility.count) << "table row " << facility.facility;
        // Counts by the facility read out of each granted name, so a failure points at the
        // facility that gained or lost a command.
        auto in_facility = std::count_if(granted.begin(), granted.end(), [&](const std::string& name) {
            return facility_of(name) == facility.facility;
        });
        EXPECT_EQ(static_cast<std::size_t>(in_facility), facility.count) << "facility " << facility.facility;
    }

    EXPECT_TRUE(set.denied.empty());
    EXPECT_TRUE(set.command_scopes.empty());
}

TEST(PermissionSet, EveryGrantIsForTheLocalOriginInTheMainWindowOnly) {
    // The loop's hidden reference binds to a member of the temporary set, which keeps the whole
    // set alive until the loop ends.
    for (const auto& [name, grants] : compiled_in_set().allowed) {
        // Must be an ASSERT: front() on an empty vector is undefined, and a second grant would go
        // unread.
        ASSERT_EQ(grants.size(), 1u) << name;
        const shell::CommandGrant& grant = grants.front();
        EXPECT_EQ(grant.command, name);
        EXPECT_EQ(grant.origin, shell::OriginKind{}) << name << ": not the local origin";
        EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << name;
        EXPECT_TRUE(grant.webview_patterns.empty()) << name;
        EXPECT_FALSE(grant.scope.has_value()) << name;
    }
}

TEST(PermissionSet, CatalogHoldsTheCommandsThatAreNotGranted) {
    const std::set<std::string> known = catalog();
    const std::set<std::string> granted = expected_wire_names();
    // std::includes needs both ranges sorted the same way, which two std::set objects guarantee.
    EXPECT_TRUE(std::includes(known.begin(), known.end(), granted.begin(), granted.end()));

    // Commands in the catalog beyond the granted ones. "window" has 50 here and 28 granted, so its
    // catalog must hold 78; "dialog" has 0, so each command it lists is granted.
    struct {
        const char* facility;
        std::size_t not_granted;
    } counts[] = {
        {"app", 7},  {"dialog", 0},    {"event", 0}, {"image", 0},    {"menu", 0},    {"opener", 1},
        {"path", 0}, {"resources", 0}, {"tray", 0},  {"webview", 14}, {"window", 50},
    };
    std::set<std::string> facilities;
    for (const std::string& name : known)
        facilities.insert(facility_of(name));
    // The granted names already cover all eleven facilities, so with the inclusion above an equal
    // count leaves no room for a twelfth.
    EXPECT_EQ(facilities.size(), std::size(counts)) << "a facility the program does not know";
    for (const auto& c : counts) {
        auto refused = std::count_if(known.begin(), known.end(), [&](const std::string& name) {
            return facility_of(name) == c.facility && !granted.contains(name);
        });
        EXPECT_EQ(static_cast<std::size_t>(refused), c.not_granted) << "facility " << c.facility;
    }

    const shell::PermissionSet set = compiled_in_set();
    // Names picked out one by one, because the counts alone would not notice one refused command
    // trading places with a granted one.
    for (const char* name :
         {"plugin:app|app_hide", "plugin:app|app_show", "plugin:app|default_window_icon",
          "plugin:app|fetch_data_store_identifiers", "plugin:app|remove_data_store", "plugin:app|set_app_theme",
          "plugin:app|set_dock_visibility", "plugin:opener|open_path", "plugin:window|set_title", "plugin:window|close",
          "plugin:window|create", "plugin:window|set_size", "plugin:webview|create_webview"}) {
        EXPECT_TRUE(known.contains(name)) << name << " is missing from the catalog";
        EXPECT_FALSE(set.allowed.contains(name)) << name << " must not be granted";
    }
}

TEST(PermissionSet, OpenerScopeAllowsTheFourSchemes) {
    const shell::PermissionSet set = compiled_in_set();
    ASSERT_EQ(set.facility_scopes.size(), 1u);
    ASSERT_TRUE(set.facility_scopes.contains("opener"));
    const shell::Scope& scope = set.facility_scopes.at("opener");
    // Vectors compare element by element, so the order of the patterns counts as well as their
    // text.
    EXPECT_EQ(scope.allow,
              (std::vector<shell::ScopeValue>{
                  {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}}));
    EXPECT_TRUE(scope.deny.empty());
}

TEST(PermissionSet, ContextCarriesTheSet) {
    auto context = orvela::build_context();
    // Stops here on failure, since the lines below read value().
    ASSERT_TRUE(context.ok()) << to_string(context.error());
    const shell::PermissionSet& set = context.value().permissions;
    EXPECT_EQ(set.allowed.size(), 97u);
    EXPECT_TRUE(set.facility_scopes.contains("opener"));
}

// Only a page of the application's own origin in the window "main" may run a
// command, and only a granted one; the service page never may.
TEST(PermissionSet, DecidesEveryCatalogCommand) {
    const shell::PermissionSet set = compiled_in_set();
    const std::set<std::string> granted = expected_wire_names();

    // The flag is handed to the request as it stands, next to the URL, so each pair here must
    // agree.
    struct Origin {
        const char* page_url;
        bool local;
    } origins[] = {{"orvela://localhost/index.html", true}, {"https://orvela.tarvik.com/app", false}};
    // The web view is always labelled "main", so that a grant read against
    // the wrong label shows.
    const char* windows[] = {"main", "settings"};

    const std::set<std::string> known = catalog();
    std::vector<std::string> commands(known.begin(), known.end());
    // Expected to pass from both origins and in both windows, though no grant in the table names
    // it.
    commands.emplace_back(shell::response_channel_command);
    // In neither the catalog nor the grants, it must be refused with the same error as a known
    // command that is not granted.
    commands.emplace_back("plugin:window|no_such_command");

    for (const std::string& command : commands) {
        for (const Origin& origin : origins) {
            for (const char* window : windows) {
                shell::CommandRequest request{command, window, "main", origin.page_url, origin.local};
                // Each command is tried in 2 x 2 = 4 combinations. A granted one such as
                // "plugin:window|title" passes in just one of them, the local page in "main"; a
                // command that is not granted passes in none.
                bool expected = command == shell::response_channel_command ||
                                (granted.contains(command) && origin.local && std::string_view(window) == "main");
                auto result = shell::authorize(set, request);
                std::string context = command + " from " + origin.page_url + " in window " + window;
                // An ASSERT, so that error() below is not read from a result that succeeded.
                ASSERT_EQ(result.ok(), expected) << context;
                if (!expected) {
                    EXPECT_EQ(result.error().kind, shell::ErrorKind::denied) << context;
                    EXPECT_EQ(result.error().message, "Command " + command + " not allowed by ACL") << context;
                }
            }
        }
    }
}

TEST(PermissionSet, OpenerOpensOnlyTheFourSchemes) {
    const shell::PermissionSet set = compiled_in_set();
    // The scope is a reference into the set, so the set needs a name that outlives the loop.
    const shell::Scope& scope = set.facility_scopes.at("opener");
    struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"mailto:someone@example.com", true},
        {"tel:+49301234567", true},
        {"http://example.com", true},
        {"https://www.tarvik.com/download/setup.exe?x=1#y", true},
        {"https://", true},
        {"file:///etc/passwd", false},
        {"data:text/html,<b>x</b>", false},
        {"javascript:alert(1)", false},
        {"orvela://localhost/index.html", false},
        {"ftp://example.com", false},
        {"HTTPS://example.com", false},
        {"Mailto:someone@example.com", false},
        {" https://example.com", false},
        {"https:/example.com", false},
        {"https:example.com", false},
        {"xhttps://example.com", false},
        {"tel", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto result = shell::check_url_scope(scope, c.url);
        ASSERT_EQ(result.ok(), c.allowed) << "url: \"" << c.url << "\"";
        if (!c.allowed) {
            EXPECT_EQ(result.error().kind, shell::ErrorKind::denied);
            // The message repeats the URL unchanged, leading space and capitals included.
            EXPECT_EQ(result.error().message, std::string("Not allowed to open url ") + c.url);
        }
    }
}
