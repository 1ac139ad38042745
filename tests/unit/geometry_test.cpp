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

TEST(Geometry, SizesPopupsWithinSaneBounds) {
    const Size work_area{1620, 1040};
    struct {
        const char* what;
        Size requested;
        Size bounds;
        Size expected;
    } cases[] = {
        {"as asked", {480, 360}, work_area, {480, 360}},
        {"nothing asked", {0, 0}, work_area, {800, 600}},
        {"one side asked", {480, 0}, work_area, {480, 600}},
        {"negative sides", {-5, -1}, work_area, {800, 600}},
        {"too small to see", {1, 20}, work_area, {100, 100}},
        {"larger than the work area", {5000, 4000}, work_area, work_area},
        {"default larger than the work area", {0, 0}, {640, 480}, {640, 480}},
        {"work area below the least size", {0, 50}, {80, 60}, {80, 60}},
        {"work area not known", {5000, 10}, {0, 0}, {5000, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::popup_size(c.requested, c.bounds), c.expected) << c.what;
}
