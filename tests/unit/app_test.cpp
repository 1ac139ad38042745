// The application on the headless backend: windows as records, page events
// played through the hooks a real backend calls, and what the shell decided
// read back from the records.
#include "main/build_context.hpp"

#include "shell/builder.hpp"
#include "shell/window_builder.hpp"
#include "shell/null/null.app.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using shell::detail::NativeWindow;
using nlohmann::json;

constexpr const char* service_page = "https://orvela.tarvik.com/dashboard";
constexpr const char* app_page = "orvela://localhost/index.html";
constexpr const char* csp = "default-src 'self'";

struct Answered {
    int status = 0;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class HeadlessApp : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = orvela::build_context();
        ASSERT_TRUE(context.ok());
        context.value().settings.content_security_policy = csp;
        auto built = shell::Builder().build(std::move(context).value());
        ASSERT_TRUE(built.ok()) << to_string(built.error());
        app.emplace(std::move(built).value());
    }

    shell::detail::NativeApp& native() { return shell::null::native_app(*app); }

    NativeWindow& open(const std::string& label, const std::string& url = "https://orvela.tarvik.com/") {
        auto parsed = shell::parse_url(url);
        EXPECT_TRUE(parsed.ok());
        auto window = shell::WindowBuilder(*app, label, parsed.value()).title("Title of " + label).build();
        EXPECT_TRUE(window.ok());
        return window.value()->native();
    }

    // A request on one of the two schemes, answered as the engine would be:
    // at once, or on the loop, which the test runs here.
    std::optional<Answered> request(const shell::SchemeRequest& sent) {
        std::optional<Answered> answered;
        shell::detail::scheme_requested(native().state, sent, [&](shell::SchemeAnswer answer) {
            answered = Answered{answer.status, std::move(answer.content_type), std::move(answer.headers),
                                std::move(answer.body)};
        });
        native().tasks.run_all();
        return answered;
    }

    // A command sent by the app's own page in window `label`.
    std::optional<Answered> command(const std::string& name, const std::string& label = "main",
                                    const std::string& body = "{}") {
        return command_from("orvela://localhost", app_page, name, label, body);
    }

    // A command sent by a document of `origin` in window `label`, whose
    // top-level document is `top`.
    std::optional<Answered> command_from(const std::string& origin, const std::string& top, const std::string& name,
                                         const std::string& label = "main", const std::string& body = "{}") {
        shell::SchemeRequest sent;
        sent.scheme = "orvela-ipc";
        sent.method = "POST";
        sent.path = "/" + name;
        sent.origin = origin;
        sent.window_label = label;
        sent.top_level_url = top;
        sent.read_body = [body](std::size_t) { return std::optional<std::string>(body); };
        return request(sent);
    }

    std::vector<std::string> window_labels() {
        auto answered = command("plugin:window|get_all_windows");
        EXPECT_TRUE(answered && answered->status == 200);
        return answered ? json::parse(answered->body).get<std::vector<std::string>>() : std::vector<std::string>{};
    }

    // A click in the opener's page, whose handler opens a window.
    static NativeWindow* click_and_open(NativeWindow& opener, const std::string& url) {
        shell::detail::page_input(opener);
        return shell::null::open_popup(opener, url);
    }

    std::optional<shell::App> app;
};

// Pages get "popup-N" labels, counted over the whole run and never one in
// use, and no more than sixteen windows at a time.
TEST_F(HeadlessApp, LabelsWindowsThatPagesOpenAndHoldsThemToTheLimit) {
    NativeWindow& main = open("main");
    open("popup-3"); // the program's own, which no page's window may take
    shell::null::commit_page(main, service_page);

    std::vector<NativeWindow*> popups;
    while (NativeWindow* popup = click_and_open(main, "https://orvela.tarvik.com/help"))
        popups.push_back(popup);
    ASSERT_EQ(popups.size(), 16u);
    EXPECT_EQ(popups.front()->label, "popup-1");
    EXPECT_EQ(popups[2]->label, "popup-4");
    EXPECT_EQ(popups.back()->label, "popup-17");

    shell::null::close(*popups[5]);
    NativeWindow* next = click_and_open(main, "https://orvela.tarvik.com/help");
    ASSERT_NE(next, nullptr) << "a closed window makes room for one more";
    EXPECT_EQ(next->label, "popup-18");
    EXPECT_EQ(click_and_open(main, "https://orvela.tarvik.com/help"), nullptr);
}

