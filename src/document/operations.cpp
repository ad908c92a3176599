// Every operation edits a copy of the document and hands it to finish()
// (edit.cpp), which checks the copy and pairs its shared edges again. Only a
// copy that passes replaces the document.
#include "document/operations.h"

#include "document/outline.h"
#include "edit.h"

#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace doc {

namespace {

using namespace edit;

// The outline closes from its last point back to its first, so a closing click that repeats the
// first point is dropped: a square given as five points, the fifth equal to the first, becomes
// four. A lone point is left as it is, for the shape check to judge.
Outline prepared_outline(const std::vector<glm::vec2>& points) {
    Outline o = points;
    if (o.size() > 1 && o.front() == o.back()) {
        o.pop_back();
    }
    return o;
}

// The draw's shape rules and the pieces it would add.
Result plan_draw(const Document& doc, const std::vector<glm::vec2>& points,
                 const DrawOptions& options, std::vector<Outline>& pieces) {
    Outline o = prepared_outline(points);
    // Finiteness comes first: the shape, area and convexity tests below compare and multiply these
    // coordinates, and a NaN or infinity would make their answers meaningless.
    for (glm::vec2 p : o) {
        if (!finite(p)) {
            return refuse("a point is not a finite number");
        }
    }
    if (!std::isfinite(options.floor) || !std::isfinite(options.ceiling)) {
        return refuse("a height is not a finite number");
    }
    if (options.ceiling <= options.floor) {
        return refuse("the ceiling " + floatText(options.ceiling) + " is at or below the floor " +
                      floatText(options.floor));
    }
    glm::vec2 at;
    // An empty string means no fault; otherwise the text is the refusal itself.
    const std::string fault = simple_fault(o, at);
    if (!fault.empty()) {
        return refuse(fault);
    }
    // A negative signed area means the outline runs the opposite way round. Reversing from the
    // second corner on turns the direction but keeps the first corner first: A B C D becomes A D C
    // B. The first corner matters because the floor is fanned from it.
    if (area2(o) < 0) {
        std::reverse(o.begin() + 1, o.end());
    }
    // On failure `at` holds the corner that breaks convexity, which the refusal below names.
    if (convex(o, at)) {
        pieces = {o};
    } else if (!options.split_concave) {
        return refuse("the outline is not convex at " + point_text(at) +
                      ": the floor is fanned from the first corner (split it into convex "
                      "sectors, or draw them one by one)");
    } else {
        // No pieces back means the split failed, not that there is nothing to draw.
        pieces = convex_pieces(o);
        if (pieces.empty()) {
            return refuse("the outline cannot be split into convex pieces");
        }
    }
    // The limit is tested on the total after the draw, so a split outline is added whole or not at
    // all: with room for two more sectors, one that splits in three is refused.
    if (doc.sectors.size() + pieces.size() > MAX_SECTORS) {
        return refuse("too many sectors: the map would have " +
                      std::to_string(doc.sectors.size() + pieces.size()) +
                      ", and the table holds " + std::to_string(MAX_SECTORS));
    }
    return done(pieces.size() == 1 ? "draw sector"
                                   : "draw " + std::to_string(pieces.size()) + " sectors");
}

// Shared by the trial and the real draw, so both go through the same rules and give the same
// refusals. `commit` decides whether the caller's document is handed to finish() or a throwaway
// copy is.
Result draw(Document& doc, const std::vector<glm::vec2>& points, const DrawOptions& options,
            bool commit) {
    std::vector<Outline> pieces;
    Result plan = plan_draw(doc, points, options, pieces);
    if (!plan) {
        return plan;
    }
    Document d = doc;
    // One flag a sector, in step with d.sectors: true where the outline is new or changed.
    // finish() takes it along with the copy, so a sector added or removed here needs its flag
    // added or removed too.
    std::vector<bool> shaped(d.sectors.size(), false);
    for (const Outline& piece : pieces) {
        DocSector s;
        s.points = piece;
        s.walls.resize(piece.size());
        s.floor = options.floor;
        s.ceiling = options.ceiling;
        // An id of 0 asks for numbering by position: with three sectors present, two pieces get 4
        // and 5. Any other id is given to all the pieces alike.
        s.id = options.id != 0 ? options.id : static_cast<int32_t>(d.sectors.size() + 1);
        // Taken before the push, while the size is still the index the new sector will get.
        plan.created.push_back(d.sectors.size());
        d.sectors.push_back(std::move(s));
        shaped.push_back(true);
    }
    if (!commit) {
        // finish() replaces the document it is given when the copy passes, so the trial gives it
        // one that is dropped on return.
        Document scratch = doc;
        return finish(scratch, d, shaped, plan);
    }
    return finish(doc, d, shaped, plan);
}

bool valid_sector(const Document& doc, std::size_t s) {
    return s < doc.sectors.size();
}

bool valid_point(const Document& doc, PointRef p) {
    // The sector is tested first, as the point count is read through it.
    return valid_sector(doc, p.sector) && p.point < doc.sectors[p.sector].points.size();
}

bool valid_wall(const Document& doc, WallRef w) {
    return valid_sector(doc, w.sector) && w.wall < doc.sectors[w.sector].walls.size();
}

std::string point_name(PointRef p) {
    return "point " + std::to_string(p.point) + " of " + sector_name(p.sector);
}

// Where the selected points are; refused for none, or for one that is not there.
Result positions_of(const Document& doc, const std::vector<PointRef>& points,
                    std::vector<glm::vec2>& positions) {
    if (points.empty()) {
        return refuse("no point is selected");
    }
    // On a refusal the positions gathered so far stay in the vector, so callers must use it only
    // after success. Points of several sectors at one place give the same position several times,
    // which the searches by position don't mind.
    for (PointRef p : points) {
        if (!valid_point(doc, p)) {
            return refuse(point_name(p) + " does not exist");
        }
        positions.push_back(doc.sectors[p.sector].points[p.point]);
    }
    return done("");
}

// Every point of every sector at one of the positions, marking their sectors.
template <typename Visit>
void at_positions(Document& d, const std::vector<glm::vec2>& positions, std::vector<bool>& shaped,
                  Visit&& visit) {
    // Positions match by exact float equality, so corners that are merely close are not taken
    // along. Each index is visited once, so a point moved onto another selected position is not
    // moved again. `visit` may change the point but must not erase it: the loop goes on at k + 1
    // and would skip the one that slid into its place.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        DocSector& sector = d.sectors[s];
        for (std::size_t k = 0; k < sector.points.size(); ++k) {
            if (std::find(positions.begin(), positions.end(), sector.points[k]) !=
                positions.end()) {
                shaped[s] = true;
                visit(sector, k);
            }
        }
    }
}

} // namespace

