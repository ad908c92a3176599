// The mechanical fixes, each an operation: it edits a copy of the document
// and ends in finish() (edit.cpp), or refuses.
#include "document/problems.h"

#include "edit.h"
#include "twin_search.h"

#include "document/outline.h"

#include <algorithm>

namespace doc {

using namespace edit;

namespace {

// Links the wall and the wall running back along it as a portal pair, by the first of three ways
// that works: a twin that already matches end to end, this wall split where several shorter walls
// run back, or the target's longer wall split at this one's ends. The work is done on a copy, so a
// refusal at any step leaves the caller's document as it was.
Result complete_portal(Document& doc, const Fix& fix) {
    Document d = doc;
    DocSector& a = d.sectors[fix.sector];
    const std::size_t k = fix.wall;
    const long target = portal_sector(d, a.walls[k].portal);
    Twin twin{};
    std::size_t j = 0;
    std::string split;
    // portal_sector may give a negative number for no target, so that is tested before the cast to
    // an unsigned index. A portal to the wall's own sector has no other outline to split.
    if (!find_twin(d, fix.sector, k, twin) && target >= 0 &&
        static_cast<std::size_t>(target) != fix.sector) {
        const std::vector<glm::vec2> inner =
            spanned_corners(d, fix.sector, k, static_cast<std::size_t>(target));
        if (!inner.empty()) {
            // Split this wall where the walls running back meet it; each piece
            // then has its twin.
            Compiled c;
            std::string reason;
            compile_document(doc, c, reason);
            std::string step = "split " + wall_name(c, fix.sector, k) + " at";
            // Each insertion cuts the piece at k + i in two, so the next corner belongs to the
            // piece after it. Two corners on wall 3 give pieces 3, 4 and 5, which needs the
            // corners in order from the wall's start to its end.
            for (std::size_t i = 0; i < inner.size(); ++i) {
                insert_point(a, k + i, inner[i]);
                step += (i == 0 ? " " : " and ") + point_text(inner[i]);
            }
            const std::string limit = limits_fault(d);
            if (!limit.empty()) {
                return refuse(limit);
            }
            // There is one more piece than there are corners, hence the <=. Should one piece lack
            // a twin, the whole fix is refused rather than linking only some of them.
            for (std::size_t i = 0; i <= inner.size(); ++i) {
                Twin piece{};
                if (!find_twin(d, fix.sector, k + i, piece)) {
                    return refuse("no wall runs back along it");
                }
                // A portal holds the sector's index plus one, since 0 stands for a solid wall. The
                // twin found for a piece decides its sector, not the old target.
                d.sectors[fix.sector].walls[k + i].portal = static_cast<int32_t>(piece.sector + 1);
                d.sectors[piece.sector].walls[piece.wall].portal =
                    static_cast<int32_t>(fix.sector + 1);
                d.sectors[fix.sector].walls[k + i].sealed = false;
                d.sectors[piece.sector].walls[piece.wall].sealed = false;
            }
            doc = std::move(d);
            settle_notes(doc);
            return done(step + " for the portal pairs of its pieces");
        }
    }
    // Runs again even when the first search succeeded, as twin is needed below. When it fails, j
    // receives the target's wall that contains this one.
    if (!find_twin(d, fix.sector, k, twin)) {
        if (target < 0 || static_cast<std::size_t>(target) == fix.sector ||
            !containing_wall(d, fix.sector, k, static_cast<std::size_t>(target), j)) {
            return refuse("no wall runs back along it");
        }
        // Split the longer wall at the ends of this one.
        Compiled c;
        std::string reason;
        compile_document(doc, c, reason);
        // The name comes from the document as it was before the split, so the step speaks of the
        // wall by its old number.
        split = "split " + wall_name(c, static_cast<std::size_t>(target), j) + " at";
        DocSector& b = d.sectors[static_cast<std::size_t>(target)];
        const glm::vec2 p = a.points[k], q = wall_end(a, k);
        // The target's wall runs the other way, so q comes first along it. For a wall from (0,0)
        // to (2,0) against one from (6,0) to (-2,0), the cut at (2,0) leaves (2,0) to (-2,0), and
        // the cut at (0,0) then makes (2,0) to (0,0), the twin.
        for (glm::vec2 at : {q, p}) {
            // The walls are searched anew for each end, because the first cut has shifted the
            // indexes. An end inside no wall adds neither a point nor words to the step.
            bool inside = false;
            for (std::size_t i = 0; i < b.points.size(); ++i) {
                inside = inside || inside_wall(at, b.points[i], wall_end(b, i));
            }
            if (inside) {
                // The text ends in the 't' of "at" until a point has been added, which tells the
                // first point from the second.
                split += (split.back() == 't' ? " " : " and ") + point_text(at);
            }
            for (std::size_t i = 0; i < b.points.size(); ++i) {
                if (inside_wall(at, b.points[i], wall_end(b, i))) {
                    insert_point(b, i, at);
                    break;
                }
            }
        }
        // The split has changed the target's walls, so twin must be found again before its indexes
        // are used.
        if (!find_twin(d, fix.sector, k, twin)) {
            return refuse("no wall runs back along it");
        }
    }
    const std::string limit = limits_fault(d);
    if (!limit.empty()) {
        return refuse(limit);
    }
    DocWall& w = d.sectors[fix.sector].walls[k];
    DocWall& back = d.sectors[twin.sector].walls[twin.wall];
    w.portal = static_cast<int32_t>(twin.sector + 1);
    back.portal = static_cast<int32_t>(fix.sector + 1);
    w.sealed = back.sealed = false;
    doc = std::move(d);
    settle_notes(doc);
    // The last "wall " in the fix's name starts the part that names the wall. A name without it
    // would make substr throw, so a fix of this kind must carry it.
    return done(split.empty() ? fix.name
                              : split + " for the portal pair of " +
                                    fix.name.substr(fix.name.rfind("wall ")));
}

// Closes each gap of an open outline where a wall ends away from the next
// one's start: the next wall starts where this one ends when only this one
// runs along a wall of another sector (so that the pair holds), otherwise
// this one ends where the next starts.
void close_gaps(Document& d, std::size_t s) {
    DocSector& a = d.sectors[s];
    const std::size_t n = a.points.size();
    // New starts go into a copy, so that each wall is judged by the outline as it was and not by a
    // start moved one turn earlier.
    std::vector<glm::vec2> starts = a.points;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        const glm::vec2 end = a.open_ends[k];
        Twin twin{};
        // If wall 0 ends at (4,0) and wall 1 starts at (4,1), wall 1's start becomes (4,0) when
        // only wall 0 runs back along another wall. Otherwise the start stays, and wall 0 ends at
        // (4,1) once the open ends are cleared.
        if (end != a.points[next] && runs_back(d, s, a.points[k], end, twin) &&
            !runs_back(d, s, a.points[next], a.open_ends[next], twin)) {
            starts[next] = end;
        }
    }
    a.points = starts;
    a.open_ends.clear();
}

// Moves the wall's two corners onto the wall found beside it, then links the pair. The neighbour's
// wall stays where it is.
Result snap_and_link(Document& doc, const Fix& fix) {
    Twin near{};
    if (!near_twin(doc, fix.sector, fix.wall, near)) {
        return refuse("no wall lies beside it");
    }
    Document d = doc;
    const DocSector& a = doc.sectors[fix.sector];
    const DocSector& b = doc.sectors[near.sector];
    // The two walls run in opposite directions, so this wall's start goes to the other's end and
    // its end to the other's start. The points are copied from the untouched document, not from
    // the one being edited.
    const glm::vec2 from[2] = {a.points[fix.wall], wall_end(a, fix.wall)};
    const glm::vec2 to[2] = {wall_end(b, near.wall), b.points[near.wall]};
    std::vector<bool> shaped(d.sectors.size(), false);
    // Corners of other sectors at exactly the same place move too, so walls that met there still
    // meet. The near sector is left out because it is the target of the snap.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (glm::vec2& p : d.sectors[s].points) {
            for (int e = 0; e < 2; ++e) {
                if (p == from[e] && s != near.sector) {
                    p = to[e];
                    shaped[s] = true;
                }
            }
        }
    }
    // Make the pair, then let the pairing keep it.
    Document moved = d;
    Twin twin{};
    // Matching ends are not taken for granted: the pair is linked only if the search finds a true
    // twin after the move.
    if (!find_twin(moved, fix.sector, fix.wall, twin)) {
        return refuse("the walls do not meet after the snap");
    }
    moved.sectors[fix.sector].walls[fix.wall].portal = static_cast<int32_t>(twin.sector + 1);
    moved.sectors[twin.sector].walls[twin.wall].portal = static_cast<int32_t>(fix.sector + 1);
    // This sector did not move, but its wall's portal has changed, so finish() is told of it as
    // well.
    shaped[twin.sector] = true;
    return finish(doc, moved, shaped, done(fix.name), false);
}

