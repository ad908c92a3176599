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
        if (d <= best) {
            best = d;
            nearest = &p;
        }
    }
    if (nearest != nullptr) {
        return {*nearest, SnapKind::Point};
    }
    const glm::dvec2 grid = glm::round(raw / gridStep) * gridStep;
    return {glm::vec2(grid), SnapKind::Grid};
}

} // namespace plan