Result check_draw(const Document& doc, const std::vector<glm::vec2>& points,
                  const DrawOptions& options) {
    // draw() takes a document it may change, hence a copy of the const one.
    Document copy = doc;
    return draw(copy, points, options, false);
}

Result draw_sector(Document& doc, const std::vector<glm::vec2>& points,
                   const DrawOptions& options) {
    return draw(doc, points, options, true);
}

// The selection is turned into positions and every corner at one of them moves, whichever sector
// it belongs to. Picking one sector's corner therefore takes its neighbours' corners with it and
// their shared edges stay shared.
Result move_points(Document& doc, const std::vector<PointRef>& points, glm::vec2 delta) {
    if (!finite(delta)) {
        return refuse("the move is not a finite number");
    }
    std::vector<glm::vec2> positions;
    const Result selected = positions_of(doc, points, positions);
    if (!selected) {
        return selected;
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    std::set<std::pair<float, float>> moved;
    at_positions(d, positions, shaped, [&](DocSector& s, std::size_t k) {
        // Recorded before the shift, by position: a corner three sectors share counts as one point
        // in the step's name.
        moved.insert({s.points[k].x, s.points[k].y});
        s.points[k] += delta;
    });
    // Two finite numbers can still add up to infinity, such as 3e38 + 3e38 in a float, so the sums
    // are tested as well as the delta.
    for (const DocSector& s : d.sectors) {
        for (glm::vec2 p : s.points) {
            if (!finite(p)) {
                return refuse("a point would move beyond the range of numbers");
            }
        }
    }
    return finish(doc, d, shaped, done("move " + plural(moved.size(), "point", "points")));
}

Result place_point(Document& doc, PointRef point, glm::vec2 to) {
    if (!valid_point(doc, point)) {
        return refuse(point_name(point) + " does not exist");
    }
    if (!finite(to)) {
        return refuse("the position is not a finite number");
    }
    // A copy of the position, since the corners compared with it are being overwritten.
    const glm::vec2 from = doc.sectors[point.sector].points[point.point];
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    // The target is assigned, not reached by adding a difference, so the corners land on exactly
    // the same bits and still compare equal.
    at_positions(d, {from}, shaped, [&](DocSector& s, std::size_t k) { s.points[k] = to; });
    return finish(doc, d, shaped, done("place point at " + point_text(to)));
}

// Unlike move_points, this shifts just the chosen sectors' own corners: a neighbour that is not
// chosen stays where it is, and an edge between the two comes apart.
Result move_sectors(Document& doc, const std::vector<std::size_t>& sectors, glm::vec2 delta) {
    if (sectors.empty()) {
        return refuse("no sector is selected");
    }
    if (!finite(delta)) {
        return refuse("the move is not a finite number");
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    for (std::size_t s : sectors) {
        if (!valid_sector(doc, s)) {
            return refuse(sector_name(s) + " does not exist");
        }
        // A sector listed twice would otherwise be shifted by twice the delta.
        if (shaped[s]) {
            continue;
        }
        shaped[s] = true;
        for (glm::vec2& p : d.sectors[s].points) {
            p += delta;
            if (!finite(p)) {
                return refuse("a point would move beyond the range of numbers");
            }
        }
    }
    // Counted from the flags, not the list: sectors 2, 2 and 5 make "2 sectors".
    std::size_t n = 0;
    for (bool b : shaped) {
        n += b ? 1 : 0;
    }
    return finish(doc, d, shaped, done("move " + plural(n, "sector", "sectors")));
}

Result split_wall(Document& doc, WallRef wall, glm::vec2 at) {
    if (!valid_wall(doc, wall)) {
        return refuse("wall " + std::to_string(wall.wall) + " of " + sector_name(wall.sector) +
                      " does not exist");
    }
    // This refers into the untouched document, so the ends stay valid while the copy is edited.
    const DocSector& s = doc.sectors[wall.sector];
    const glm::vec2 a = s.points[wall.wall], b = wall_end(s, wall.wall);
    if (!finite(at) || !inside_wall(at, a, b)) {
        return refuse(point_text(at) + " does not lie inside the wall from " + point_text(a) +
                      " to " + point_text(b));
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    // The point is inserted in the chosen sector here, and finish() gets that sector alone marked
    // as changed.
    shaped[wall.sector] = true;
    insert_point(d.sectors[wall.sector], wall.wall, at);
    return finish(doc, d, shaped, done("split wall"));
}

Result delete_points(Document& doc, const std::vector<PointRef>& points) {
    std::vector<glm::vec2> positions;
    const Result selected = positions_of(doc, points, positions);
    if (!selected) {
        return selected;
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    // This pass just marks the sectors concerned. Erasing has to wait for the backward loop below,
    // as at_positions cannot cope with points vanishing under it.
    at_positions(d, positions, shaped, [](DocSector&, std::size_t) {});
    std::set<std::pair<float, float>> deleted;
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        DocSector& sector = d.sectors[s];
        if (!shaped[s]) {
            continue;
        }
        // An open sector holds one written end for each wall. Once a corner goes, that list no
        // longer lines up with the walls, so it is dropped and each wall ends at the next corner.
        sector.open_ends.clear();
        // Backwards, so an erasure shifts only corners already looked at. The test comes before
        // the decrement because an unsigned index cannot go below 0.
        for (std::size_t k = sector.points.size(); k-- > 0;) {
            if (std::find(positions.begin(), positions.end(), sector.points[k]) !=
                positions.end()) {
                deleted.insert({sector.points[k].x, sector.points[k].y});
                erase_point(sector, k);
            }
        }
    }
    return finish(doc, d, shaped, done("delete " + plural(deleted.size(), "point", "points")));
}

// What a join keeps of the first sector's heights that differs from the
// second's, for the step's name: "" when they agree.
std::string kept_heights(const DocSector& kept, const std::string& kept_name, const DocSector& gone,
                         const std::string& gone_name) {
    // Each entry holds the kept value first and the lost one second. With floors 0 and 8 and
    // ceilings 128 and 96, the result reads like "keeping A's floor 0 and ceiling 128, not B's 8
    // and 96"; a height both share is left out.
    std::vector<std::pair<const char*, std::pair<float, float>>> differ;
    if (kept.floor != gone.floor) {
        differ.push_back({"floor", {kept.floor, gone.floor}});
    }
    if (kept.ceiling != gone.ceiling) {
        differ.push_back({"ceiling", {kept.ceiling, gone.ceiling}});
    }
    if (differ.empty()) {
        return "";
    }
    std::string ours = kept_name + "'s", theirs = gone_name + "'s";
    for (std::size_t i = 0; i < differ.size(); ++i) {
        ours += std::string(i == 0 ? " " : " and ") + differ[i].first + " " +
                floatText(differ[i].second.first);
        theirs += std::string(i == 0 ? " " : " and ") + floatText(differ[i].second.second);
    }
    return "keeping " + ours + ", not " + theirs;
}

// Drops the corners at `ends` where the outline now runs straight on and no
// other sector has a point: what was a corner of the shared edge is in the
// middle of one wall. A corner another sector uses stays, or its edge would
// lose its twin.
void drop_straight_corners(const Document& d, std::size_t self, std::size_t gone,
                           const std::vector<glm::vec2>& ends, DocSector& s) {
    // The two sectors being joined are passed over: `d` is the document from before the join,
    // where both still have their corners at the shared edge.
    auto used_elsewhere = [&](glm::vec2 p) {
        for (std::size_t t = 0; t < d.sectors.size(); ++t) {
            if (t != self && t != gone &&
                std::find(d.sectors[t].points.begin(), d.sectors[t].points.end(), p) !=
                    d.sectors[t].points.end()) {
                return true;
            }
        }
        return false;
    };
    // Backwards because corners are erased on the way, and never below three, the fewest that make
    // an outline.
    for (std::size_t k = s.points.size(); k-- > 0 && s.points.size() > 3;) {
        const std::size_t n = s.points.size();
        // Neighbours wrap round the ends; n is added before subtracting 1 so that k = 0 does not
        // underflow.
        const glm::vec2 prev = s.points[(k + n - 1) % n], p = s.points[k],
                        next = s.points[(k + 1) % n];
        const glm::vec2 in = p - prev, out = next - p;
        // Zero orientation alone also fits a spike that doubles back, so the dot product must be
        // positive too. From (0,0) through (4,0) to (8,0) it is 16 and the corner goes; on to
        // (2,0) instead it is -8 and the corner stays.
        if (std::find(ends.begin(), ends.end(), p) != ends.end() && orient(prev, p, next) == 0 &&
            in.x * out.x + in.y * out.y > 0 && !used_elsewhere(p)) {
            erase_point(s, k);
        }
    }
}

// Joins b into a. The names come from the caller because delete_walls joins several times in a row
// and must go on calling sectors by their numbers from before the first join.
Result join_named(Document& doc, std::size_t a, std::size_t b, const std::string& name_a,
                  const std::string& name_b) {
    if (!valid_sector(doc, a) || !valid_sector(doc, b)) {
        return refuse(sector_name(valid_sector(doc, a) ? b : a) + " does not exist");
    }
    if (a == b) {
        return refuse("a sector cannot be joined with itself");
    }
    const DocSector& A = doc.sectors[a];
    const DocSector& B = doc.sectors[b];
    // The walk below chains each wall's end to another wall's start, which an open outline cannot
    // offer.
    if (!closed(A) || !closed(B)) {
        return refuse((closed(A) ? name_b : name_a) + "'s outline does not close: close it first");
    }
    struct Edge {
        glm::vec2 from, to;
        DocWall wall;
        bool used = false;
    };
    std::vector<Edge> edges;
    std::vector<glm::vec2> shared_ends;
    // Sorts a sector's walls into those shared with the other and those left. A shared wall runs
    // the opposite way in the other sector, from q to p. Called once each way round, this drops
    // both sides of the shared edge.
    auto add = [&](const DocSector& s, const DocSector& other) {
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            const glm::vec2 p = s.points[k], q = wall_end(s, k);
            bool twin = false;
            for (std::size_t j = 0; j < other.points.size(); ++j) {
                twin = twin || (other.points[j] == q && wall_end(other, j) == p);
            }
            if (twin) {
                shared_ends.push_back(p);
                shared_ends.push_back(q);
            } else {
                edges.push_back({p, q, s.walls[k]});
            }
        }
    };
    // A goes first, so the joined outline starts at A's first wall that is not shared, if it has
    // one.
    add(A, B);
    add(B, A);
    if (shared_ends.empty()) {
        return refuse(name_a + " and " + name_b + " share no wall");
    }
    // Walk the walls left; each corner must have one way on.
    Document d = doc;
    // Starting from a copy of A keeps its id, heights and notes; just the points and walls are
    // built anew.
    DocSector joined = A;
    joined.points.clear();
    joined.walls.clear();
    std::size_t at = 0;
    // Take unit squares with corners (0,0) (1,0) (1,1) (0,1) and (1,0) (2,0) (2,1) (1,1). Six
    // walls are left, walked as (0,0) (1,0) (2,0) (2,1) (1,1) (0,1). The corners at (1,0) and
    // (1,1) are then straight, and go unless another sector uses them, leaving four.
    for (std::size_t step = 0; step < edges.size(); ++step) {
        Edge& e = edges[at];
        if (e.used) {
            return refuse("the joined outline would not be one loop");
        }
        e.used = true;
        joined.points.push_back(e.from);
        joined.walls.push_back(e.wall);
        std::size_t found = edges.size();
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if (!edges[i].used && edges[i].from == e.to) {
                // A second unused wall from the same point means the outline meets itself there,
                // and either choice would be a guess.
                if (found != edges.size()) {
                    return refuse("the joined outline would touch itself at " + point_text(e.to));
                }
                found = i;
            }
        }
        // Nothing leads on from here. That is right only when all walls are used and the last ends
        // where the first began; a loop that closes early leaves a second one behind, such as the
        // rim of a hole.
        if (found == edges.size()) {
            if (step + 1 != edges.size() || e.to != edges[0].from) {
                return refuse("the joined outline would not be one loop");
            }
            break;
        }
        at = found;
    }
    drop_straight_corners(doc, a, b, shared_ends, joined);
    d.sectors[a] = std::move(joined);
    std::vector<bool> shaped(d.sectors.size(), false);
    shaped[a] = true;
    // The walls that faced the second sector now face the joined one.
    for (DocSector& s : d.sectors) {
        // Portals count sectors from 1, 0 being solid: joining index 3 into index 1 turns portals
        // of 4 into 2. This must come before the removal, while b still has its old number.
        for (DocWall& w : s.walls) {
            if (w.portal == static_cast<int32_t>(b + 1)) {
                w.portal = static_cast<int32_t>(a + 1);
            }
        }
    }
    remove_sectors(d, {b});
    // Keeps the flags in step with the sectors. If b came before a, a's flag moves down one place
    // just as a does.
    shaped.erase(shaped.begin() + static_cast<long>(b));
    // A and B refer into `doc`, which finish() may replace, so their heights are read before that
    // call.
    const std::string kept = kept_heights(A, name_a, B, name_b);
    return finish(doc, d, shaped, done(kept.empty() ? "join sectors" : "join sectors, " + kept));
}

Result join_sectors(Document& doc, std::size_t a, std::size_t b) {
    return join_named(doc, a, b, sector_name(a), sector_name(b));
}

// Deleting a wall means one of two things. A wall with a twin goes by joining the two sectors; any
// other goes by deleting the corner at its end, so that it merges with the wall after it. The
// walls are sorted into the two kinds on the untouched document, before indices start to move.
Result delete_walls(Document& doc, const std::vector<WallRef>& walls) {
    if (walls.empty()) {
        return refuse("no wall is selected");
    }
    std::vector<glm::vec2> ends;
    std::vector<std::pair<glm::vec2, glm::vec2>> joins; // a shared wall, by its ends
    for (WallRef w : walls) {
        if (!valid_wall(doc, w)) {
            return refuse("wall " + std::to_string(w.wall) + " of " + sector_name(w.sector) +
                          " does not exist");
        }
        const DocSector& s = doc.sectors[w.sector];
        Twin twin{};
        if (closed(s) && find_twin(doc, w.sector, w.wall, twin)) {
            joins.push_back({s.points[w.wall], wall_end(s, w.wall)});
        } else {
            ends.push_back(wall_end(s, w.wall));
        }
    }
    Document d = doc;
    if (!ends.empty()) {
        std::vector<PointRef> points;
        for (std::size_t s = 0; s < d.sectors.size(); ++s) {
            for (std::size_t k = 0; k < d.sectors[s].points.size(); ++k) {
                if (std::find(ends.begin(), ends.end(), d.sectors[s].points[k]) != ends.end()) {
                    points.push_back({s, k});
                }
            }
        }
        // The written end of a wall in an open outline need not be any sector's point.
        if (points.empty()) {
            return refuse("the wall's end is no corner");
        }
        // Works on the copy, so if a later join is refused the corners deleted here are not lost
        // from the document.
        const Result r = delete_points(d, points);
        if (!r) {
            return r;
        }
    }
    // The sectors' numbers before the joins, for the heights each join keeps.
    std::vector<std::size_t> number(d.sectors.size());
    // number[i] is the original index of the sector now at i. With five sectors, joining 1 and 3
    // leaves 0, 1, 2, 4: the sector now at 3 is still named by 4.
    for (std::size_t s = 0; s < number.size(); ++s) {
        number[s] = s;
    }
    std::string kept;
    // A join that finds no wall is passed over, not refused: when both sides of an edge, or two
    // walls between the same sectors, were selected, the first join has already removed them all.
    for (const auto& [p, q] : joins) {
        // Found again by its ends: indices move as sectors join.
        bool joined = false;
        // The join replaces the sectors: nothing of them is held across it.
        for (std::size_t s = 0; !joined && s < d.sectors.size(); ++s) {
            for (std::size_t k = 0; !joined && k < d.sectors[s].points.size(); ++k) {
                Twin twin{};
                if (d.sectors[s].points[k] == p && wall_end(d.sectors[s], k) == q &&
                    find_twin(d, s, k, twin)) {
                    // The sector with the lower index survives, whichever side was selected, and
                    // its heights are the ones kept.
                    const std::size_t a = std::min(s, twin.sector), b = std::max(s, twin.sector);
                    const std::string name_a = sector_name(number[a]),
                                      name_b = sector_name(number[b]);
                    // Read before the join, which overwrites both sectors.
                    const std::string heights =
                        kept_heights(d.sectors[a], name_a, d.sectors[b], name_b);
                    const Result r = join_named(d, a, b, name_a, name_b);
                    if (!r) {
                        return r;
                    }
                    if (!heights.empty()) {
                        kept += (kept.empty() ? ", " : "; ") + heights;
                    }
                    number.erase(number.begin() + static_cast<long>(b));
                    joined = true;
                }
            }
        }
    }
    // The document changes here, after all deletions and joins have passed, so a refusal on the
    // way leaves it as it was.
    doc = std::move(d);
    return done("delete " + plural(walls.size(), "wall", "walls") + kept);
}

Result delete_sectors(Document& doc, const std::vector<std::size_t>& sectors) {
    if (sectors.empty()) {
        return refuse("no sector is selected");
    }
    for (std::size_t s : sectors) {
        if (!valid_sector(doc, s)) {
            return refuse(sector_name(s) + " does not exist");
        }
    }
    Document d = doc;
    // Marks the sectors that touch a deleted one, so that relink() is told which to link again.
    std::vector<bool> linked(d.sectors.size(), false);
    std::vector<std::size_t> gone = sectors;
    // Sorted for the binary searches, and without repeats so that each flag is erased once below.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    // The neighbours' walls onto the deleted sectors become solid.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (const DocWall& w : d.sectors[s].walls) {
            // A negative result stands for no sector, and must be ruled out before the cast to an
            // unsigned index.
            const long t = portal_sector(d, w.portal);
            if (t >= 0 &&
                std::binary_search(gone.begin(), gone.end(), static_cast<std::size_t>(t))) {
                linked[s] = true;
            }
        }
        // The portals alone would miss a neighbour whose wall is solid, as in a sealed pair, so
        // walls are also matched by their ends.
        for (std::size_t k = 0; k < d.sectors[s].walls.size(); ++k) {
            Twin twin{};
            if (closed(d.sectors[s]) && find_twin(d, s, k, twin) &&
                std::binary_search(gone.begin(), gone.end(), twin.sector)) {
                linked[s] = true;
            }
        }
    }
    remove_sectors(d, gone);
    // From the highest index down, so the lower ones still hold: erasing 1 first would leave index
    // 4 pointing at what was 5.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        linked.erase(linked.begin() + static_cast<long>(*it));
    }
    // This step does not go through finish(), so it links the walls again and settles the notes
    // itself, before the document is replaced.
    relink(d, linked);
    settle_notes(d);
    doc = std::move(d);
    return done("delete " + plural(gone.size(), "sector", "sectors"));
}

