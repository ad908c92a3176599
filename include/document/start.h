// Where the viewer starts: always at map point (1, 1) facing -y (up the
// plan), so choosing the start moves the map instead.
#pragma once

#include "document/operations.h"

#include <glm/vec2.hpp>

namespace doc {

// The four ways the start can face, as the plan shows them (y down the screen).
enum class Facing { up, right, down, left }; // -y, +x, +y, -x

const char* facing_name(Facing facing); // "up", "right", ...

// Moves the whole map, turned by a multiple of 90 degrees about `at`, so
// that `at` becomes (1, 1) and `facing` becomes -y: the viewer then starts
// there looking that way. Every corner, open end and loose wall moves; the
// heights, portals and comments stay. Refused when `at` is in no sector (as
// the viewer finds it), when the map already starts there so, and when a
// coordinate would not stay exactly what it was relative to the others (a
// float cannot hold its new value): the refusal names it.
Result set_start(Document& doc, glm::vec2 at, Facing facing);

} // namespace doc
