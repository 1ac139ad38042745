#pragma once

namespace shell {

/// Page zoom as a factor (1.0 is 100 %).
inline constexpr double default_zoom = 1.0;

/// The next larger of the usual browser zoom steps (25 % to 500 %) above
/// `level`; the largest step at or beyond it. A level between steps (set by
/// other means) goes to the nearest step in that direction.
double zoom_in(double level);

/// As zoom_in, the next smaller step; the smallest at or below it.
double zoom_out(double level);

} // namespace shell
