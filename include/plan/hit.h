// What lies under the cursor on the plan, and what a selection box holds.
//
// The plan sees the map as sector outlines: sector s's wall w runs from
// corner w to corner w + 1 (the last one back to corner 0). A point is a map
// position: corners of several sectors at the same position are one point,
// which is how neighbouring sectors share it.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <vector>

namespace plan {

struct Geometry {
    std::vector<std::vector<glm::vec2>> sectors;
};

enum class ItemKind { None, Point, Wall, Sector };

struct Item {
    ItemKind kind = ItemKind::None;
    std::size_t sector = 0;      // walls and sectors
    std::size_t wall = 0;        // walls
    glm::vec2 point{0.0f, 0.0f}; // points

    bool operator==(const Item& other) const;
    bool operator!=(const Item& other) const { return !(*this == other); }
};

// The distinct corner positions, in order of first appearance.
std::vector<glm::vec2> distinct_points(const Geometry& geometry);

// The nearest point within `reach` (map units), else the nearest wall within
// reach, else the innermost sector containing `at` (the smallest by area, so
// that a sector drawn inside another can still be picked); else None. Inside
// a sector the reach is at most a quarter of the sector's width, so that the
// middle of a narrow sector (a step) picks the sector at any zoom. `only`
// other than None restricts the pick to that kind, with the full reach.
Item hit_test(const Geometry& geometry, glm::dvec2 at, double reach,
              ItemKind only = ItemKind::None);

// Everything wholly inside the box with corners a and b: points, walls with
// both ends inside, sectors with every corner inside (of the kind `only`
// when it is not None).
std::vector<Item> items_in_box(const Geometry& geometry, glm::dvec2 a, glm::dvec2 b,
                               ItemKind only = ItemKind::None);

// The width of an outline: the least, over its walls, of the farthest any
// corner lies from the wall's line (for a convex outline, the narrowest
// strip that holds it).
double outline_width(const std::vector<glm::vec2>& outline);

// The point on segment a-b nearest to p, and the distance to it.
glm::dvec2 nearest_on_segment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b);

// Even-odd containment of p in the outline.
bool outline_contains(const std::vector<glm::vec2>& outline, glm::dvec2 p);

// The corner positions an item moves when it is dragged.
std::vector<glm::vec2> item_points(const Geometry& geometry, const Item& item);

} // namespace plan
