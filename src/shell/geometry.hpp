#pragma once

namespace shell {

/// Logical pixels; the windowing system applies the monitor's scale.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

/// The top-left corner that centres a window of `size` on `target`, moved as
/// little as needed to keep it inside `bounds`. A window larger than the
/// bounds keeps its top-left corner inside them, so its title bar stays
/// within reach.
Point place_centred(Size size, const Rect& target, const Rect& bounds);

} // namespace shell
