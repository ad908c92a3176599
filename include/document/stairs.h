// Stairs and ramps: sectors whose floors (or ceilings) climb in steps or
// evenly from one to the next. Each is one operation: it succeeds whole or
// refuses with the reason.
#pragma once

#include "document/heights.h"
#include "document/operations.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace doc {

struct StepOptions {
    float step = 0.25f;          // each floor this much above the one before (below when negative)
    bool raise_ceilings = false; // each ceiling moves with its floor; otherwise it stays
    // Instead of the step: the first step's floor and the last one's, the
    // steps between them evenly ("from 0 down to -1 in 4 steps").
    std::optional<float> first;
    std::optional<float> last;
};

// The floor of step j (0 the first) of `count`, from the first sector's
// floor `from`; a step of 0, or a first height equal to the last, makes no
// stairs and is refused with the reason (empty when the options are sound).
std::string step_fault(const StepOptions& options);
double step_floor(const StepOptions& options, double from, std::size_t j, std::size_t count);

// Cuts the closed convex sector `sector` into `count` strips of equal
// depth, measured square from its wall `wall` (the first strip stands on it): the
// cuts run parallel to it. Each strip's floor is a step above the one before
// (below, for a negative step), or they run from the first height to the last;
// the strips are joined by portals, and a neighbour's wall that a cut meets
// is split there so that it pairs with each strip. The first strip keeps the
// sector's slot, id and comments; the others are added after the last
// sector, in order (Result::created lists all of them, the first first).
// Refused for fewer than 2 strips, an open or concave sector, a cut that no
// float point lies on exactly, or past the limits.
Result split_into_steps(Document& doc, std::size_t sector, std::size_t wall, std::size_t count,
                        const StepOptions& options);

// The sectors, in the order given (the order they were selected), get floors
// rising (or, for a negative step, falling) by the step from the first one's
// floor, which stays; or from the first height to the last.
Result make_stairs(Document& doc, const std::vector<std::size_t>& sectors,
                   const StepOptions& options);

// Sets the floors, ceilings or both of the sectors evenly between the first
// one's and the last one's, which stay: each sector by where its centroid
// falls along the line from the first's centroid to the last's (its
// projection on that line, clamped to the two ends).
Result ramp(Document& doc, const std::vector<std::size_t>& sectors, Surface surface);

} // namespace doc
