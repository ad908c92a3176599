/*
 * Writes SVG elements straight to the caller's stream: labels, numbered discs, a filled triangle
 * and an open ring. Coordinates and radii pass through num(), which keeps them short. A badge
 * takes its radius from markRadius() and its fill from severityInk(), then has text() put the
 * number on top. No state is kept between calls, so elements are painted in the order of the
 * calls.
 */
#include "svg_symbols.h"

#include "map/palette.h"
#include "svg_text.h"

#include <cmath>
#include <cstdio>

namespace map_svg {

namespace {

const char* const START_INK = "#c62828";
const char* const BALL_INK = "#1565c0";
const char* const ERROR_INK = "#d32f2f";
const char* const WARNING_INK = "#ef8a00";

} // namespace

std::string rampColour(double t) {
    constexpr double LIGHTEN = 0.4; // towards white
    const Rgb ramp = floor_ramp(t);
    int rgb[3];
    const double channels[3] = {ramp.r, ramp.g, ramp.b};
    for (int c = 0; c < 3; ++c) {
        // Moves the channel 40% of the way to 255: 100 becomes 100 + 155 * 0.4 = 162, written as
        // a2.
        rgb[c] = static_cast<int>(std::lround(channels[c] + (255.0 - channels[c]) * LIGHTEN));
    }
    // Just fits '#', six hex digits and the terminator, for channels within 0 to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

const char* severityInk(Severity severity) {
    return severity == Severity::Error ? ERROR_INK : WARNING_INK;
}

double markRadius(std::size_t number) {
    return number < 10 ? MARK_RADIUS : number < 100 ? MARK_RADIUS + 2 : MARK_RADIUS + 5;
}

// Attributes and content are written as they stand, so content that may hold markup characters
// must go through xml() first.
void text(std::ostream& out, Point p, const std::string& attributes, const std::string& content,
          const char* stroke) {
    out << "<text x=\"" << num(p.x) << "\" y=\"" << num(p.y) << "\" stroke=\"" << stroke << "\" "
        << attributes << '>' << content << "</text>";
}

void badge(std::ostream& out, Point p, std::size_t number, Severity severity) {
    out << "<circle cx=\"" << num(p.x) << "\" cy=\"" << num(p.y) << "\" r=\""
        << num(markRadius(number)) << "\" fill=\"" << severityInk(severity)
        << "\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>";
    // Comes after the circle because later SVG elements cover earlier ones. The y is the text's
    // baseline, hence the shift down to centre the digits.
    text(out, {p.x, p.y + 4.0},
         std::string("font-size=\"") + (number < 100 ? "11" : "9") +
             "\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#ffffff\"",
         std::to_string(number));
}

void startSymbol(std::ostream& out, Point p) {
    out << "<polygon points=\"" << num(p.x) << ',' << num(p.y - 7) << ' ' << num(p.x - 5.5) << ','
        << num(p.y + 5.5) << ' ' << num(p.x + 5.5) << ',' << num(p.y + 5.5) << "\" fill=\""
        << START_INK << "\"/>";
}

void ballRing(std::ostream& out, Point p) {
    out << "<circle cx=\"" << num(p.x) << "\" cy=\"" << num(p.y) << "\" r=\"" << num(START_RADIUS)
        << "\" fill=\"none\" stroke=\"" << BALL_INK << "\" stroke-width=\"2.5\"/>";
}

} // namespace map_svg
