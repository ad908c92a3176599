// Where a point the author places lands: on an existing point within reach,
// else on the nearest grid crossing; with snapping off, where it was put.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

namespace plan {

enum class SnapKind { None, Grid, Point };

struct Snapped {
    glm::vec2 at;
    SnapKind kind;
};

// `reach` is in map units (the pick radius in pixels over the scale). An
// existing point wins over the grid when it is within reach, the nearest one
// first; `gridStep` > 0.
Snapped snap_point(glm::dvec2 raw, double gridStep, const std::vector<glm::vec2>& points,
                   double reach, bool enabled);

// The grid crossing nearest `raw`. A crossing is never a negative zero, which
// the map file would keep as "-0".
glm::dvec2 grid_crossing(glm::dvec2 raw, double gridStep);

} // namespace plan
