// What the inspector's fields read and show: numbers and heights as typed
// (anything else is refused with the reason), and the value several
// selected sectors share, or none when it is mixed.
#pragma once

#include "document/document.h"
#include "document/heights.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// `text` as it fits `width` by `measure` (the width of a text as drawn):
// whole, or cut at a character boundary (UTF-8 sequences kept whole) and
// ended with "..."; at the least "...".
std::string fitted_text(const std::string& text, float width,
                        const std::function<float(const std::string&)>& measure);

// A finite float, the whole text (spaces around it aside). False with the
// reason, naming the field: `the floor "abc" is not a number`.
bool parse_number(const std::string& text, const std::string& field, float& value,
                  std::string& reason);

// A height for several sectors at once: a number sets it, a number with a
// sign changes each one's own by it ("=" before a negative number sets it).
bool parse_height(const std::string& text, const std::string& field, doc::HeightValue& value,
                  std::string& reason);

// A whole number that fits a record's 32 bits, likewise.
bool parse_whole(const std::string& text, const std::string& field, int32_t& value,
                 std::string& reason);

// The value of `field` the sectors all have, or none when they differ (or
// there are none).
std::optional<float> shared_value(const doc::Document& d, const std::vector<std::size_t>& sectors,
                                  float doc::DocSector::*field);
