// The build-time resolver on small catalogs: the mistakes that must stop the
// build, and what the capability's permissions resolve to.
#include "permission_catalog.hpp"
#include "permission_resolution.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tools::permissions;

// The file names passed here are labels for error messages; the JSON itself comes from the
// strings. C++ leaves open which of the two arguments is loaded first, so a case should hold a
// mistake in one of them, not both.
Resolution resolved(const std::string& catalog, const std::string& capability) {
    return resolve(load_catalog(catalog, "catalog.json"), load_capability(capability, "capability.json"));
}

// Turns a Failure into its text so that the cases can sit in a table. Another type of exception is
// not caught and fails the test by itself.
std::string failure(const std::string& catalog, const std::string& capability) {
    try {
        resolved(catalog, capability);
    } catch (const Failure& error) {
        return error.what();
    }
    // Matches none of the expected messages, so a mistake that slips through shows up as a
    // mismatch.
    return "(resolved without a failure)";
}

// Deliberately unfinished JSON: it stops after the "permissions" key, and capability() appends the
// list and the closing brace.
constexpr const char* main_window = R"({"origin": "local", "windows": ["main"], "webviews": [], "permissions": )";

std::string capability(const std::string& permissions) { return main_window + permissions + "}"; }

// Puts one scope entry into the "links" permission of an otherwise valid catalog. The default set
// is empty, so nothing leads to "links" and a bad entry must be found without being used.
std::string with_scope(const std::string& entry) {
    return R"({"t": {"commands": ["go"], "permissions": {"links": {"scope": {"allow": [)" + entry +
           R"(]}}}, "default": []}})";
}

} // namespace

TEST(ResolvePermissions, StopsOnMistakes) {
    // A valid entry for the cases whose mistake is in the capability, so the catalog cannot be
    // what fails.
    const std::string facility = R"("core:t": {"commands": ["go", "stop"], "default": ["allow-go"]})";
    // Many cases ask for no permissions at all, so a broken catalog entry must stop the build even
    // when nobody refers to it. The facility key is what follows "core:", which is why "core:t"
    // and "t" collide. A cycle is reported from the set where it was entered: the capability asks
    // for b:default, so the chain starts and ends with b.
    struct {
        const char* what;
        std::string catalog;
        std::string capability;
        const char* message;
    } cases[] = {
        {"unknown permission in the capability", "{" + facility + "}", capability(R"(["core:t:allow-fly"])"),
         R"(capability.json: unknown permission "core:t:allow-fly")"},
        {"unknown catalog entry", "{" + facility + "}", capability(R"(["core:u:default"])"),
         R"(capability.json: unknown permission "core:u:default")"},
        {"name without an entry", "{" + facility + "}", capability(R"(["default"])"),
         R"(capability.json: unknown permission "default")"},
        {"unknown permission in a default set",
         R"({"core:t": {"commands": ["go"], "default": ["allow-go", "allow-fly"]}})",
         capability(R"(["core:t:default"])"),
         R"(catalog.json: default set of "core:t": unknown permission "core:t:allow-fly")"},
        {"default sets include each other",
         R"({"a": {"default": ["b:default"]}, "b": {"default": ["c:default"]}, "c": {"default": ["a:default"]}})",
         capability(R"(["b:default"])"),
         "catalog.json: default sets include each other: b:default -> c:default -> a:default -> b:default"},
        {"default set includes itself", R"({"a": {"commands": ["go"], "default": ["allow-go", "default"]}})",
         capability(R"(["a:default"])"), "catalog.json: default sets include each other: a:default -> a:default"},
        {"command listed twice", R"({"t": {"commands": ["go", "go"], "default": []}})", capability("[]"),
         R"(command "go" is listed twice)"},
        {"command name with a separator", R"({"t": {"commands": ["go|x"], "default": []}})", capability("[]"),
         R"("go|x" is not a command name)"},
        {"facility key with a separator", R"({"core:t|x": {"commands": ["go"], "default": []}})", capability("[]"),
         R"("t|x" is not a facility key)"},
        {"two entries for one facility",
         R"({"core:t": {"commands": ["go"], "default": []}, "t": {"commands": ["stop"], "default": []}})",
         capability("[]"), R"(catalog.json: "t": facility "t" already has commands in "core:t")"},
        {"extra permission for an unknown command",
         R"({"t": {"commands": ["go"], "permissions": {"allow-run": {"allow": ["run"]}}, "default": []}})",
         capability("[]"), R"(catalog.json: "t" "allow-run": unknown command "run")"},
        {"extra permission clashing with a command's own",
         R"({"t": {"commands": ["go"], "permissions": {"allow-go": {"allow": ["go"]}}, "default": []}})",
         capability("[]"), R"(permission "allow-go" is defined twice)"},
        {"scope entry without a URL", with_scope(R"({"n": 1})"), capability("[]"),
         R"(catalog.json: "t" "links": scope entry {"n":1} is not {"url": PATTERN})"},
        {"scope entry with a URL that is not text", with_scope(R"({"url": 1})"), capability("[]"),
         R"(scope entry {"url":1} is not)"},
        {"scope entry with more than a URL", with_scope(R"({"url": "a:*", "n": 1})"), capability("[]"),
         R"(scope entry {"url":"a:*","n":1} is not)"},
        {"scope entry that is bare text", with_scope(R"("a:*")"), capability("[]"), R"(scope entry "a:*" is not)"},
        {"entry without a default set", R"({"t": {"commands": ["go"]}})", capability("[]"),
         R"("t": "default" is missing)"},
        {"unknown member", R"({"t": {"commands": ["go"], "default": [], "defaults": []}})", capability("[]"),
         R"(unknown member "defaults")"},
        {"remote origin", "{" + facility + "}",
         R"({"origin": "remote", "windows": ["main"], "webviews": [], "permissions": []})",
         R"(capability.json: "origin" must be "local")"},
        {"no window and no web view", "{" + facility + "}",
         R"({"origin": "local", "windows": [], "webviews": [], "permissions": ["core:t:default"]})",
         "capability.json: it names no window and no web view"},
        {"malformed JSON", R"({"t": )", capability("[]"), "catalog.json: [json.exception.parse_error"},
    };
    for (const auto& c : cases) {
        std::string message = failure(c.catalog, c.capability);
        // Looks for a part of the message, since some cases leave out the file name and the JSON
        // library adds its own details after "parse_error".
        EXPECT_NE(message.find(c.message), std::string::npos)
            << c.what << "\nexpected: " << c.message << "\nreceived: " << message;
    }
}

