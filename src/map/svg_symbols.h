// What the plan is drawn with: points on the page, the floors' colours, and
// the symbols: text, the numbered badges of the problems, the start and the
// ball's ring.
#pragma once

#include "map/check.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace map_svg {

struct Point {
    double x;
    double y;
};

constexpr double MARK_RADIUS = 9.0;
constexpr double START_RADIUS = 12.0; // the ball's ring around the start point

// The floors' ramp at t in [0, 1], lightened so that ink stays readable on it.
std::string rampColour(double t);

const char* severityName(Severity severity);
const char* severityInk(Severity severity);
// The radius of a problem's badge, wider for numbers of more digits.
double markRadius(std::size_t number);

// Text states its stroke: some renderers outline text that inherits none.
void text(std::ostream& out, Point p, const std::string& attributes, const std::string& content,
          const char* stroke = "none");
// A numbered disc. Titles sit on groups, never inside shapes, which some
// renderers then skip.
void badge(std::ostream& out, Point p, std::size_t number, Severity severity);
void startSymbol(std::ostream& out, Point p);
void ballRing(std::ostream& out, Point p);

} // namespace map_svg
