// The move is exact or refused: each new coordinate is an old one less the
// chosen point's, perhaps negated, plus 1, never rounded (exact_offset).
// Exact moves keep every coincidence, straight line and portal as it was.
#include "document/start.h"

#include "document/outline.h"

#include "edit.h"

#include "map/map.h"

#include <cmath>

namespace doc {

using namespace edit;

namespace {

// The point turned about `at` so that `facing` points along -y, with `at` at (1, 1).
bool placed(glm::vec2 p, glm::vec2 at, Facing facing, glm::vec2& out) {
    switch (facing) {
    case Facing::up:
        return exact_offset(1, at.x, p.x, 1, out.x) && exact_offset(1, at.y, p.y, 1, out.y);
    case Facing::right: // +x becomes -y: (x, y) -> (y, -x)
        return exact_offset(1, at.y, p.y, 1, out.x) && exact_offset(1, at.x, p.x, -1, out.y);
    case Facing::down:
        return exact_offset(1, at.x, p.x, -1, out.x) && exact_offset(1, at.y, p.y, -1, out.y);
    case Facing::left: // -x becomes -y: (x, y) -> (-y, x)
        return exact_offset(1, at.y, p.y, -1, out.x) && exact_offset(1, at.x, p.x, 1, out.y);
    }
    return false;
}

// Moves p in place; otherwise the reason, naming it as `what`.
std::string place(glm::vec2& p, glm::vec2 at, Facing facing, const std::string& what) {
    glm::vec2 to;
    if (!placed(p, at, facing, to)) {
        return what + " " + point_text(p) +
               " would not stay exactly where it is against the others: its new coordinates "
               "need more digits than a float holds";
    }
    p = to;
    return "";
}

} // namespace

const char* facing_name(Facing facing) {
    switch (facing) {
    case Facing::up:
        return "up";
    case Facing::right:
        return "right";
    case Facing::down:
        return "down";
    case Facing::left:
        return "left";
    }
    return "";
}

Result set_start(Document& doc, glm::vec2 at, Facing facing) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        return refuse("the start is not a finite number");
    }
    if (at == glm::vec2{1.0f, 1.0f} && facing == Facing::up) {
        return refuse("the viewer already starts at (1, 1) facing up");
    }
    Document d = doc;
    std::string fault;
    for (std::size_t s = 0; s < d.sectors.size() && fault.empty(); ++s) {
        DocSector& sector = d.sectors[s];
        for (std::size_t k = 0; k < sector.points.size() && fault.empty(); ++k) {
            fault = place(sector.points[k], at, facing, sector_name(s) + "'s corner");
        }
        for (std::size_t k = 0; k < sector.open_ends.size() && fault.empty(); ++k) {
            fault = place(sector.open_ends[k], at, facing,
                          "the end of " + sector_name(s) + "'s wall " + std::to_string(k));
        }
    }
    for (std::size_t w = 0; w < d.loose_walls.size() && fault.empty(); ++w) {
        LooseWall& loose = d.loose_walls[w];
        const std::string name = "loose wall " + std::to_string(w + 1) + "'s";
        fault = place(loose.start, at, facing, name + " start");
        if (fault.empty()) {
            fault = place(loose.end, at, facing, name + " end");
        }
    }
    if (!fault.empty()) {
        return refuse(fault);
    }
    // The viewer's own lookup, at the start it will use.
    Compiled compiled;
    std::string reason;
    if (!compile_document(d, compiled, reason)) {
        return refuse(reason);
    }
    if (get_sector_at(compiled.map, 1.0f, 1.0f) < 0) {
        return refuse(point_text(at) + " is in no sector: the viewer would start outside the map");
    }
    doc = std::move(d);
    return done("set start at " + point_text(at) + " facing " + facing_name(facing));
}

} // namespace doc
