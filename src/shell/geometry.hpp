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

/// The least content size of a window whose page keeps at least
/// `page_minimum` below a strip `strip_height` tall (0: none shown): the
/// strip's share comes on top, so the page is never squeezed by it.
Size content_minimum(Size page_minimum, int strip_height);

/// Content size of a window a page opens when it asks for none.
inline constexpr Size default_popup_size{800, 600};
/// Below this a page's window is too small to use or to notice.
inline constexpr Size min_popup_size{100, 100};

/// The content size of a window that a page opens: what the page asked for
/// (a zero or negative side: nothing asked, the default), at least
/// min_popup_size and at most `bounds`, the work area it opens in (a zero
/// side: not known, no limit).
Size popup_size(Size requested, Size bounds);

} // namespace shell
