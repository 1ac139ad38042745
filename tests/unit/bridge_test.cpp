#include "main/build_context.hpp"

#include "shell/assets.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/core_commands.hpp"
#include "shell/bridge/dispatch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

using nlohmann::json;
using shell::bridge::BridgeRequest;

namespace {

struct Outcome {
    bool ok = false;
    json value;
};

// Runs one request through the real context's permission set and command
// table, as the engine would hand it over.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        auto built = orvela::build_context();
        ASSERT_TRUE(built.ok());
        context = std::move(built).value();
        shell::bridge::add_core_commands(table, context, events, [this](const std::set<std::string>& labels) {
            woken.insert(labels.begin(), labels.end());
        });
        table.add("test", "slow",
                  [this](shell::bridge::Invocation& call) { parked.emplace(std::move(call.responder)); });
        table.add("test", "silent", [](shell::bridge::Invocation&) {});
        context.permissions.allowed["plugin:test|slow"].push_back({"plugin:test|slow", {}, {"main"}, {}, {}});
        context.permissions.allowed["plugin:test|silent"].push_back({"plugin:test|silent", {}, {"main"}, {}, {}});
    }

    std::optional<Outcome> run(const BridgeRequest& request) {
        std::optional<Outcome> outcome;
        shell::bridge::dispatch(table, context.permissions, "orvela://localhost", request,
                                shell::bridge::Responder([&](bool ok, const std::string& text) {
                                    outcome = Outcome{ok, json::parse(text)};
                                }));
        return outcome;
    }

    static BridgeRequest local(const std::string& command, std::string body = "{}",
                               const std::string& window = "main") {
        return {"POST", "/" + command, std::string("orvela://localhost"), std::move(body), window, window};
    }

    shell::Context context;
    shell::bridge::CommandTable table;
    shell::bridge::EventHub events;
    std::set<std::string> woken;
    std::optional<shell::bridge::Responder> parked;
};

} // namespace

TEST_F(Bridge, RefusesWhatItCannotTrust) {
    struct {
        const char* why;
        BridgeRequest request;
        const char* error;
    } cases[] = {
        {"remote origin",
         {"POST", "/plugin:path|join", std::string("https://orvela.tarvik.com"), "{}", "main", "main"},
         "Command plugin:path|join not allowed by ACL"},
        {"another window", local("plugin:path|join", "{}", "other"), "Command plugin:path|join not allowed by ACL"},
        {"not granted", local("plugin:window|set_title", R"({"title":"x"})"),
         "Command plugin:window|set_title not allowed by ACL"},
        {"unknown command", local("plugin:nope|nothing"), "Command plugin:nope|nothing not allowed by ACL"},
        {"no origin",
         {"POST", "/plugin:path|join", std::nullopt, "{}", "main", "main"},
         "Command plugin:path|join not allowed by ACL"},
        {"opaque origin",
         {"POST", "/plugin:path|join", std::string("null"), "{}", "main", "main"},
         "Command plugin:path|join not allowed by ACL"},
        {"refused before its arguments are read",
         {"POST", "/plugin:path|join", std::string("https://orvela.tarvik.com"), "{bad", "main", "main"},
         "Command plugin:path|join not allowed by ACL"},
        {"GET",
         {"GET", "/plugin:path|join", std::string("orvela://localhost"), "", "main", "main"},
         "bridge requests must use POST"},
        {"no command", local(""), "malformed bridge request: no command"},
        {"bad escape", local("plugin%zz"), "malformed bridge request: no command"},
        {"args not JSON", local("plugin:path|join", "{paths"),
         "malformed arguments for plugin:path|join: expected a JSON object"},
        {"args not an object", local("plugin:path|join", "[1]"),
         "malformed arguments for plugin:path|join: expected a JSON object"},
        {"wrong arg type", local("plugin:path|join", R"({"paths":"a"})"),
         "invalid args for command plugin:path|join: invalid type for field `paths`"},
        {"missing arg", local("plugin:path|join"), "invalid args for command plugin:path|join: missing field `paths`"},
        {"granted without meaning here", local("plugin:tray|new"),
         "Command plugin:tray|new is not supported on this desktop"},
    };
    for (const auto& c : cases) {
        auto outcome = run(c.request);
        ASSERT_TRUE(outcome) << c.why << ": no answer";
        EXPECT_FALSE(outcome->ok) << c.why;
        EXPECT_EQ(outcome->value, json(c.error)) << c.why;
    }
}

TEST_F(Bridge, RemoteGrantsMatchTheOriginTheEngineReported) {
    // Longer than any small-string buffer: the origin must be read where the
    // request keeps it, not from a copy that is gone by the time it is matched.
    const std::string partner = "https://partner.service.example.com";
    context.permissions.allowed["plugin:test|silent"].push_back(
        {"plugin:test|silent", {shell::OriginKind::Kind::remote, partner}, {"main"}, {}, {}});

    auto allowed = run({"POST", "/plugin:test|silent", partner, "{}", "main", "main"});
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->value, json("the command gave no answer")) << "it ran";

    auto other =
        run({"POST", "/plugin:test|silent", std::string("https://partner.service.example.org"), "{}", "main", "main"});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->value, json("Command plugin:test|silent not allowed by ACL"));
}

