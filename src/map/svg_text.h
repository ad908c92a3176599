// Text in the plan's SVG and the checker's reports: XML character data and
// JSON strings from any bytes, lines wrapped to a width, and pixel numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace map_svg {

// Text as XML character data or attribute value. A byte that starts no valid
// UTF-8 character, or a character XML does not allow, becomes U+FFFD.
std::string xml(const std::string& text);

// Text as a JSON string, quotes included; the same bytes become U+FFFD.
std::string json(const std::string& text);

// Splits `text` into lines of at most `width` characters (not bytes), between
// words where it can.
std::vector<std::string> wrap(const std::string& text, std::size_t width);

// Pixel numbers, to two decimals at most.
std::string num(double value);

} // namespace map_svg
