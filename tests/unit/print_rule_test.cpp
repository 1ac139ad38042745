#include "shell/print_rule.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using shell::PrintRule;
using namespace std::chrono_literals;

constexpr PrintRule::Clock::time_point t0{1000s};

TEST(PrintRule, APageNeedsARecentInputInItsOwnWindow) {
    struct {
        const char* what;
        const char* input_in; // nullptr: no input
        PrintRule::Clock::duration input_at;
        PrintRule::Clock::duration asked_at;
        bool opens;
    } cases[] = {
        {"no input at all", nullptr, 0s, 0s, false},
        {"a click just before", "main", 0s, 100ms, true},
        {"at the end of the gesture", "main", 0s, PrintRule::gesture_lasts, true},
        {"just after it", "main", 0s, PrintRule::gesture_lasts + 1ms, false},
        {"input in another window", "popup-1", 0s, 100ms, false},
        {"an input stamped after the request", "main", 1s, 0s, false},
    };
    for (const auto& c : cases) {
        PrintRule rule;
        if (c.input_in) rule.user_input(c.input_in, t0 + c.input_at);
        EXPECT_EQ(rule.begin_page_print("main", t0 + c.asked_at), c.opens) << c.what;
    }
}

TEST(PrintRule, OneDialogPerInputAndNeverTwoAtOnce) {
    PrintRule rule;
    rule.user_input("main", t0);
    ASSERT_TRUE(rule.begin_page_print("main", t0));
    // While it is open: neither a fresh click, another window nor the shortcut.
    rule.user_input("main", t0 + 1s);
    rule.user_input("popup-1", t0 + 1s);
    EXPECT_FALSE(rule.begin_page_print("main", t0 + 1s));
    EXPECT_FALSE(rule.begin_page_print("popup-1", t0 + 1s));
    EXPECT_FALSE(rule.begin_shortcut_print("main"));
    rule.print_ended();
    // The inputs made while it was open still count, each once.
    EXPECT_TRUE(rule.begin_page_print("popup-1", t0 + 2s));
    rule.print_ended();
    EXPECT_TRUE(rule.begin_page_print("main", t0 + 2s));
    rule.print_ended();
    EXPECT_FALSE(rule.begin_page_print("main", t0 + 2s)); // a timer asking again
}

TEST(PrintRule, TheShortcutAlwaysOpensAndSpendsItsKeyPress) {
    PrintRule rule;
    EXPECT_TRUE(rule.begin_shortcut_print("main")); // no input recorded
    rule.print_ended();
    rule.user_input("main", t0); // the shortcut's own key press
    ASSERT_TRUE(rule.begin_shortcut_print("main"));
    rule.print_ended();
    EXPECT_FALSE(rule.begin_page_print("main", t0 + 1s));
}

TEST(PrintRule, InputDoesNotOutliveItsPage) {
    PrintRule rule;
    rule.user_input("main", t0); // the click on a link
    rule.page_changed("main");
    EXPECT_FALSE(rule.begin_page_print("main", t0 + 1s));
}

} // namespace
