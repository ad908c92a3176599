// The shape rules of outlines and their cutting into convex pieces, in double
// precision through map/geometry.h's orient, so that what passes here passes
// the checker.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace doc {

using Outline = std::vector<glm::vec2>;

// Twice the signed area: positive counter-clockwise with y up.
double area2(const Outline& points);

// Why the outline is not a simple polygon with area (a corner repeated, a
// wall of zero length, walls crossing or touching), or empty when it is one.
// `at` is where.
std::string simple_fault(const Outline& points, glm::vec2& at);

// A simple outline turning one way only; corners on a straight line pass.
// `at` is the first corner that turns the other way.
bool convex(const Outline& points, glm::vec2& at);

// The insides of two outlines share area. Exact for convex outlines; a
// simple concave one is cut into convex pieces first; for one that is not
// simple, crossing walls and corners strictly inside tell.
bool overlap(const Outline& a, const Outline& b);

// Splits a simple outline (any winding, concave or not) into convex pieces,
// each counter-clockwise, at most four times as many as the fewest possible:
// cut into triangles, then joined back while they stay convex. Pieces share
// whole edges exactly. Empty when the outline is not simple.
std::vector<Outline> convex_pieces(const Outline& outline);

// p lies strictly inside the wall a-b (on it, not at an end).
bool inside_wall(glm::vec2 p, glm::vec2 a, glm::vec2 b);

// The bounding box of an outline; boxes that do not touch rule out every
// test between their outlines cheaply.
struct Box {
    glm::vec2 min{0.0f, 0.0f};
    glm::vec2 max{0.0f, 0.0f};
};
Box box_of(const Outline& points);
bool touch(const Box& a, const Box& b);    // share a point
bool overlaps(const Box& a, const Box& b); // share area

// The distance from p to the segment a-b.
double distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b);

std::string point_text(glm::vec2 p);

} // namespace doc
