/*
 * Gives the colour for a value from 0 to 1 by straight interpolation between four stops.
 */
#include "map/palette.h"

#include <algorithm>
#include <cstddef>

Rgb floor_ramp(double t) {
    static const Rgb STOPS[] = {{49, 54, 149}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    t = std::clamp(t, 0.0, 1.0) * 3.0;
    // The minimum keeps t = 1 in the last span: 3.0 gives k = 2 and f = 1, which is the last stop,
    // and k + 1 stays inside the table.
    const std::size_t k = std::min<std::size_t>(2, static_cast<std::size_t>(t));
    const double f = t - static_cast<double>(k);
    const Rgb& a = STOPS[k];
    const Rgb& b = STOPS[k + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}