// One window per input of the user in the opener's page, as browsers allow
// one popup per click; the input's age is PrintRule's gesture (see
// user_gestures_test).
TEST_F(HeadlessApp, OpensOneWindowPerInputInTheOpenersPage) {
    const std::string help = "https://orvela.tarvik.com/help";
    NativeWindow& main = open("main");
    NativeWindow& second = open("main-2");
    shell::null::commit_page(main, service_page);
    shell::null::commit_page(second, service_page);

    EXPECT_EQ(shell::null::open_popup(main, help), nullptr) << "no input at all";

    shell::detail::page_input(main);
    NativeWindow* first = shell::null::open_popup(main, help);
    ASSERT_NE(first, nullptr) << "a click";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shell::null::open_popup(main, help), nullptr) << "window.open " << i + 2 << " of one click";

    shell::detail::page_input(second);
    EXPECT_EQ(shell::null::open_popup(main, help), nullptr) << "the click was in another window";
    EXPECT_NE(shell::null::open_popup(second, help), nullptr) << "its own window may use it";

    shell::detail::page_input(*first);
    EXPECT_EQ(shell::null::open_popup(main, help), nullptr) << "the click was in the opened window";

    shell::detail::page_input(main);
    shell::null::commit_page(main, "https://orvela.tarvik.com/next");
    EXPECT_EQ(shell::null::open_popup(main, help), nullptr) << "the click was the old page's";

    // A window it may not have spends no input.
    shell::detail::page_input(main);
    EXPECT_EQ(shell::null::open_popup(main, "orvela://localhost/index.html"), nullptr);
    EXPECT_NE(shell::null::open_popup(main, help), nullptr) << "the refused window left the click unspent";
}

// A remote page may open neither the app's own scheme nor the bridge's; the
// app's own page may open its scheme.
TEST_F(HeadlessApp, OpensThePagesOfTheAppOnlyForTheAppsOwnPage) {
    NativeWindow& main = open("main");
    shell::null::commit_page(main, service_page);
    EXPECT_EQ(click_and_open(main, "orvela://localhost/index.html"), nullptr);
    EXPECT_EQ(click_and_open(main, "orvela-ipc://localhost/plugin:window|title"), nullptr);
    EXPECT_FALSE(shell::detail::navigation_starting(main, "orvela://localhost/index.html"));
    EXPECT_TRUE(shell::detail::navigation_starting(main, "https://elsewhere.example/"));

    shell::null::commit_page(main, app_page);
    EXPECT_TRUE(shell::detail::navigation_starting(main, "orvela://localhost/index.html"));
    EXPECT_NE(click_and_open(main, "orvela://localhost/index.html"), nullptr);
}

// Each commit names the site in the bar, judges downloads on the new page
// and lets no input of the old page print from the new one.
TEST_F(HeadlessApp, JudgesEachCommittedPageAfresh) {
    NativeWindow& main = open("main");
    shell::SavedResponse export_file{"https://orvela.tarvik.com/export.csv", "same-origin", "", true};

    shell::null::commit_page(main, service_page);
    EXPECT_EQ(main.site_bar, std::nullopt);
    EXPECT_TRUE(shell::detail::response_to_save(main, export_file).allowed);
    shell::detail::page_input(main);

    shell::null::commit_page(main, "https://sign-in.example/login");
    ASSERT_TRUE(main.site_bar.has_value());
    EXPECT_EQ(main.site_bar->site, "sign-in.example");
    EXPECT_EQ(main.site_bar->back_to, std::optional<std::string>("https://orvela.tarvik.com/"));
    auto refused = shell::detail::response_to_save(main, export_file);
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.refused_source, "https://sign-in.example");
    EXPECT_FALSE(shell::detail::page_print_requested(main)) << "the input was the old page's";
    EXPECT_TRUE(shell::detail::print_shortcut_pressed(main));
    shell::detail::print_dialog_closed(native().state);

    shell::null::commit_page(main, service_page);
    NativeWindow* popup = click_and_open(main, "https://orvela.tarvik.com/help");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->site_bar.has_value()) << "a page's window always names its site";
    EXPECT_EQ(popup->site_bar->back_to, std::nullopt);
    EXPECT_FALSE(shell::detail::download_starting(popup, "https://orvela.tarvik.com/export.csv").allowed);
    EXPECT_FALSE(shell::detail::download_starting(nullptr, "https://orvela.tarvik.com/export.csv").allowed);
}

// The loop ends once no window that the program opened is left; those that
// pages opened do not keep it, and are not closed by their opener's going.
TEST_F(HeadlessApp, EndsTheLoopWithTheLastWindowOfTheProgram) {
    NativeWindow& main = open("main");
    NativeWindow& second = open("main-2");
    shell::null::commit_page(main, service_page);
    NativeWindow* popup = click_and_open(main, "https://orvela.tarvik.com/help");
    ASSERT_NE(popup, nullptr);

    shell::null::close(main);
    EXPECT_FALSE(native().quit);
    EXPECT_EQ(window_labels(), (std::vector<std::string>{"main-2", "popup-1"}));

    shell::null::close(*popup);
    EXPECT_FALSE(native().quit);
    shell::null::close(second);
    EXPECT_TRUE(native().quit);
}

