// Plane geometry of map points, in double precision so that the signs of the
// tests below hold for map-sized coordinates.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

// A double brought back to a float, clamped to the finite range: averages and
// crossings of finite floats lie between them, up to rounding.
float to_float(double value);

// Twice the signed area of (a, b, c): positive when c lies left of a -> b.
double orient(glm::vec2 a, glm::vec2 b, glm::vec2 c);

// Segments a-b and c-d cross at one point inside both (`at`); touching, or
// running along each other, is no crossing.
bool cross_properly(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec2& at);

// p lies on the closed segment a-b.
bool on_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b);

// Walls closer than this to another wall, without meeting it, "nearly
// coincide": the checker warns of them, and the editor and sectormap fix
// offer to snap them together.
constexpr float NEAR_DISTANCE = 0.01f;

// A wall from bp to bq runs back along one from p to q within NEAR_DISTANCE at
// both ends (exactly or not).
bool nearly_back(glm::vec2 p, glm::vec2 q, glm::vec2 bp, glm::vec2 bq);

// Polygons as corner lists, in double precision, either winding; the last
// corner joins the first.
using Outline = std::vector<glm::dvec2>;

// Twice the signed area: positive when the corners run counter-clockwise.
double twice_signed_area(const Outline& polygon);

// The part of `subject` inside the convex polygon `clip` (either winding),
// edge by edge. For a concave subject the result may hold pieces joined by
// edges of no width along the clip's boundary; its signed area, with the
// subject's winding, is still the area they share.
Outline clip_to_convex(const Outline& subject, const Outline& clip);

// Where two outlines share ground.
struct SharedArea {
    double area = 0.0;       // the area inside both
    glm::dvec2 at{0.0, 0.0}; // the centre of that area: inside both when both are convex
};

// The area inside both outlines. Exact up to rounding for any two outlines
// that do not cross themselves, convex or not: `a` is split into the
// triangles of its fan from the first corner, counted with their winding
// (the fan's triangles of opposite winding cancel what overhangs), and `b` is
// clipped to each. For an outline that crosses itself the count goes by
// winding number, so a part wound twice counts twice.
SharedArea shared_area(const Outline& a, const Outline& b);
