/*
 * Turns floats into text for export.
 */
#include "map_export.h"

#include "map_check.h"

#include <charconv>

// With no precision given, to_chars writes the shortest text that reads back as the same float.
std::string floatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void write_obj(std::ostream&, const std::string&) {}
void write_mtl(std::ostream&, const std::string&) {}
void write_svg(std::ostream&, const MapCheck&) {}
