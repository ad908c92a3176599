// The plan: the map seen from above, map x to the right and map y down the
// screen (as the SVG plan draws it, so the viewer's start view looks up).
// Screen positions are pixels of the framebuffer, relative to the top-left
// corner of the plan's area; map positions are map units.
#pragma once

#include <glm/vec2.hpp>

namespace plan {

struct View {
    glm::dvec2 centre{0.0, 0.0}; // the map point shown at the middle of the area
    double scale = 32.0;         // pixels per map unit
    glm::dvec2 size{800.0, 600.0};
};

constexpr double MIN_SCALE = 0.5;    // a 1600-unit map still fits on a screen
constexpr double MAX_SCALE = 4096.0; // a sixteenth of a unit is still 256 pixels

glm::dvec2 to_screen(const View& view, glm::dvec2 map);
glm::dvec2 to_map(const View& view, glm::dvec2 screen);

// Zooms by `factor`, keeping the map point under `screen` where it is; the
// scale stays within MIN_SCALE..MAX_SCALE.
View zoomed_at(View view, glm::dvec2 screen, double factor);

// Moves the map along with a drag of `screenDelta` pixels.
View panned(View view, glm::dvec2 screenDelta);

// The view that shows the box [low, high] whole, with a margin, in an area
// of `size` pixels, at a power-of-two scale. An empty or inverted box frames
// the origin.
View framed(glm::dvec2 low, glm::dvec2 high, glm::dvec2 size);

// The grid step in map units at `scale`: the smallest power of two (of any
// sign of exponent) whose lines are at least `minPixels` apart. The editor
// takes it once, for the view a map opens in; after that the step is the
// author's and zooming leaves it alone.
double grid_step(double scale, double minPixels);

// The author's snapping step: a power of two from MIN_GRID to MAX_GRID,
// halved and doubled by keys.
constexpr double MIN_GRID = 1.0 / 64.0;
constexpr double MAX_GRID = 64.0;
double clamped_grid(double step);

// The step of the grid lines drawn for snapping step `step` at `scale`:
// `step` doubled until its lines are at least `minPixels` apart, so that a
// fine step far out shows every second, fourth, ... line.
double drawn_grid_step(double step, double scale, double minPixels);

} // namespace plan
