#include "shell/geometry.hpp"

#include <algorithm>

namespace shell {
namespace {

// The start of a span of `length` centred on [target, target + target_length),
// kept within [bound, bound + bound_length) with its start winning.
int centred_start(int length, int target, int target_length, int bound, int bound_length) {
    int start = target + (target_length - length) / 2;
    start = std::min(start, bound + bound_length - length);
    return std::max(start, bound);
}

int clamped_side(int requested, int fallback, int least, int bound) {
    int side = requested > 0 ? requested : fallback;
    if (bound <= 0) return std::max(side, least);
    // A bound below the least size wins: the window must fit.
    return std::max(std::min(side, bound), std::min(least, bound));
}

} // namespace

Point place_centred(Size size, const Rect& target, const Rect& bounds) {
    return {centred_start(size.width, target.x, target.width, bounds.x, bounds.width),
            centred_start(size.height, target.y, target.height, bounds.y, bounds.height)};
}

Size content_minimum(Size page_minimum, int strip_height) {
    return {page_minimum.width, page_minimum.height + strip_height};
}

Size popup_size(Size requested, Size bounds) {
    return {clamped_side(requested.width, default_popup_size.width, min_popup_size.width, bounds.width),
            clamped_side(requested.height, default_popup_size.height, min_popup_size.height, bounds.height)};
}

} // namespace shell