Result set_heights(Document& doc, const std::vector<std::size_t>& sectors,
                   std::optional<float> floor, std::optional<float> ceiling) {
    if (sectors.empty()) {
        return refuse("no sector is selected");
    }
    if ((floor && !std::isfinite(*floor)) || (ceiling && !std::isfinite(*ceiling))) {
        return refuse("a height is not a finite number");
    }
    Document d = doc;
    for (std::size_t s : sectors) {
        if (!valid_sector(doc, s)) {
            return refuse(sector_name(s) + " does not exist");
        }
        DocSector& sector = d.sectors[s];
        // A height not given keeps its value, and the pair is tested as it would end up: a floor
        // of 96 alone is refused where the ceiling is 64. As the edits are on the copy, one
        // refused sector leaves all of them unchanged.
        sector.floor = floor.value_or(sector.floor);
        sector.ceiling = ceiling.value_or(sector.ceiling);
        if (sector.ceiling <= sector.floor) {
            return refuse(sector_name(s) + "'s ceiling " + floatText(sector.ceiling) +
                          " would be at or below its floor " + floatText(sector.floor));
        }
    }
    const char* what = floor && ceiling ? "set floor and ceiling"
                       : floor          ? "set floor"
                                        : "set ceiling";
    if (!floor && !ceiling) {
        return refuse("no height is given");
    }
    // No outline or portal has changed, so the copy replaces the document without finish().
    doc = std::move(d);
    return done(std::string(what) +
                (sectors.size() > 1 ? " of " + plural(sectors.size(), "sector", "sectors") : ""));
}

