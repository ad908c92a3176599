/*
 * Moves a raw position onto a nearby point, or else onto the grid.
 */
#include "plan/snap.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace plan {

Snapped snap_point(glm::dvec2 raw, double gridStep, const std::vector<glm::vec2>& points,
                   double reach, bool enabled) {
    if (!enabled) {
        return {glm::vec2(raw), SnapKind::None};
    }
    double best = reach;
    const glm::vec2* nearest = nullptr;
    for (const glm::vec2& p : points) {
        const double d = glm::distance(glm::dvec2(p), raw);
        // Any point within reach beats the grid, even if a crossing is closer.
        if (d <= best) {
            best = d;
            nearest = &p;
        }
    }
    if (nearest != nullptr) {
        return {*nearest, SnapKind::Point};
    }
    return {glm::vec2(grid_crossing(raw, gridStep)), SnapKind::Grid};
}

// Needs a gridStep other than 0. With a step of 8, 13 becomes 1.625, rounds to 2 and gives 16.
glm::dvec2 grid_crossing(glm::dvec2 raw, double gridStep) {
    // Adding zero turns -0 into +0 and leaves every other value as it is.
    return glm::round(raw / gridStep) * gridStep + glm::dvec2(0.0);
}

} // namespace plan