TEST_F(Bridge, AnswersLocalPagesInMain) {
    struct {
        const char* command;
        const char* body;
        json expected;
    } cases[] = {
        {"plugin:app|name", "{}", "TarvikOrvela2.0"},
        {"plugin:app|version", "", "2.0.0"},
        {"plugin:app|identifier", "{}", "com.tarvik.orvela2"},
        {"plugin:app|supports_multiple_windows", "{}", true},
        {"plugin%3Apath%7Cjoin", R"({"paths":["a","b/../c","d/"]})", "a/c/d"},
        {"plugin:path|join", R"({"paths":["/x","y"]})", "/x/y"},
        {"plugin:path|normalize", R"({"path":"/a/./b/../c/"})", "/a/c"},
        {"plugin:path|normalize", R"({"path":""})", "."},
        {"plugin:path|basename", R"({"path":"/a/b.txt"})", "b.txt"},
        {"plugin:path|basename", R"({"path":"/a/b.txt","ext":".txt"})", "b"},
        {"plugin:path|basename", R"({"path":"/a/dir/"})", "dir"},
        {"plugin:path|dirname", R"({"path":"/a/b/"})", "/a"},
        {"plugin:path|dirname", R"({"path":"b"})", "."},
        {"plugin:path|extname", R"({"path":"a.tar.gz"})", "gz"},
        {"plugin:path|extname", R"({"path":"Makefile"})", ""},
        {"plugin:path|is_absolute", R"({"path":"/a"})", true},
        {"plugin:path|is_absolute", R"({"path":"a"})", false},
    };
    for (const auto& c : cases) {
        auto outcome = run(local(c.command, c.body));
        ASSERT_TRUE(outcome) << c.command;
        EXPECT_TRUE(outcome->ok) << c.command << " " << c.body << ": " << outcome->value;
        EXPECT_EQ(outcome->value, c.expected) << c.command << " " << c.body;
    }
}

TEST_F(Bridge, EveryRequestGetsExactlyOneAnswer) {
    // A command that drops its responder still answers.
    auto silent = run(local("plugin:test|silent"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->value, json("the command gave no answer"));

    // A command that answers later answers once, then never again.
    int answers = 0;
    shell::bridge::dispatch(table, context.permissions, "orvela://localhost", local("plugin:test|slow"),
                            shell::bridge::Responder([&](bool, const std::string&) { ++answers; }));
    ASSERT_TRUE(parked);
    EXPECT_EQ(answers, 0);
    parked->resolve(1);
    parked->reject("late");
    parked.reset();
    EXPECT_EQ(answers, 1);
}

TEST_F(Bridge, EventsReachListenersThroughTheResponseChannel) {
    auto listen = run(local("plugin:event|listen", R"({"event":"saved","handler":7})"));
    ASSERT_TRUE(listen && listen->ok);
    auto targeted = run(local("plugin:event|listen", R"({"event":"saved","handler":8,"target":"elsewhere"})"));
    ASSERT_TRUE(targeted && targeted->ok);

    auto emit = run(local("plugin:event|emit_to", R"({"event":"saved","target":"main","payload":{"n":1}})"));
    ASSERT_TRUE(emit && emit->ok);
    EXPECT_EQ(woken, std::set<std::string>{"main"});

    auto taken = run(local("plugin:__bridge|fetch_response"));
    ASSERT_TRUE(taken && taken->ok);
    ASSERT_EQ(taken->value.size(), 1u) << taken->value;
    EXPECT_EQ(taken->value[0]["callback"], 7);
    EXPECT_EQ(taken->value[0]["payload"]["payload"], (json{{"n", 1}}));
    EXPECT_EQ(run(local("plugin:__bridge|fetch_response"))->value, json::array()) << "messages are taken once";

    // The channel is outside the permission set, but a page only ever sees
    // its own web view's queue.
    auto remote = run(
        {"POST", "/plugin:__bridge|fetch_response", std::string("https://orvela.tarvik.com"), "{}", "main", "main"});
    ASSERT_TRUE(remote && remote->ok);

    auto bad = run(local("plugin:event|emit", R"({"event":"no spaces"})"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->value, json("invalid args for command plugin:event|emit: invalid event name `no spaces`"));
}

TEST(Assets, ServesTheLocalPageAsWritten) {
    auto context = orvela::build_context();
    ASSERT_TRUE(context.ok());
    const auto& assets = context.value().assets;

    std::ifstream file(DIST_INDEX_HTML, std::ios::binary);
    ASSERT_TRUE(file) << DIST_INDEX_HTML;
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    for (const char* path : {"/", "", "/index.html"}) {
        const shell::Asset* asset = shell::find_asset(assets, path);
        ASSERT_NE(asset, nullptr) << path;
        auto bytes = shell::decompress(*asset);
        ASSERT_TRUE(bytes.ok()) << to_string(bytes.error());
        EXPECT_EQ(bytes.value(), written) << path;
        EXPECT_EQ(shell::media_type(asset->path), "text/html; charset=utf-8");
    }
    for (const char* path : {"/index.htm", "/other", "/index.html/", "index.html"})
        EXPECT_EQ(shell::find_asset(assets, path), nullptr) << path;
}

TEST(Assets, CorruptStreamIsAnError) {
    static const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37};
    auto bytes = shell::decompress(shell::Asset{"/x.html", garbage});
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().kind, shell::ErrorKind::asset);
}
