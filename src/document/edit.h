// What the operations and the fixes share: the last stage of every edit, and
// the wall helpers it needs.
#pragma once

#include "document/operations.h"

#include <array>
#include <string>
#include <vector>

namespace doc::edit {

struct Twin {
    std::size_t sector;
    std::size_t wall;
};

std::string sector_name(std::size_t s); // "sector 3" for index 2: the slot's number
// The compiled slot of wall k of sector s, and "wall N" by it.
std::size_t wall_slot(const Compiled& c, std::size_t s, std::size_t k);
std::string wall_name(const Compiled& c, std::size_t s, std::size_t k);
std::string plural(std::size_t n, const char* one, const char* many);
Result refuse(std::string reason);
Result done(std::string step);
bool closed(const DocSector& s);
bool finite(glm::vec2 p);

// The wall of another closed sector that runs wall k of sector s the other way.
bool find_twin(const Document& d, std::size_t s, std::size_t k, Twin& twin);

// The same for a wall of sector s from p to q (an open outline's wall as written).
bool runs_back(const Document& d, std::size_t s, glm::vec2 p, glm::vec2 q, Twin& twin);

// The same for many walls of one unchanging document: its walls sorted by their ends.
class WallIndex {
  public:
    explicit WallIndex(const Document& d);
    bool twin(const Document& d, std::size_t s, std::size_t k, Twin& twin) const;

  private:
    struct Entry {
        std::array<float, 4> key; // start x, y, end x, y
        Twin wall;
    };
    std::vector<Entry> walls_;
};

// Inserts `at` after point k: wall k is split there, both halves keeping its state.
void insert_point(DocSector& s, std::size_t k, glm::vec2 at);

// Drops point k with the wall that starts there; its comments go to the wall before.
void erase_point(DocSector& s, std::size_t k);

// Which limit of the tables the document exceeds, or empty.
std::string limits_fault(const Document& d);

// Pairs the shared edges of the sectors marked in `linked` and of the walls
// facing them: a shared edge is a portal pair unless both sides are sealed,
// an edge no longer shared is solid.
void relink(Document& d, const std::vector<bool>& linked);

// Removes sectors, renumbering every portal; walls onto a removed sector become solid.
void remove_sectors(Document& d, std::vector<std::size_t> gone);

// Ends an edit of `d`, a copy of `doc`: `shaped` marks the sectors whose
// outlines changed. Strict (every operation): they are closed and must be
// convex, simple and free of overlaps, their new corners beside a
// corner of another sector take it, and no wall of theirs may nearly
// coincide with another's without meeting it. Not strict (a fix, which mends one
// thing of a file's sector and makes nothing else worse): their shapes are
// left as they are. Then T-junctions are split, the limits checked and the
// shared edges paired; `doc` becomes `d` and `result` is returned, or `doc`
// stays and the refusal is returned.
Result finish(Document& doc, Document& d, std::vector<bool> shaped, Result result,
              bool strict = true);

// A float point exactly on the wall p-q as every check of the map sees it
// (no bend: a neighbour's wall along it still meets it), within half the
// near distance of the point a fraction t of the way along; false when there
// is none. Of those, one of the coarsest binary grid: moved by steps of a
// grid, it stays exact.
bool point_on_wall(glm::vec2 p, glm::vec2 q, double t, glm::vec2& out);

// Where a cut from `from` (inside the convex, counter-clockwise outline)
// along `dir` leaves it: a position along its outline (wall index plus the
// fraction along it; a whole number for a corner) and a point exactly on the
// wall (point_on_wall), or the wall's corner when that is within `reach`.
// False when the cut meets no wall or no float point lies on it there.
struct Exit {
    double position;
    glm::vec2 at;
};
bool exit_point(const std::vector<glm::vec2>& outline, glm::dvec2 from, glm::dvec2 dir,
                double reach, Exit& out);

// The corner b runs straight on from a to c as every check sees it.
bool straight(glm::vec2 a, glm::vec2 b, glm::vec2 c);

// centre + sign * (p - from) as a float, exactly or not at all (false): a
// coordinate moved, or turned a quarter, and never rounded.
bool exact_offset(float centre, float from, float p, double sign, float& out);

} // namespace doc::edit
