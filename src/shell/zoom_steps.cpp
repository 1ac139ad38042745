#include "shell/zoom_steps.hpp"

#include <array>

namespace shell {
namespace {

constexpr std::array steps{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

// The engine hands levels back through float maths: 1.1 may return as
// 1.0999999.
constexpr double slack = 0.005;

} // namespace

double zoom_in(double level) {
    for (double step : steps)
        if (step > level + slack) return step;
    return steps.back();
}

double zoom_out(double level) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < level - slack) return *it;
    return steps.front();
}

} // namespace shell
