#include "shell/geometry.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace shell {

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }

} // namespace shell

using shell::Point;
using shell::Rect;
using shell::Size;

TEST(Geometry, PlacesWindowsCentredWithinTheirBounds) {
    const Rect screen{0, 0, 1920, 1080};
    const Rect work_area{300, 40, 1620, 1040}; // panels on the left and at the top
    struct {
        const char* what;
        Size size;
        Rect target;
        Rect bounds;
        Point expected;
    } cases[] = {
        {"on the whole screen", {1500, 900}, screen, screen, {210, 90}},
        {"on a work area that does not start at 0", {1500, 900}, work_area, work_area, {360, 110}},
        {"on a monitor left of the first", {1500, 900}, {-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}, {-1710, 90}},
        {"over a smaller window", {480, 360}, {100, 100, 800, 600}, screen, {260, 220}},
        {"over a window near the far edges", {400, 300}, {1700, 900, 200, 100}, screen, {1520, 780}},
        {"over a window partly off the near edges", {300, 200}, {-100, -50, 100, 100}, screen, {0, 0}},
        {"larger than the bounds", {2000, 1200}, screen, screen, {0, 0}},
        {"larger than a work area", {2000, 1200}, work_area, work_area, {300, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::place_centred(c.size, c.target, c.bounds), c.expected) << c.what;
}
