// What opening a map text and writing the canonical one agree on: what one
// read of the loader takes, and where the comments around a record go.
#pragma once

#include "document/document.h"

#include "map/reader.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace doc::layout {

constexpr std::size_t PIECE = map_reader::LINE_BUFFER - 1; // characters one read takes

inline bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

inline std::string rstrip(std::string text) {
    while (!text.empty() && is_space(text.back())) {
        text.pop_back();
    }
    return text;
}

// Equal, and the same in the sign of a zero: written the same.
inline bool same_bits(glm::vec2 a, glm::vec2 b) {
    return a == b && std::signbit(a.x) == std::signbit(b.x) &&
           std::signbit(a.y) == std::signbit(b.y);
}

// Splits the text before a section's first record: the section's heading up
// to its last blank line, the record's own comments after it.
void split_heading(const std::string& pending, std::string& heading, std::string& own);

// Moves the text after a record's values that its line cannot take to a
// comment line before the record; what moved is told in `report`.
void tell_moved_text(Document& doc, std::vector<OpenNote>& report);

} // namespace doc::layout