Result set_sector_id(Document& doc, std::size_t sector, int32_t id) {
    if (!valid_sector(doc, sector)) {
        return refuse(sector_name(sector) + " does not exist");
    }
    // Written straight into the document: nothing else can be refused. Any value is taken,
    // including 0 or an id another sector has.
    doc.sectors[sector].id = id;
    return done("set id");
}

std::optional<WallRef> twin_of(const Document& doc, WallRef w) {
    // An open outline is treated as having no twins, the same answer as for a wall that is not
    // there.
    if (!valid_wall(doc, w) || !closed(doc.sectors[w.sector])) {
        return std::nullopt;
    }
    Twin twin{};
    if (!find_twin(doc, w.sector, w.wall, twin)) {
        return std::nullopt;
    }
    return WallRef{twin.sector, twin.wall};
}

Result set_sealed(Document& doc, WallRef wall, bool sealed) {
    // Built from the numbers alone, so it can name a wall that does not exist.
    const std::string name =
        "wall " + std::to_string(wall.wall) + " of " + sector_name(wall.sector);
    if (!valid_wall(doc, wall)) {
        return refuse(name + " does not exist");
    }
    const std::optional<WallRef> twin = twin_of(doc, wall);
    if (!twin) {
        return refuse(name + " shares its edge with no other sector: there is no pair to " +
                      (sealed ? "seal" : "open"));
    }
    DocWall& a = doc.sectors[wall.sector].walls[wall.wall];
    DocWall& b = doc.sectors[twin->sector].walls[twin->wall];
    // Each side leads to the other's sector, counted from 1: for a wall of sector index 0 with its
    // twin in index 2, opening writes 3 and 1.
    const int32_t pa = sealed ? 0 : static_cast<int32_t>(twin->sector + 1);
    const int32_t pb = sealed ? 0 : static_cast<int32_t>(wall.sector + 1);
    // The portals are compared as well as the flags: a pair that is not sealed but lacks a portal
    // on one side still counts as a change, and opening it fills the portal in.
    if (a.sealed == sealed && b.sealed == sealed && a.portal == pa && b.portal == pb) {
        return refuse(name + " is already " + (sealed ? "solid on both sides" : "open"));
    }
    // Both sides change together and after the last refusal, which is why no copy of the document
    // is needed.
    a.sealed = b.sealed = sealed;
    a.portal = pa;
    b.portal = pb;
    return done(sealed ? "seal wall" : "open wall");
}

} // namespace doc