// Window commands reach the window named, or the caller's, through the
// backend's primitives; an unknown label is refused.
TEST_F(HeadlessApp, AnswersWindowCommandsFromTheBackendsRecords) {
    NativeWindow& main = open("main", app_page);
    open("main-2", app_page);

    auto title = command("plugin:window|title", "main", R"({"label":"main-2"})");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->status, 200);
    EXPECT_EQ(json::parse(title->body), "Title of main-2");

    auto maximized = command("plugin:window|internal_toggle_maximize");
    ASSERT_TRUE(maximized && maximized->status == 200);
    EXPECT_TRUE(main.flags.maximized);

    auto missing = command("plugin:window|title", "main", R"({"label":"nowhere"})");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->status, 400);
    EXPECT_EQ(json::parse(missing->body), "window not found: nowhere");
}

// The app's scheme serves the packed pages with the content policy, and
// only to a window whose top-level document is the app's own: a document,
// a frame or an image of it in another page is refused, whether or not a
// navigation event came first. Bridge answers are readable by the page's
// origin, refusals included.
TEST_F(HeadlessApp, ServesBothSchemes) {
    NativeWindow& main = open("main");
    shell::null::commit_page(main, service_page);

    shell::SchemeRequest asset;
    asset.scheme = "orvela";
    asset.method = "GET";
    asset.window_label = "main";
    asset.top_level_url = service_page;
    for (const char* path : {"", "/index.html", "/nothing-here.js"}) {
        asset.path = path;
        EXPECT_EQ(request(asset)->status, 403) << "in the service's page: " << path;
    }

    shell::null::commit_page(main, app_page);
    asset.top_level_url = app_page;
    asset.path = "";
    auto index = request(asset);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->content_type, "text/html; charset=utf-8");
    EXPECT_EQ(index->headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Security-Policy", csp}}));
    asset.path = "/nothing-here.js";
    EXPECT_EQ(request(asset)->status, 404);

    shell::null::commit_page(main, service_page);
    auto refused = command_from("https://orvela.tarvik.com", service_page, "plugin:window|title");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->content_type, "application/json");
    EXPECT_EQ(refused->headers,
              (std::vector<std::pair<std::string, std::string>>{{"Access-Control-Allow-Origin", "https://orvela.tarvik.com"}}));
}

// The service's page in "main" asks the bridge for what the app's page there
// may run. On Linux the engine's content rules stop such requests in the
// page, so only the bridge's own check is tested here: each is refused by
// origin, while the app's page in the same window is not.
TEST_F(HeadlessApp, RefusesTheServicePageWhatTheAppsPageMayRun) {
    NativeWindow& main = open("main");
    const char* local_only[] = {
        "plugin:app|name",        "plugin:app|version",  "plugin:window|title",         "plugin:window|inner_size",
        "plugin:path|join",       "plugin:event|listen", "plugin:webview|webview_size", "plugin:dialog|message",
        "plugin:opener|open_url",
    };
    for (const char* wire : local_only) {
        const std::string refusal = json(std::string("Command ") + wire + " not allowed by ACL").dump();
        shell::null::commit_page(main, app_page);
        auto granted = command(wire);
        ASSERT_TRUE(granted.has_value()) << wire;
        EXPECT_NE(granted->body, refusal) << wire << ": not granted to the app's page";

        shell::null::commit_page(main, service_page);
        auto refused = command_from("https://orvela.tarvik.com", service_page, wire);
        ASSERT_TRUE(refused.has_value()) << wire;
        EXPECT_EQ(refused->status, 400) << wire;
        EXPECT_EQ(refused->body, refusal) << wire;
    }
}

// Before its first document (a view that, as Windows' does, reports none
// while its first navigation runs) a window is judged by whoever opened it:
// the program at the window's home, or the page that opened it.
TEST_F(HeadlessApp, ServesTheAppsFirstPageOnlyToWindowsOpenedForIt) {
    NativeWindow& app_window = open("app", app_page);
    NativeWindow& service_window = open("service");
    NativeWindow& opener = open("opener", app_page);
    NativeWindow* popup = click_and_open(opener, "orvela://localhost/index.html");
    ASSERT_NE(popup, nullptr);
    for (NativeWindow* blank : {&app_window, &service_window, popup})
        blank->page_url.clear();

    struct {
        std::string label;
        int status;
    } cases[] = {{"app", 200}, {"service", 403}, {popup->label, 200}, {"nowhere", 403}};
    for (const auto& c : cases) {
        shell::SchemeRequest first;
        first.scheme = "orvela";
        first.method = "GET";
        first.path = "/index.html";
        first.window_label = c.label;
        auto answered = request(first);
        ASSERT_TRUE(answered.has_value()) << c.label;
        EXPECT_EQ(answered->status, c.status) << "window: " << c.label;
    }
    // And its first navigation, as the program starts it.
    EXPECT_TRUE(shell::detail::navigation_starting(app_window, app_page));
    EXPECT_FALSE(shell::detail::navigation_starting(service_window, app_page));
}

} // namespace
