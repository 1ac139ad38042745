#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using shell::PageDeaths;
using shell::PageRecovery;
using std::chrono::seconds;
using Step = PageRecovery::Step;

constexpr const char* home = "https://orvela.tarvik.com/";

TEST(PageDeaths, ThreeWithinAMinuteAreTooMany) {
    struct {
        const char* name;
        std::vector<int> at; // seconds since the start of each death
        std::vector<bool> too_many;
    } cases[] = {
        {"one", {0}, {false}},
        {"two at once", {0, 0}, {false, false}},
        {"three at once", {0, 0, 0}, {false, false, true}},
        {"three within a minute", {0, 20, 59}, {false, false, true}},
        {"the third a minute after the first", {0, 30, 60}, {false, false, false}},
        {"spaced out", {0, 61, 122, 183}, {false, false, false, false}},
        {"the oldest drops out", {0, 50, 70, 100}, {false, false, false, true}},
        {"counted afresh after too many", {0, 1, 2, 3, 4, 5}, {false, false, true, false, false, true}},
    };
    for (const auto& c : cases) {
        PageDeaths deaths;
        const auto start = PageDeaths::Clock::time_point{} + std::chrono::hours(1);
        for (std::size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(deaths.died(start + seconds(c.at[i])), c.too_many[i]) << c.name << ", death " << i + 1;
    }
}

TEST(PageRecovery, LoadsTheHomeOrThePageItShowed) {
    auto service = shell::parse_url(home).value();
    struct {
        const char* name;
        std::optional<shell::Url> home;
        const char* shown;
        bool too_many;
        Step step;
        const char* address;
    } cases[] = {
        {"the service's home", service, home, false, Step::reload, home},
        {"deep in the service", service, "https://orvela.tarvik.com/project/7?tab=a#x", false, Step::reload, home},
        {"another site", service, "https://docs.example.com/page?q=1", false, Step::reload,
         "https://docs.example.com/page?q=1"},
        {"the service's host on another port", service, "https://orvela.tarvik.com:8443/a", false, Step::reload,
         "https://orvela.tarvik.com:8443/a"},
        {"before its first document", service, "", false, Step::reload, home},
        {"too many, in the service", service, "https://orvela.tarvik.com/project/7", true, Step::error_page, home},
        {"too many, another site", service, "https://docs.example.com/", true, Step::error_page,
         "https://docs.example.com/"},
        {"a window a page opened", std::nullopt, "https://orvela.tarvik.com/login", false, Step::close, ""},
        {"a window a page opened, too many", std::nullopt, "https://orvela.tarvik.com/", true, Step::close, ""},
    };
    for (const auto& c : cases) {
        PageRecovery recovery = shell::recover_page(c.home, c.shown, c.too_many);
        EXPECT_EQ(recovery.step, c.step) << c.name;
        EXPECT_EQ(recovery.address, c.address) << c.name;
    }
}

} // namespace
