// Runs the build-time resolver on small catalogs, for the mistakes that must
// stop the build and for the outputs a mistake in resolving would change.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string output; // standard error and output
    std::string source; // the generated .cpp
};

class Resolver : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) / ("resolve_permissions_" + std::to_string(::getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    ToolRun run(const std::string& catalog, const std::string& capability) {
        std::ofstream(m_dir / "catalog.json") << catalog;
        std::ofstream(m_dir / "capability.json") << capability;
        fs::remove(m_dir / "out.cpp");
        std::string command = std::string("'") + RESOLVE_PERMISSIONS_TOOL + "'";
        for (const char* file : {"catalog.json", "capability.json", "out.hpp", "out.cpp"})
            command += " '" + (m_dir / file).string() + "'";
        command += " 2>&1";

        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, n);
        int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream source(m_dir / "out.cpp");
        result.source.assign(std::istreambuf_iterator<char>(source), {});
        return result;
    }

    fs::path m_dir;
};

constexpr const char* main_window = R"({"origin": "local", "windows": ["main"], "webviews": [], "permissions": )";

std::string capability(const std::string& permissions) { return main_window + permissions + "}"; }

} // namespace

TEST_F(Resolver, StopsOnMistakes) {
    const std::string facility = R"("core:t": {"commands": ["go", "stop"], "default": ["allow-go"]})";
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
         capability(R"(["a:default"])"), "default sets include each other: a:default -> a:default"},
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
        ToolRun result = run(c.catalog, c.capability);
        EXPECT_EQ(result.status, 1) << c.what << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos)
            << c.what << "\nexpected: " << c.message << "\nreceived: " << result.output;
        EXPECT_TRUE(result.source.empty()) << c.what << ": wrote output despite the error";
    }
}

TEST_F(Resolver, ResolvesSharedSetsDenialsAndScopes) {
    const std::string catalog = R"({
        "top": {"default": ["left:default", "right:default"]},
        "left": {"default": ["shared:default"]},
        "right": {"default": ["shared:default", "shared:deny-stop"]},
        "shared": {
            "commands": ["go", "stop"],
            "permissions": {
                "allow-both": {"allow": ["go", "stop"]},
                "links": {"scope": {"allow": [{"url": "a:*"}, {"n": [1, -2, 0.5, true, null]}],
                                    "deny": [{"url": "a:b"}]}}
            },
            "default": ["allow-go", "links"]
        }
    })";
    ToolRun result = run(catalog, capability(R"(["top:default", "shared:allow-both"])"));
    ASSERT_EQ(result.status, 0) << result.output;

    struct {
        const char* what;
        const char* generated;
    } cases[] = {
        {"each command granted once", "std::array<GrantRow, 2> allowed_rows{{\n"
                                      "    {\"plugin:shared|go\", window_patterns, webview_patterns},\n"
                                      "    {\"plugin:shared|stop\", window_patterns, webview_patterns},\n}};"},
        {"deny permissions fill the denied map",
         "std::array<GrantRow, 1> denied_rows{{\n"
         "    {\"plugin:shared|stop\", window_patterns, webview_patterns},\n}};"},
        {"scope entries reached twice count once, as the same values",
         "set.facility_scopes[\"shared\"] = shell::Scope{\n"
         "        .allow = {\n"
         "            shell::ScopeValue::object({{\"url\", \"a:*\"}}),\n"
         "            shell::ScopeValue::object({{\"n\", shell::ScopeValue::array({std::uint64_t{1}, "
         "std::int64_t{-2}, 0.5, true, nullptr})}}),\n"
         "        },\n"
         "        .deny = {\n"
         "            shell::ScopeValue::object({{\"url\", \"a:b\"}}),\n"
         "        },\n"},
        {"the catalog's commands", "std::array<std::string_view, 2> all_commands{\n"
                                   "    \"plugin:shared|go\",\n    \"plugin:shared|stop\",\n};"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(result.source.find(c.generated), std::string::npos) << c.what << "\nexpected:\n"
                                                                      << c.generated << "\ngenerated:\n"
                                                                      << result.source;
    }
    EXPECT_EQ(result.source.find("facility_scopes[\"top\"]"), std::string::npos);
}
