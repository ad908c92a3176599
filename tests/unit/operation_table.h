// The document operations' tables: the document before (outlines drawn one
// after another), the operation, and the document after or the refusal with
// its reason. A document is shown as one line per sector: its corners, then
// the portal of each wall ("s" for a sealed pair); its heights, where a case
// gives them, as "floor/ceiling" per sector.
#pragma once

#include "document_support.h"

#include "document/operations.h"
#include "map/float_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace operation_table {

using doc::Document;
using doc::Result;

inline std::string layout(const Document& d) {
    std::string out;
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const doc::DocSector& sector = d.sectors[s];
        out += std::to_string(s + 1) + ":";
        for (glm::vec2 p : sector.points) {
            out += " " + floatText(p.x) + "," + floatText(p.y);
        }
        out += " |";
        for (const doc::DocWall& w : sector.walls) {
            out += w.sealed ? " s" : " " + std::to_string(w.portal);
        }
        out += "\n";
    }
    return out;
}

inline std::string heights(const Document& d) {
    std::string out;
    for (const doc::DocSector& sector : d.sectors) {
        out += (out.empty() ? "" : " ") + floatText(sector.floor) + "/" + floatText(sector.ceiling);
    }
    return out;
}

// Draws the outlines one after another; each must be accepted.
inline Document drawn(const std::vector<std::vector<glm::vec2>>& outlines) {
    Document d;
    for (const auto& outline : outlines) {
        const Result r = doc::draw_sector(d, outline);
        EXPECT_TRUE(r.ok) << r.reason;
    }
    return d;
}

// Two operations in a row: the second only when the first is done.
inline Result then(Result first, const std::function<Result()>& second) {
    return first.ok ? second() : first;
}

struct Case {
    const char* name;
    std::vector<std::vector<glm::vec2>> before;
    std::function<Result(Document&)> operation;
    const char* after;  // the layout after, when the operation succeeds
    const char* reason; // a part of the refusal's reason, when it is refused
    const char* step = "";
    const char* heights = ""; // the heights after, when given
};

// The report without its warnings of coordinates past 2^24, which maps far
// out get whatever an operation does.
inline std::string without_coarse(const std::string& report) {
    std::string kept;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end == std::string::npos ? end : end - at + 1);
        if (line.find("is past 16777216 (2^24)") == std::string::npos) {
            kept += line;
        }
        at = end == std::string::npos ? report.size() : end + 1;
    }
    return kept;
}

inline void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = drawn(c.before);
        const Document before = d;
        const Result r = c.operation(d);
        if (c.reason == nullptr) {
            ASSERT_TRUE(r.ok) << r.reason;
            EXPECT_EQ(layout(d), c.after);
            if (*c.step != '\0') {
                EXPECT_EQ(r.step, c.step);
            }
            if (*c.heights != '\0') {
                EXPECT_EQ(heights(d), c.heights);
            }
            if (!d.sectors.empty()) { // with none, the start point is in no sector
                EXPECT_EQ(without_coarse(check_text(d)), "") << doc::write_document(d);
            }
        } else {
            EXPECT_FALSE(r.ok) << layout(d);
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
            EXPECT_TRUE(d == before) << "a refused operation changed the document";
        }
    }
}

} // namespace operation_table
