/*
 * Drives bridge requests through the permission set of the real context and a command table, and
 * tests the rules on which pages may load the app's schemes or open windows. A test builds a Sent,
 * run or serve turns it into a BridgeRequest with a body reader and a responder, and the answer
 * comes back as an Outcome to compare. The fixture adds two commands of its own, one that parks
 * its responder and one that drops it, so late and absent answers can be tested. The AppOrigin
 * tests need no fixture and call their functions directly.
 */
#include "main/build_context.hpp"

#include "shell/app_origin.hpp"
#include "shell/bridge/args.hpp"
#include "shell/bridge/core_commands.hpp"
#include "shell/bridge/dispatch.hpp"

#include <gtest/gtest.h>

#include <optional>

using nlohmann::json;

namespace {

// A request as a page sends it: what the engine says about it, and its body.
struct Sent {
    std::string method;
    std::string path;
    // Empty when the engine reports no origin; the text null is a different case, an opaque
    // origin, and both are refused.
    std::optional<std::string> origin;
    std::string body;
    std::string window_label;
    std::string webview_label;
    std::string top_level_url;
    // The length the request states, kept apart from body.size() so a test can state a length that
    // the body does not have.
    std::optional<std::uint64_t> content_length;
};

// One parsed answer: value holds the command's result when ok is true and the error text as a JSON
// string otherwise.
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
        // The callback gets the labels of views that have messages waiting; woken gathers them
        // over the whole test and is not cleared between emits.
        shell::bridge::add_core_commands(table, context, events, [this](const std::set<std::string>& labels) {
            woken.insert(labels.begin(), labels.end());
        });
        // Moving the responder into parked lets it outlive the call, so the test can answer after
        // serve has returned.
        table.add("test", "slow",
                  [this](shell::bridge::Invocation& call) { parked.emplace(std::move(call.responder)); });
        // Leaves the responder unused, so it is dropped without an answer from the command itself.
        table.add("test", "silent", [](shell::bridge::Invocation&) {});
        // Both test commands need a grant as well as a table entry, or the ACL refuses them. These
        // grants cover app pages in the window main.
        context.permissions.allowed["plugin:test|slow"].push_back({"plugin:test|slow", {}, {"main"}, {}, {}});
        context.permissions.allowed["plugin:test|silent"].push_back({"plugin:test|silent", {}, {"main"}, {}, {}});
    }

    // Returns the answer given before serve returns, or nothing if there was none. The responder
    // writes to a local of this function, so a command that answers later must go through serve
    // with a callback whose data lives long enough.
    std::optional<Outcome> run(const Sent& sent) {
        std::optional<Outcome> outcome;
        serve(sent, shell::bridge::Responder([&](bool ok, const std::string& text) {
                  outcome = Outcome{ok, json::parse(text)};
              }));
        return outcome;
    }

    // Serves `sent` as the program does, the body read through the engine's
    // stream with its limit.
    void serve(const Sent& sent, shell::bridge::Responder responder) {
        shell::bridge::BridgeRequest request{sent.method,        sent.path,          sent.origin,
                                             sent.window_label,  sent.webview_label, sent.top_level_url,
                                             sent.content_length};
        // A body of exactly limit bytes is returned, one byte more gives nothing. The reader
        // refers to sent, which must therefore live until serve is done.
        auto read_body = [&sent](std::size_t limit) -> std::optional<std::string> {
            if (sent.body.size() > limit) return std::nullopt;
            return sent.body;
        };
        shell::bridge::serve(table, context.permissions, "orvela://localhost", std::move(request), read_body,
                             std::move(responder));
    }

    // A request from the app's own page; window serves as both the window and the webview label.
    // The command goes into the path as given, so a test can pass a percent-encoded or broken one.
    static Sent local(const std::string& command, std::string body = "{}", const std::string& window = "main") {
        return {"POST", "/" + command, std::string(app), std::move(body), window, window, app_page, std::nullopt};
    }

    // A request from a document of `origin` in a view showing `top`.
    static Sent from(std::optional<std::string> origin, const char* top, const std::string& command,
                     std::string body = "{}") {
        return {"POST", "/" + command, std::move(origin), std::move(body), "main", "main", top, std::nullopt};
    }

    static constexpr const char* app = "orvela://localhost";
    static constexpr const char* app_page = "orvela://localhost/index.html";
    static constexpr const char* service = "https://orvela.tarvik.com";
    static constexpr const char* service_page = "https://orvela.tarvik.com/account?x=1";

    shell::Context context;
    shell::bridge::CommandTable table;
    shell::bridge::EventHub events;
    std::set<std::string> woken;
    std::optional<shell::bridge::Responder> parked;
};

} // namespace

