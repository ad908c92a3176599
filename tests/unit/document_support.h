// What the document tests share: maps as text, and the invariants every
// operation must leave.
#pragma once

#include "document/document.h"
#include "document/problems.h"
#include "map/check.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

inline doc::Document open_text(const std::string& text) {
    doc::Document d;
    std::string reason;
    EXPECT_TRUE(doc::open_document(text, "test.map", d, reason)) << reason;
    return d;
}

inline MapState compiled(const doc::Document& d) {
    doc::Compiled c;
    std::string reason;
    EXPECT_TRUE(doc::compile_document(d, c, reason)) << reason;
    return c.map;
}

// Everything the checker says about the written text, one line each.
inline std::string check_text(const doc::Document& d) {
    std::string out;
    for (const Diagnostic& diagnostic : doc::check_document(d).diagnostics) {
        out += format_diagnostic("map", diagnostic) + "\n";
    }
    return out;
}

// A square room of side `size` with its lower left corner at (x, y),
// counter-clockwise.
inline std::vector<glm::vec2> square(float x, float y, float size = 2.0f) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}
