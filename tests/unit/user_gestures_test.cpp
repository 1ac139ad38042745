#include "shell/user_gestures.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using shell::UserGestures;
using namespace std::chrono_literals;

constexpr UserGestures::Clock::time_point t0{1000s};

TEST(UserGestures, AnInputInTheSameWindowWithinTheGestureIsGoodOnce) {
    struct {
        const char* what;
        const char* input_in; // nullptr: no input
        UserGestures::Clock::duration input_at;
        UserGestures::Clock::duration spent_at;
        bool spent;
    } cases[] = {
        {"no input at all", nullptr, 0s, 0s, false},
        {"at once", "main", 0s, 0s, true},
        {"a click just before", "main", 0s, 100ms, true},
        {"at the end of the gesture", "main", 0s, UserGestures::gesture_lasts, true},
        {"just after it", "main", 0s, UserGestures::gesture_lasts + 1ms, false},
        {"input in another window", "popup-1", 0s, 100ms, false},
        {"an input stamped after the request", "main", 1s, 0s, false},
    };
    for (const auto& c : cases) {
        UserGestures gestures;
        if (c.input_in) gestures.user_input(c.input_in, t0 + c.input_at);
        EXPECT_EQ(gestures.spend("main", t0 + c.spent_at), c.spent) << c.what;
        EXPECT_FALSE(gestures.spend("main", t0 + c.spent_at)) << c.what << ": spent twice";
    }
}

TEST(UserGestures, ALaterInputRenewsAndAnotherPageForgets) {
    UserGestures gestures;
    gestures.user_input("main", t0);
    gestures.user_input("main", t0 + 4s); // the second click counts from itself
    EXPECT_TRUE(gestures.spend("main", t0 + 8s));

    gestures.user_input("main", t0 + 10s);
    gestures.user_input("popup-1", t0 + 10s);
    gestures.page_changed("main");
    EXPECT_FALSE(gestures.spend("main", t0 + 10s)) << "the input was the old page's";
    EXPECT_TRUE(gestures.spend("popup-1", t0 + 10s)) << "another window's input stays";
}

} // namespace
