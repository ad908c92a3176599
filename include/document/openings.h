// Openings between rooms: windows and doors as thin sectors whose floor and
// ceiling are the opening's sill and top. One operation: it succeeds whole or
// refuses with the reason.
#pragma once

#include "document/operations.h"

namespace doc {

// How far apart two rooms' walls may be for an opening to fill the gap.
constexpr float OPENING_REACH = 4.0f;
// Where two rooms touch, how deep the opening is cut into each.
constexpr float OPENING_DEPTH = 0.25f;

struct OpeningOptions {
    float width = 1.0f;
    // Above the floor of the room whose wall is chosen: a door's sill is 0.
    float sill = 0.0f;
    float top = 2.0f;
};

// Makes the opening in wall `wall`, centred where `at` falls along it (moved
// along the wall as far as it must to fit). Where the wall is shared with
// another room, the opening is cut OPENING_DEPTH deep into each of the two
// (which become convex sectors joined by portals, keeping their heights, ids
// and other walls); where it is solid, it fills the gap to the nearest wall
// of another room that it faces within OPENING_REACH. The opening is a sector
// of its own after the last one (Result::created), with portals to both
// rooms. Refused for a wall too short for the width, a top at or below the
// sill, a solid wall that faces no room within reach, or past the limits.
Result make_opening(Document& doc, WallRef wall, glm::vec2 at, const OpeningOptions& options);

} // namespace doc
