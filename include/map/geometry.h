// Plane geometry of map points, in double precision so that the signs of the
// tests below hold for map-sized coordinates.
#pragma once

#include <glm/vec2.hpp>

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