// Replaces the sector by its convex pieces. The first keeps the sector's slot and the rest go to
// the end, so the indexes of the other sectors, and the portals built on them, stay valid.
Result split_concave(Document& doc, const Fix& fix) {
    const DocSector& a = doc.sectors[fix.sector];
    const std::vector<Outline> pieces = convex_pieces(a.points);
    if (pieces.size() < 2) {
        return refuse(sector_name(fix.sector) + " cannot be split into convex pieces");
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Starting from a copy gives each piece the sector's own properties. Only the outline and
        // walls are replaced, and pieces after the first drop the notes so that these are not
        // repeated.
        DocSector s = a;
        s.points = pieces[i];
        s.walls.assign(s.points.size(), DocWall{});
        if (i > 0) {
            s.notes = Notes{};
        }
        // The walls of the outline keep their state and comments.
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const glm::vec2 p = s.points[k], q = wall_end(s, k);
            for (std::size_t j = 0; j < a.points.size(); ++j) {
                // Either direction counts as the same wall. A wall that matches none is a new cut
                // and keeps the default state.
                if ((a.points[j] == p && wall_end(a, j) == q) ||
                    (a.points[j] == q && wall_end(a, j) == p)) {
                    s.walls[k] = a.walls[j];
                }
            }
        }
        if (i == 0) {
            d.sectors[fix.sector] = std::move(s);
            shaped[fix.sector] = true;
        } else {
            d.sectors.push_back(std::move(s));
            shaped.push_back(true);
        }
    }
    // Walls that faced the sector face whichever piece they now touch.
    std::vector<bool> linked = shaped;
    // These sectors keep their shape, but a portal to the old slot may now belong to an appended
    // piece, so they must be linked again too.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (const DocWall& w : d.sectors[s].walls) {
            if (w.portal == static_cast<int32_t>(fix.sector + 1)) {
                linked[s] = true;
            }
        }
    }
    // The step names the pieces' slots: the sector's own, then new ones at the end.
    std::string slots = std::to_string(fix.sector + 1);
    // Splitting sector 3 of 5 into three pieces gives "3, 6 and 7". The count is taken from the
    // old document, as d has already grown.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        slots += (i + 1 == pieces.size() ? " and " : ", ") + std::to_string(doc.sectors.size() + i);
    }
    Result r = done(fix.name + " " + slots);
    // These are indexes from 0, one less than the numbers in the step: 5 and 6 in the same
    // example.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        r.created.push_back(doc.sectors.size() + i - 1);
    }
    return finish(doc, d, linked, r, false);
}

} // namespace

