// Transforms of a selection: move, rotate, mirror and scale, about the
// middle of the selection's bounding box snapped to the grid.
//
// Angles are in degrees, counter-clockwise as the plan shows the map (y
// down the screen). A rotation by a multiple of 90 degrees and a mirror are
// exact: each new coordinate is the centre's plus or minus an old offset
// from it, and one that a float cannot hold exactly is refused, never
// rounded. Other angles and scales round each corner to the nearest float;
// corners that were one stay one. A corner where an outline ran straight on
// stays convex: rounding that dents it is undone by the least step out, and
// one that was there only for another sector's corner goes when it meets
// none after.
#pragma once

#include "document/operations.h"

#include <glm/vec2.hpp>
#include <vector>

namespace doc {

struct Transform {
    enum class Kind { move, rotate, mirror, scale };
    enum class Axis { horizontal, vertical }; // the mirror's line through the centre

    Kind kind = Kind::move;
    glm::vec2 offset{0.0f, 0.0f}; // move
    double degrees = 0;           // rotate
    Axis axis = Axis::vertical;   // mirror: vertical swaps left and right
    double factor = 1;            // scale, more than 0

    static Transform moved(glm::vec2 by);
    static Transform rotated(double degrees);
    static Transform mirrored(Axis axis);
    static Transform scaled(double factor);
};

// The point a transform turns about: the middle of the points' bounding
// box, on the nearest crossing of a grid of `grid` (> 0) units.
glm::vec2 transform_centre(const std::vector<glm::vec2>& points, float grid);

// Where the transform about `centre` takes p; false when the result is not
// finite, or not exact where it must be (see above).
bool transform_point(const Transform& t, glm::vec2 centre, glm::vec2 p, glm::vec2& out);

// Transforms the sectors whole, about the middle of their corners. Corners
// shared with sectors that stay behind stay too: the edges they shared
// become solid (as move_sectors). A mirrored sector's outline is reversed,
// so that it keeps its winding (and its walls their portals and comments).
Result transform_sectors(Document& doc, const std::vector<std::size_t>& sectors, const Transform& t,
                         float grid);

// Transforms the positions of the points (every corner there, of any
// sector, moves with them, as move_points), about their middle. A sector
// with every corner among them is transformed whole (reversed by a
// mirror); one that would turn over is refused.
Result transform_points(Document& doc, const std::vector<PointRef>& points, const Transform& t,
                        float grid);

} // namespace doc
