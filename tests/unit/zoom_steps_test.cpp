#include "shell/zoom_steps.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ZoomSteps, InAndOutFromEachKindOfLevel) {
    struct {
        double level;
        double in;
        double out;
    } cases[] = {
        {1.0, 1.1, 0.9},        // the default
        {0.25, 0.33, 0.25},     // the smallest stays
        {5.0, 5.0, 4.0},        // the largest stays
        {0.67, 0.75, 0.5},      // a step the engine holds as a float
        {1.0999999, 1.25, 1.0}, // steps come back through float maths
        {1.2500001, 1.5, 1.1},  // ...on either side
        {1.05, 1.1, 1.0},       // between steps: the nearest in that direction
        {0.1, 0.25, 0.25},      // below the table: in climbs onto it
        {7.0, 5.0, 5.0},        // above it: out comes back to the largest
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(shell::zoom_in(c.level), c.in) << "level: " << c.level;
        EXPECT_DOUBLE_EQ(shell::zoom_out(c.level), c.out) << "level: " << c.level;
    }
}

TEST(ZoomSteps, WalksEveryStepBothWays) {
    const std::vector<double> table{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                    1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
    std::vector<double> up{table.front()};
    while (up.size() < table.size())
        up.push_back(shell::zoom_in(up.back()));
    EXPECT_EQ(up, table);

    std::vector<double> down{table.back()};
    while (down.size() < table.size())
        down.push_back(shell::zoom_out(down.back()));
    EXPECT_EQ(down, std::vector<double>(table.rbegin(), table.rend()));
}

} // namespace
