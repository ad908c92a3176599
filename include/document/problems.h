// The problems of a document: the checker's diagnostics of its compiled text,
// mapped back to the sector, wall or point they concern, plus what only the
// document sees (walls that nearly coincide). A mechanical fix is an
// operation like any other: one undo step.
#pragma once

#include "document/document.h"
#include "document/operations.h"
#include "map/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace doc {

struct Fix {
    enum Kind {
        ReverseWall,    // swap a wall's ends: the open outline then closes
        CloseOutline,   // each wall of the sector ends where the next starts
        DropZeroWall,   // remove a zero-length wall
        SplitConcave,   // replace a concave sector by convex pieces joined by portals
        CompletePortal, // give the portal its twin: the wall running back gets the portal
        MakeSolid,      // a portal with no twin to be had becomes a solid wall
        SnapAndLink,    // move the ends of a nearly coincident wall onto the other's, and pair them
    } kind;
    std::size_t sector = 0;
    std::size_t wall = 0;
    std::string name; // what it does, for a button or menu ("reverse wall 7")
};

struct Problem {
    Severity severity = Severity::Warning;
    std::string text;
    long line = 0; // in write_document's text: the line the problem will be reported on
    enum Target { Map, Sector, Wall, LooseWall } target = Map;
    std::size_t sector = 0; // Sector, Wall
    std::size_t wall = 0;   // Wall (index in the sector; also its start point), LooseWall
    bool placed = false;    // `where` is the map point the problem is at
    glm::vec2 where{0.0f, 0.0f};
    bool line_length = false; // about a line of the saved text, not its record
    std::optional<Fix> fix;
};

// The problems, in the order of their lines.
std::vector<Problem> find_problems(const Document& doc);

// The checker's report of the compiled text as it stands.
MapCheck check_document(const Document& doc);

// Applies a fix as an operation (refused like any other when it cannot hold).
Result apply_fix(Document& doc, const Fix& fix);

// Walls closer than this to another wall, without coinciding, are "nearly
// coincident": a problem with the snap-and-link fix (the checker's rule).
using ::NEAR_DISTANCE;

} // namespace doc

namespace doc {

// What fixing everything mechanical did, for `sectormap fix`, in the terms of
// the file the document was opened from: walls by the number of the record
// they came from (a piece of a split one with its ends, "a new wall" with
// its ends for one the file did not have), lines the file's.
struct FixReport {
    // Each fix applied, then a line for each wall it dropped, split, moved or
    // gave another portal ("wall 7: portal 0 -> 2, twin of wall 12").
    std::vector<std::string> changes;
    // The problems that need the author's decision, as they stand at the end,
    // each with the file's line of its record.
    std::vector<Problem> left;
};

// Applies every mechanical fix until none is left: completes half-made portal
// pairs (splitting the wall running back where a portal needs it), reverses
// or closes open outlines, drops zero-length walls, snaps portals onto the
// walls they nearly meet and links them, splits concave sectors. Left to the
// author: a portal with no wall running back at all (making it solid changes
// what the viewer shows), two solid walls that nearly coincide (linking them
// opens a way), an outline that a shifted range of walls explains, and fixes
// that undo each other, which are dropped when the document comes back to
// where it was. A document whose text the checker has nothing to say about
// comes back unchanged.
FixReport fix_everything(Document& doc);

} // namespace doc
