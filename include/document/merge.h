// A three-way merge of rooms. The sectors of each side are matched with the
// base's as differences() matches them; each change THEIRS made to a sector
// (its outline, floor, ceiling, id or comments, each on its own), each sector
// it added and each it removed is made in OURS, through the last stage every
// operation ends in, so that what merged is closed, convex, free of
// overlaps, within the limits and joined by portals where it meets its
// neighbours, as the editor joins them. The same change on both sides is
// made once.
//
// A conflict is a change of THEIRS that cannot be made: the two sides
// changed one thing of a sector differently, one side removed a sector the
// other changed, or the change refused (overlap, crossing, limits). It is
// left out, so the result is always OURS with every change of THEIRS that
// merged, and THEIRS's side of the sector is kept in the result as comment
// lines before the sector's record (before the end of the file for a sector
// OURS no longer has).
#pragma once

#include "document/document.h"

#include <string>
#include <vector>

namespace doc {

struct Conflict {
    std::size_t sector; // in the result, or NO_SECTOR where OURS has none
    std::string text;   // "sector 3: both sides changed the floor (ours 0.25, theirs 0.5)"
    static constexpr std::size_t NO_SECTOR = static_cast<std::size_t>(-1);
};

struct MergeResult {
    Document merged;
    std::vector<Conflict> conflicts;
};

MergeResult merge(const Document& base, const Document& ours, const Document& theirs);

// The first line of the comment block that keeps THEIRS's side of a conflict.
extern const char* const THEIRS_MARK; // "# merge conflict: THEIRS has "

} // namespace doc
