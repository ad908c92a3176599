// What changed from one map to another, as its author thinks of it: rooms
// added, removed, moved or reshaped, heights and ids, walls split, portals
// made or closed, the start's view.
//
// Sectors are matched by their outlines, never by their slots: an identical
// outline first (the same corners once corners on a straight line are left
// out, from any corner on), then the greatest shared area, else the sector
// counts as removed and another as added. So a map whose sectors were only
// renumbered, or whose records were reordered, says that alone.
#pragma once

#include "document/document.h"

#include <string>
#include <vector>

namespace doc {

// Which sector of `b` each sector of `a` is (its index), or NO_MATCH.
constexpr std::size_t NO_MATCH = static_cast<std::size_t>(-1);
std::vector<std::size_t> match_sectors(const Document& a, const Document& b);

// One change. Lines are those of the files the documents were opened from
// (of their canonical text for a document made otherwise); 0 where the
// change has no place on that side (a sector added has none in `a`).
struct Difference {
    long line_a = 0;
    long line_b = 0;
    std::string text; // "sector 3: floor 0 -> 0.5", sectors named by their slots
    // The sector the change is of on each side (indices), or NO_MATCH.
    std::size_t sector_a = NO_MATCH;
    std::size_t sector_b = NO_MATCH;
};

// Every change from `a` to `b`, in the order of b's sectors, then those
// removed, then the start; empty when the two are the same map (comments
// included).
std::vector<Difference> differences(const Document& a, const Document& b);

// The changes' texts for a short message: all of them when there are at
// most `most`, otherwise the first most - 1 and "and N more".
std::vector<std::string> in_words(const std::vector<Difference>& changes, std::size_t most = 3);

// The sector the viewer starts in (index), or -1.
long start_sector(const Document& d);

// The plan of `b` as SVG, with the sectors added, changed and removed (those
// of `a`, dashed) drawn apart from those that stayed: by hatching and line
// style, not only by colour, so that it reads in black and white too.
std::string differences_svg(const Document& a, const Document& b,
                            const std::vector<Difference>& changes);

} // namespace doc