// Checks that the sector and wall still exist before any indexing, then edits a copy or hands over
// to one of the helpers above, which make their own.
Result apply_fix(Document& doc, const Fix& fix) {
    if (fix.sector >= doc.sectors.size()) {
        return refuse(sector_name(fix.sector) + " does not exist");
    }
    DocSector& a = doc.sectors[fix.sector];
    // These two kinds act on the whole outline, so their wall index is not checked and must not be
    // used.
    const bool wall_fix = fix.kind != Fix::SplitConcave && fix.kind != Fix::CloseOutline;
    if (wall_fix && fix.wall >= a.points.size()) {
        return refuse("wall " + std::to_string(fix.wall) + " of " + sector_name(fix.sector) +
                      " does not exist");
    }
    Document d = doc;
    DocSector& s = d.sectors[fix.sector];
    std::vector<bool> shaped(d.sectors.size(), false);
    shaped[fix.sector] = true;
    switch (fix.kind) {
    case Fix::ReverseWall: {
        if (closed(s)) {
            return refuse(sector_name(fix.sector) + "'s outline is closed already");
        }
        // Only an open outline stores an end for each wall. In a closed one the end is the next
        // wall's start, so there would be nothing to swap.
        std::swap(s.points[fix.wall], s.open_ends[fix.wall]);
        bool closes = true;
        // The last wall is compared with the first point. Only when all ends meet the next start
        // exactly can the separate ends be dropped without moving a wall.
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            closes = closes && s.open_ends[i] == s.points[i + 1 < s.points.size() ? i + 1 : 0];
        }
        if (closes) {
            s.open_ends.clear();
        }
        return finish(doc, d, shaped, done(fix.name), false);
    }
    case Fix::CloseOutline:
        if (closed(s)) {
            return refuse(sector_name(fix.sector) + "'s outline is closed already");
        }
        close_gaps(d, fix.sector);
        return finish(doc, d, shaped, done(fix.name), false);
    case Fix::DropZeroWall:
        if (s.points[fix.wall] != wall_end(s, fix.wall)) {
            return refuse("the wall does not have zero length");
        }
        // The ends run parallel to the points, so the wall's end must go with its point or the
        // later ones would belong to the wrong walls.
        if (!closed(s)) {
            s.open_ends.erase(s.open_ends.begin() + static_cast<long>(fix.wall));
        }
        erase_point(s, fix.wall);
        return finish(doc, d, shaped, done(fix.name), false);
    case Fix::SplitConcave:
        return split_concave(doc, fix);
    case Fix::CompletePortal:
        return complete_portal(doc, fix);
    case Fix::MakeSolid:
        // No outline changes here, so the copy replaces the document without going through
        // finish().
        s.walls[fix.wall].portal = 0;
        s.walls[fix.wall].sealed = false;
        doc = std::move(d);
        return done(fix.name);
    case Fix::SnapAndLink:
        return snap_and_link(doc, fix);
    }
    return refuse("unknown fix");
}

} // namespace doc