TEST(ResolvePermissions, ResolvesSharedSetsDenialsAndScopes) {
    // "shared:default" is reached through both "left" and "right", which is sharing and not a
    // cycle, so it must resolve. "allow-run-fast" belongs to the command "run_fast": the
    // permission name has hyphens where the command has underscores.
    const std::string catalog = R"({
        "top": {"default": ["left:default", "right:default"]},
        "left": {"default": ["shared:default"]},
        "right": {"default": ["shared:default", "shared:deny-stop", "core:other:allow-run-fast"]},
        "core:other": {"commands": ["run_fast"], "default": []},
        "shared": {
            "commands": ["go", "stop"],
            "permissions": {
                "allow-both": {"allow": ["go", "stop"]},
                "links": {"scope": {"allow": [{"url": "a:*"}, {"url": "b:*"}], "deny": [{"url": "a:b"}]}},
                "more-links": {"scope": {"allow": [{"url": "b:*"}, {"url": "c:*"}]}}
            },
            "default": ["allow-go", "links"]
        }
    })";
    const Resolution resolution =
        resolved(catalog, capability(R"(["top:default", "shared:allow-both", "shared:more-links"])"));

    EXPECT_EQ(resolution.allowed,
              (std::set<std::string>{"plugin:other|run_fast", "plugin:shared|go", "plugin:shared|stop"}))
        << "each command once, named by its facility key";
    // "stop" is in both sets: the resolver records the denial beside the grant and does not take
    // the command out of the allowed ones.
    EXPECT_EQ(resolution.denied, std::set<std::string>{"plugin:shared|stop"});
    // "links" gives a:* and b:*, then "more-links" gives b:* again and c:*, leaving a:*, b:*, c:*.
    // "core:other" has no scope and so gets no key.
    EXPECT_EQ(resolution.facility_scopes,
              (std::map<std::string, UrlScope>{{"shared", UrlScope{{"a:*", "b:*", "c:*"}, {"a:b"}}}}))
        << "scope entries reached twice count once, in the order first reached; sets without one add none";
}

TEST(ResolvePermissions, ListsEveryCatalogCommandGrantedOrNot) {
    const Catalog catalog = load_catalog(R"({"core:window": {"commands": ["title", "close"], "default": []},
                                            "dialog": {"commands": ["open"], "default": []}})",
                                         "catalog.json");
    // The order is that of the catalog text, not the alphabet: "window" comes before "dialog" and
    // "title" before "close".
    EXPECT_EQ(catalog_commands(catalog),
              (std::vector<std::string>{"plugin:window|title", "plugin:window|close", "plugin:dialog|open"}));
    // Only the permission asked for is resolved, although all three commands are in the catalog.
    EXPECT_EQ(resolve(catalog, load_capability(capability(R"(["dialog:allow-open"])"), "capability.json")).allowed,
              std::set<std::string>{"plugin:dialog|open"});
}

// The tool turns a mistake into a failed build step that names the file and
// leaves no output behind.
TEST(ResolvePermissions, ToolStopsTheBuildOnAMistake) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that share the temporary folder out of each other's files.
    const fs::path dir = fs::path(testing::TempDir()) / ("resolve_permissions_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the tool reads it.
    std::ofstream(dir / "catalog.json") << R"({"a": {"commands": ["go"], "default": ["allow-go", "default"]}})";
    std::ofstream(dir / "capability.json") << capability(R"(["a:default"])");
    // The quotes keep a path with spaces together as one word for the shell that popen starts.
    std::string command = std::string("'") + RESOLVE_PERMISSIONS_TOOL + "'";
    // The tool takes its arguments by position: catalog, capability, output. The "out" folder is
    // not created here.
    for (const char* file : {"catalog.json", "capability.json", "out/permission_set.hpp"})
        command += " '" + (dir / file).string() + "'";
    // popen captures standard output alone, so standard error is joined to it to catch the
    // message.
    command += " 2>&1";

    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    // Reads until fread returns 0, so the tool can finish writing before the pipe is closed.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // This is a wait status, not an exit code, so it has to be taken apart with the macros below.
    int status = ::pclose(pipe);

    // Exactly 1 is asked for: a shell that cannot find the tool exits with 127, which must not
    // pass for a reported mistake.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(output.find("resolve_permissions: " + (dir / "catalog.json").string() +
                          ": default sets include each other: a:default -> a:default"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(dir / "out/permission_set.hpp"));
    fs::remove_all(dir);
}
