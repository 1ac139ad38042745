#include "shell/site_in_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

shell::BridgeNames names() { return {.app_scheme = "orvela", .ipc_scheme = "orvela-ipc", .page_global = "__B__"}; }

std::optional<shell::Url> home() { return shell::parse_url("https://orvela.example").value(); }

TEST(SiteBar, InTheProgramsWindowsOnlyAwayFromHomeAndTheAppsPages) {
    struct {
        const char* page;
        std::optional<std::string> site; // nothing: no bar
    } cases[] = {
        {"https://orvela.example/", std::nullopt},
        {"https://orvela.example/reports?id=3#top", std::nullopt},
        {"https://ORVELA.example:443/", std::nullopt}, // the default port is the same origin
        {"orvela://localhost/index.html", std::nullopt},
        {"blob:https://orvela.example/5e1c", std::nullopt},
        {"", std::nullopt}, // nothing committed yet
        {"https://login.example/sign-in?next=%2F", "login.example"},
        {"http://orvela.example/", "http://orvela.example"},
        {"https://orvela.example:8443/", "orvela.example:8443"},
        {"https://orvela.example.evil.test/", "orvela.example.evil.test"},
        {"https://user:secret@orvela.example@evil.test/", "evil.test"},
        {"https://xn--fsqu00a.example/", "xn--fsqu00a.example"}, // never decoded into look-alikes
        {"https://[::1]:8080/", "[::1]:8080"},
        {"about:blank", "about:blank"},
        {"about:blank?orvela.example", "about:blank"},
        {"data:text/html,<title>orvela.example</title>", "data:"},
        {"blob:https://evil.test/5e1c", "evil.test"},
        {"blob:null/5e1c", "blob:"},
        {"file:///home/user/orvela.html", "file:"},
        {"orvela://elsewhere/", "orvela://elsewhere"},
    };
    for (const auto& c : cases) {
        auto bar = shell::site_bar(c.page, home(), names());
        if (!c.site) {
            EXPECT_EQ(bar, std::nullopt) << "page: " << c.page;
        } else {
            EXPECT_EQ(bar, (shell::SiteBar{*c.site, "https://orvela.example/"})) << "page: " << c.page;
        }
    }
}

TEST(SiteBar, WindowsThatPagesOpenAlwaysNameTheirSiteWithNoWayBack) {
    struct {
        const char* page;
        const char* site;
    } cases[] = {
        {"https://orvela.example/popup", "orvela.example"},
        {"https://pay.example/checkout", "pay.example"},
        {"about:blank", "about:blank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::site_bar(c.page, std::nullopt, names()), (shell::SiteBar{c.site, std::nullopt}))
            << "page: " << c.page;
    EXPECT_EQ(shell::site_bar("", std::nullopt, names()), std::nullopt);
}

} // namespace
