// The heights of selected sectors: moved by a step, typed as a value for all
// of them at once, and read back for the inspector. Like every operation
// these succeed whole or refuse with the reason: a change that would put any
// sector's ceiling at or below its floor changes nothing.
#pragma once

#include "document/operations.h"

#include <optional>
#include <string>
#include <vector>

namespace doc {

// Which of a sector's heights an edit changes; `both` moves the sector up or down.
enum class Surface { floor, ceiling, both };

// Moves the floors, ceilings or both of the sectors by `by` (up when positive).
Result shift_heights(Document& doc, const std::vector<std::size_t>& sectors, Surface surface,
                     float by);

// A height as the author types it: "2" or "=-0.5" sets each sector's height
// to the number, "+0.25" and "-1" move each one's own by it (a sign first
// makes it relative; "=" makes a negative number absolute).
struct HeightValue {
    bool relative = false;
    float value = 0.0f;
};

// The typed text as a height, or nothing when it is not one (spaces around it
// are allowed; the number must be finite).
std::optional<HeightValue> parse_height_value(const std::string& text);

// Applies the value to the floors, ceilings or (relative values only) both.
Result apply_height_value(Document& doc, const std::vector<std::size_t>& sectors, Surface surface,
                          HeightValue value);

} // namespace doc