TEST_F(Bridge, RefusesWhatItCannotTrust) {
    // The error text shows which check spoke first. An unknown command gets the same ACL message
    // as one that is not granted, and a broken body is reported only once the grant holds: {bad
    // from the service page gives the ACL error, {paths from the app page the argument error.
    // plugin:tray|new is granted, so it gets past the ACL and fails only for want of support.
    struct {
        const char* why;
        Sent request;
        const char* error;
    } cases[] = {
        {"remote origin", from(service, service_page, "plugin:path|join"),
         "Command plugin:path|join not allowed by ACL"},
        {"another window", local("plugin:path|join", "{}", "other"), "Command plugin:path|join not allowed by ACL"},
        {"not granted", local("plugin:window|set_title", R"({"title":"x"})"),
         "Command plugin:window|set_title not allowed by ACL"},
        {"unknown command", local("plugin:nope|nothing"), "Command plugin:nope|nothing not allowed by ACL"},
        {"no origin", from(std::nullopt, app_page, "plugin:path|join"), "Command plugin:path|join not allowed by ACL"},
        {"opaque origin", from("null", app_page, "plugin:path|join"), "Command plugin:path|join not allowed by ACL"},
        {"refused before its arguments are read", from(service, service_page, "plugin:path|join", "{bad"),
         "Command plugin:path|join not allowed by ACL"},
        {"GET",
         {"GET", "/plugin:path|join", std::string(app), "", "main", "main", app_page, std::nullopt},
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

// A grant for the app needs both the requesting document and the page shown in the view to be of
// the app's origin, and the request is refused when either is not. The channel command differs in
// its windows: popup-1 may use it, while plugin:path|join is limited to main.
TEST_F(Bridge, GrantsTheAppOnlyInAViewShowingTheApp) {
    const std::string acl_join = "Command plugin:path|join not allowed by ACL";
    const std::string acl_channel = "Command plugin:__bridge|fetch_response not allowed by ACL";
    const std::string too_large = shell::bridge::body_too_large_message();
    const std::size_t cap = std::size_t{1} << 20; // 1 MiB: the product's cap, not the code's constant
    struct {
        const char* why;
        std::optional<std::string> origin;
        std::string top;
        std::string window;
        std::string command;
        // The body is 15 bytes in every row, so this number alone tests the cap. With a cap of
        // 1048576, a stated 1048577 is refused, while 536870912 from the service page still gets
        // the ACL error, which shows that permission is judged before length.
        std::optional<std::uint64_t> length;
        bool ok;
        json answer;
    } cases[] = {
        {"app page", app, app_page, "main", "plugin:path|join", std::nullopt, true, "a"},
        {"app page with a fragment", app, "orvela://localhost/probe.html#[1]", "main", "plugin:path|join", 15, true,
         "a"},
        {"app frame in a service page", app, service_page, "main", "plugin:path|join", std::nullopt, false, acl_join},
        {"app frame in a blank page", app, "about:blank", "main", "plugin:path|join", std::nullopt, false, acl_join},
        {"view showing nothing", app, "", "main", "plugin:path|join", std::nullopt, false, acl_join},
        {"service frame in an app page", service, app_page, "main", "plugin:path|join", std::nullopt, false, acl_join},
        {"service page", service, service_page, "main", "plugin:path|join", std::nullopt, false, acl_join},
        {"look-alike host", app, "orvela://localhost.example/", "main", "plugin:path|join", std::nullopt, false,
         acl_join},
        {"app host on a port", app, "orvela://localhost:8080/", "main", "plugin:path|join", std::nullopt, false,
         acl_join},
        {"app host on another scheme", app, "https://localhost/", "main", "plugin:path|join", std::nullopt, false,
         acl_join},
        {"another window", app, app_page, "other", "plugin:path|join", std::nullopt, false, acl_join},
        {"not granted", app, app_page, "main", "plugin:window|set_title", std::nullopt, false,
         "Command plugin:window|set_title not allowed by ACL"},
        {"channel: app page", app, app_page, "main", "plugin:__bridge|fetch_response", std::nullopt, true,
         json::array()},
        {"channel: app page in another window", app, app_page, "popup-1", "plugin:__bridge|fetch_response",
         std::nullopt, true, json::array()},
        {"channel: service page", service, service_page, "main", "plugin:__bridge|fetch_response", std::nullopt, false,
         acl_channel},
        {"channel: app frame in a service page", app, service_page, "main", "plugin:__bridge|fetch_response",
         std::nullopt, false, acl_channel},
        {"channel: opaque origin", "null", app_page, "main", "plugin:__bridge|fetch_response", std::nullopt, false,
         acl_channel},
        {"channel: no origin", std::nullopt, app_page, "main", "plugin:__bridge|fetch_response", std::nullopt, false,
         acl_channel},
        {"stated length at the cap", app, app_page, "main", "plugin:path|join", cap, true, "a"},
        {"stated length over the cap", app, app_page, "main", "plugin:path|join", cap + 1, false, too_large},
        {"refused before its length counts", service, service_page, "main", "plugin:path|join",
         std::uint64_t{512} << 20, false, acl_join},
    };
    for (const auto& c : cases) {
        Sent request{"POST", "/" + c.command, c.origin, R"({"paths":["a"]})", c.window, c.window, c.top, c.length};
        auto outcome = run(request);
        ASSERT_TRUE(outcome) << c.why << ": no answer";
        EXPECT_EQ(outcome->ok, c.ok) << c.why << ": " << outcome->value;
        EXPECT_EQ(outcome->value, c.answer) << c.why;
    }
}

TEST_F(Bridge, CapsTheBodyOfAGrantedRequest) {
    // {"paths":["aaa..."]} of exactly `size` bytes.
    auto body_of = [](std::size_t size) {
        // head is 11 bytes and tail 3, so the name is size - 14 letters long. A size below 14
        // would wrap the unsigned subtraction.
        const std::string head = R"({"paths":[")", tail = R"("]})";
        return head + std::string(size - head.size() - tail.size(), 'a') + tail;
    };
    const std::size_t cap = std::size_t{1} << 20; // 1 MiB: the product's cap, not the code's constant

    auto at_cap = run(local("plugin:path|join", body_of(cap)));
    ASSERT_TRUE(at_cap);
    EXPECT_TRUE(at_cap->ok);
    // Joining one plain name gives it back unchanged: 1048576 - 14 = 1048562 letters, so the whole
    // body was read.
    EXPECT_EQ(at_cap->value.get<std::string>().size(), cap - 14);

    // No stated length: the body read so far decides.
    auto over = run(local("plugin:path|join", body_of(cap + 1)));
    ASSERT_TRUE(over);
    EXPECT_FALSE(over->ok);
    EXPECT_EQ(over->value, json(shell::bridge::body_too_large_message()));
}

// The page scheme and the one for bridge calls may be loaded only when the top-level page is of
// the app's exact origin. Other targets pass from each page tried here, an empty one included.
TEST(AppOrigin, OnlyTheAppLoadsTheAppsSchemes) {
    const shell::BridgeNames names{"orvela", "orvela-ipc", "__ORVELA_BRIDGE__"};
    struct {
        const char* top;
        // Spellings that URL parsers take as the same scheme must be refused too: upper case,
        // leading spaces and a tab inside the name. The scheme is compared as a whole, so orvelaa
        // counts as another one and passes.
        const char* target;
        bool allowed;
    } cases[] = {
        // The program's own first load: the pending address is the target.
        {"orvela://localhost/", "orvela://localhost/", true},
        {"orvela://localhost/index.html", "orvela://localhost/probe.html#x", true},
        {"orvela://localhost/", "orvela-ipc://localhost/plugin%3Apath%7Cjoin", true},
        {"orvela://localhost/", "https://orvela.tarvik.com/", true},
        {"https://orvela.tarvik.com/", "orvela://localhost/", false},
        {"https://orvela.tarvik.com/", "ORVELA://localhost/", false},
        {"https://orvela.tarvik.com/", "  orvela://localhost/", false},
        {"https://orvela.tarvik.com/", "or\tvela://localhost/", false},
        {"https://orvela.tarvik.com/", "orvela:", false},
        {"https://orvela.tarvik.com/", "orvela://[not a host/", false},
        {"https://orvela.tarvik.com/", "orvela-ipc://localhost/x", false},
        {"about:blank", "orvela://localhost/", false},
        {"", "orvela://localhost/", false},
        {"orvela://localhost.example/", "orvela://localhost/", false},
        {"orvela://localhost:1/", "orvela://localhost/", false},
        // The service's own flows may go anywhere else.
        {"https://orvela.tarvik.com/", "https://pay.example.com/checkout", true},
        {"https://pay.example.com/", "https://orvela.tarvik.com/done", true},
        {"https://orvela.tarvik.com/", "about:blank", true},
        {"https://orvela.tarvik.com/", "orvelaa://localhost/", true},
        {"", "https://orvela.tarvik.com/", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::may_load(names, c.top, c.target), c.allowed) << "top: " << c.top << " target: " << c.target;
}

// Two conditions must hold: the windows already open are fewer than the limit, and the opener may
// load the target itself. So limit - 1 passes and limit fails, limit + 3 fails even for an app
// page opening the app, and a service page opening the app fails with no window open.
TEST(AppOrigin, PagesOpenWindowsWithinTheLimitAndOnlyWhereTheyCouldGoThemselves) {
    const shell::BridgeNames names{"orvela", "orvela-ipc", "__ORVELA_BRIDGE__"};
    const std::size_t limit = shell::max_open_popups;
    struct {
        std::size_t open;
        const char* opener;
        const char* target;
        bool allowed;
    } cases[] = {
        {0, "https://orvela.tarvik.com/", "https://pay.example.com/checkout", true},
        {0, "https://orvela.tarvik.com/", "about:blank", true},
        {limit - 1, "https://orvela.tarvik.com/", "https://pay.example.com/", true},
        {limit, "https://orvela.tarvik.com/", "https://pay.example.com/", false},
        {limit + 3, "orvela://localhost/", "orvela://localhost/", false},
        {0, "https://orvela.tarvik.com/", "orvela://localhost/", false},
        {0, "", "orvela://localhost/", false},
        {0, "orvela://localhost/", "orvela://localhost/index.html", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::may_open_popup(names, c.open, c.opener, c.target), c.allowed)
            << "open: " << c.open << " opener: " << c.opener << " target: " << c.target;

    // A window a page opened stands for its opener's page until it shows one.
    EXPECT_EQ(shell::judged_top_level("", "orvela://localhost/"), "orvela://localhost/");
    // Once the window shows a page of its own, the opener no longer counts.
    EXPECT_EQ(shell::judged_top_level("https://pay.example.com/", "orvela://localhost/"), "https://pay.example.com/");
    EXPECT_EQ(shell::judged_top_level("", ""), "");
}

TEST_F(Bridge, RemoteGrantsMatchTheOriginTheEngineReported) {
    // Longer than any small-string buffer: the origin must be read where the
    // request keeps it, not from a copy that is gone by the time it is matched.
    const std::string partner = "https://partner.service.example.com";
    // Added beside the grant from SetUp, which covers only app pages, so a remote page can pass
    // only through this one.
    context.permissions.allowed["plugin:test|silent"].push_back(
        {"plugin:test|silent", {shell::OriginKind::Kind::remote, partner}, {"main"}, {}, {}});

    auto allowed = run(from(partner, (partner + "/page").c_str(), "plugin:test|silent"));
    ASSERT_TRUE(allowed);
    // This text comes from the dropped responder, so the request got past the ACL; a refusal would
    // read differently.
    EXPECT_EQ(allowed->value, json("the command gave no answer")) << "it ran";

    // Same length and same text up to the last label, so only a comparison of the full origin
    // tells the two apart.
    const std::string other_partner = "https://partner.service.example.org";
    auto other = run(from(other_partner, (other_partner + "/").c_str(), "plugin:test|silent"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->value, json("Command plugin:test|silent not allowed by ACL"));

    // The grant's origin framed by a page that has none.
    auto framed = run(from(partner, service_page, "plugin:test|silent"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->value, json("Command plugin:test|silent not allowed by ACL"));
}

TEST_F(Bridge, AnswersLocalPagesInMain) {
    struct {
        const char* command;
        // An empty body counts as no arguments, as the row for plugin:app|version shows.
        const char* body;
        json expected;
    } cases[] = {
        {"plugin:app|name", "{}", "TarvikOrvela2.0"},
        {"plugin:app|version", "", "2.0.0"},
        {"plugin:app|identifier", "{}", "com.tarvik.orvela2"},
        {"plugin:app|supports_multiple_windows", "{}", true},
    };
    for (const auto& c : cases) {
        auto outcome = run(local(c.command, c.body));
        ASSERT_TRUE(outcome) << c.command;
        EXPECT_TRUE(outcome->ok) << c.command << " " << c.body << ": " << outcome->value;
        EXPECT_EQ(outcome->value, c.expected) << c.command << " " << c.body;
    }
}

TEST_F(Bridge, AnswersPathCommandsWithPosixPaths) {
    // The first row tests two things. %3A and %7C in the path decode to : and |, and the parts a,
    // b/../c and d/ join to a/b/../c/d/, where b/.. cancels out and the last slash goes, leaving
    // a/c/d.
    struct {
        const char* command;
        const char* body;
        json expected;
    } cases[] = {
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
    // Goes to serve directly, because the answer comes after run would have returned, when its
    // local outcome would be gone.
    serve(local("plugin:test|slow"), shell::bridge::Responder([&](bool, const std::string&) { ++answers; }));
    ASSERT_TRUE(parked);
    // Nothing may be sent when the handler returns: the moved-from responder left in the call must
    // stay silent.
    EXPECT_EQ(answers, 0);
    parked->resolve(1);
    parked->reject("late");
    // Destroying an unanswered responder sends an answer, as the silent command showed; this one
    // has answered, so the count stays at 1.
    parked.reset();
    EXPECT_EQ(answers, 1);
}

TEST_F(Bridge, EventsReachListenersThroughTheResponseChannel) {
    auto listen = run(local("plugin:event|listen", R"({"event":"saved","handler":7})"));
    ASSERT_TRUE(listen && listen->ok);
    // Registered from main too, but with another target, so the emit_to below must pass it by.
    auto targeted = run(local("plugin:event|listen", R"({"event":"saved","handler":8,"target":"elsewhere"})"));
    ASSERT_TRUE(targeted && targeted->ok);

    auto emit = run(local("plugin:event|emit_to", R"({"event":"saved","target":"main","payload":{"n":1}})"));
    ASSERT_TRUE(emit && emit->ok);
    EXPECT_EQ(woken, std::set<std::string>{"main"});

    auto taken = run(local("plugin:__bridge|fetch_response"));
    ASSERT_TRUE(taken && taken->ok);
    ASSERT_EQ(taken->value.size(), 1u) << taken->value;
    EXPECT_EQ(taken->value[0]["callback"], 7);
    // The outer payload is the event object and the inner one is what the emitter sent. The extra
    // parentheses keep the macro from splitting the initializer at its commas.
    EXPECT_EQ(taken->value[0]["payload"]["payload"], (json{{"n", 1}}));
    EXPECT_EQ(run(local("plugin:__bridge|fetch_response"))->value, json::array()) << "messages are taken once";

    // Another page in the same view neither takes the app's events nor
    // listens for them; the app page still gets what was queued for it.
    ASSERT_TRUE(run(local("plugin:event|emit", R"({"event":"saved","payload":2})"))->ok);
    // Two messages are now queued for main. The refused fetches must leave them there, so the
    // fetch after the loop still finds both.
    for (const auto& intruder : {from(service, service_page, "plugin:__bridge|fetch_response"),
                                 from(app, service_page, "plugin:__bridge|fetch_response"),
                                 from(app, service_page, "plugin:event|listen", R"({"event":"saved","handler":9})")}) {
        auto refused = run(intruder);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->ok) << intruder.origin.value_or("") << " in " << intruder.top_level_url;
    }
    auto kept = run(local("plugin:__bridge|fetch_response"));
    ASSERT_TRUE(kept && kept->ok);
    // An emit to all reaches both listeners, whatever their target.
    ASSERT_EQ(kept->value.size(), 2u) << kept->value;
    EXPECT_EQ(kept->value[0]["callback"], 7);
    EXPECT_EQ(kept->value[1]["payload"]["payload"], 2);

    // A space is not allowed in an event name; the refusal comes as an argument error that quotes
    // the name.
    auto bad = run(local("plugin:event|emit", R"({"event":"no spaces"})"));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->value, json("invalid args for command plugin:event|emit: invalid event name `no spaces`"));
}

