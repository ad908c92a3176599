/*
 * Maps plan positions to pixels and back through a View, and chooses its scale and grid steps. The
 * scale is pixels per map unit, and the centre is the map position shown in the middle. Views are
 * passed by value, so callers must keep the returned one.
 */
#include "plan/view.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace plan {

glm::dvec2 to_screen(const View& view, glm::dvec2 map) {
    return (map - view.centre) * view.scale + view.size * 0.5;
}

glm::dvec2 to_map(const View& view, glm::dvec2 screen) {
    return (screen - view.size * 0.5) / view.scale + view.centre;
}

View zoomed_at(View view, glm::dvec2 screen, double factor) {
    // Taken before the scale changes, so the map position under the pointer stays there.
    const glm::dvec2 anchor = to_map(view, screen);
    view.scale = std::clamp(view.scale * factor, MIN_SCALE, MAX_SCALE);
    // Solve to_screen(anchor) == screen for the centre.
    view.centre = anchor - (screen - view.size * 0.5) / view.scale;
    return view;
}

View panned(View view, glm::dvec2 screenDelta) {
    // Subtracting makes the plan follow the pointer: 20 pixels at scale 2 shift the centre by 10.
    view.centre -= screenDelta / view.scale;
    return view;
}

View framed(glm::dvec2 low, glm::dvec2 high, glm::dvec2 size) {
    constexpr double MARGIN = 0.1;        // of the area, on each side
    constexpr double EMPTY_EXTENT = 16.0; // map units shown around a point or nothing
    View view;
    view.size = size;
    // Negated so that NaN fails it as well as a box turned inside out.
    if (!(low.x <= high.x && low.y <= high.y)) {
        low = high = {0.0, 0.0};
    }
    const glm::dvec2 extent = high - low;
    const double wide = std::max(extent.x, 1e-9);
    const double tall = std::max(extent.y, 1e-9);
    // The tighter axis decides. A 100 by 100 area in 800 by 600 gives min(6.4, 4.8) = 4.8, rounded
    // down to 4 below.
    double scale =
        std::min(size.x * (1.0 - 2.0 * MARGIN) / wide, size.y * (1.0 - 2.0 * MARGIN) / tall);
    if (extent.x <= 0.0 && extent.y <= 0.0) {
        scale = std::min(size.x, size.y) / EMPTY_EXTENT;
    }
    // A power of two, so that grid lines fall on whole pixels of the first view.
    view.scale = std::clamp(std::exp2(std::floor(std::log2(scale))), MIN_SCALE, MAX_SCALE);
    view.centre = (low + high) * 0.5;
    return view;
}

double grid_step(double scale, double minPixels) {
    const double units = minPixels / std::max(scale, 1e-12);
    return std::exp2(std::ceil(std::log2(units)));
}

double clamped_grid(double step) {
    // Also catches NaN.
    if (!(step > 0.0)) {
        return 1.0;
    }
    return std::clamp(std::exp2(std::round(std::log2(step))), MIN_GRID, MAX_GRID);
}

double drawn_grid_step(double step, double scale, double minPixels) {
    double drawn = step;
    // Doubling keeps each drawn line on the real grid. The upper bound ends the loop at tiny
    // scales; step must be above 0.
    while (drawn * scale < minPixels && drawn < 1e12) {
        drawn *= 2.0;
    }
    return drawn;
}

} // namespace plan
