#include "shell/find_matches.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FindMatches, PositionWrapsBothWays) {
    shell::FindMatches matches;
    EXPECT_EQ(matches.position(), "");
    matches.next();
    matches.previous();
    EXPECT_EQ(matches.position(), "") << "moving without matches";

    matches.counted(3);
    EXPECT_EQ(matches.position(), "1/3");
    matches.previous();
    EXPECT_EQ(matches.position(), "3/3");
    matches.next();
    matches.next();
    EXPECT_EQ(matches.position(), "2/3");
    matches.next();
    matches.next();
    EXPECT_EQ(matches.position(), "1/3");

    matches.counted(1);
    matches.next();
    EXPECT_EQ(matches.position(), "1/1");
    matches.reset();
    EXPECT_EQ(matches.position(), "");
    EXPECT_EQ(matches.current(), 0U);
}

} // namespace
