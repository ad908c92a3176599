// The checker's look at the tables, as the viewer's lookup and mesh builder
// will use them (checker.h).
#include "checker.h"

#include "map/float_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace map_check {

namespace {

constexpr long WHOLE_MAP_LINE = 1;
// The messages in start_point() spell out (1, 1), so they have to change along with this value.
const glm::vec2 START_POINT{1.0f, 1.0f};
constexpr double PI = 3.14159265358979323846;

std::string point_text(glm::vec2 p) {
    return "(" + floatText(p.x) + ", " + floatText(p.y) + ")";
}

// "1", "1 and 2", "1, 2 and 3"
std::string list_text(const std::vector<std::size_t>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += i + 1 == items.size() ? " and " : ", ";
        }
        text += number(items[i]);
    }
    return text;
}

// Adds in double, since the sum of two large floats can overflow: 3e38 + 3e38 is past the float
// range, though the midpoint 3e38 is not.
glm::vec2 midpoint(const Wall& wall) {
    return {to_float((static_cast<double>(wall.start.x) + wall.end.x) / 2),
            to_float((static_cast<double>(wall.start.y) + wall.end.y) / 2)};
}

} // namespace

// The order matters. find_shifts() settles the wall ranges that the later steps work on, and
// sector() sets the usable_ flags that overlaps() and near_walls() rely on. Sorting waits until
// all diagnostics are in, and being stable it keeps those on the same line in the order they were
// found.
void Checker::analyse() {
    references();
    find_shifts();
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        sector(s);
    }
    overlaps();
    near_walls();
    wall_use();
    start_point();
    std::stable_sort(check_.diagnostics.begin(), check_.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

// The loader's own checks, each problem once (a wall may lie in two ranges).
void Checker::references() {
    bool told[WALL_CAPACITY] = {};
    find_reference_problems(map_, [&](const ReferenceProblem& problem) {
        char text[160];
        describe(map_, problem, text, sizeof text);
        // This kind is a sector's problem and goes to the sector's line; the others concern a wall
        // and go to the wall's line, once for each wall.
        if (problem.kind == ReferenceProblem::WALLS_PAST_TABLE) {
            report(Severity::Error, check_.sector_line[problem.sector], text);
        } else if (!told[problem.wall]) {
            told[problem.wall] = true;
            const long line = check_.wall_line[problem.wall];
            // A wall whose record failed may lack coordinates, so its problem is told without a
            // point.
            if (wall_read_[problem.wall]) {
                report_at(Severity::Error, line, text, midpoint(wall(problem.wall)));
            } else {
                report(Severity::Error, line, text);
            }
        }
        return true;
    });
}

// Says whether the walls from first on all have a record that was read. A range that runs past the
// walls in the file gives false before any flag is looked at, which makes this the test to pass
// before closes() indexes the same walls.
bool Checker::walls_read(std::size_t first, std::size_t n) const {
    if (first + n > map_.walls.count) {
        return false;
    }
    for (std::size_t i = first; i < first + n; ++i) {
        if (!wall_read_[i]) {
            return false;
        }
    }
    return true;
}

// Each wall must end exactly where the next one starts, and the last where the first starts,
// through the modulo. Coordinates are compared without tolerance. No walls at all count as closed,
// so callers have to rule out n == 0 themselves.
bool Checker::closes(std::size_t first, std::size_t n) const {
    for (std::size_t k = 0; k < n; ++k) {
        if (wall(first + k).end != wall(first + (k + 1) % n).start) {
            return false;
        }
    }
    return true;
}

// Looks for sectors whose first wall is off by one. If the range as written does not close but the
// same number of walls one later or one earlier does, that range is used instead. With squares in
// walls 0..3 and 4..7, a first wall of 3 gets shift 1 and a first wall of 5 gets shift -1. The
// change goes into ranges_ alone; the map keeps what the file says.
void Checker::find_shifts() {
    // Every sector gets its range copied first, so that those without a shift have a valid entry
    // too.
    for (std::size_t s = 0; s < map_.sectors.count; ++s) {
        ranges_[s] = map_.sectors.items[s];
    }
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        const Sector& sector = map_.sectors.items[s];
        const std::size_t first = sector.first_wall;
        const std::size_t n = sector.wall_count;
        // Fewer than three walls make no outline worth matching: two walls running there and back
        // would close by chance.
        if (!sector_read_[s] || !walls_fit(sector) || n < 3 ||
            (walls_read(first, n) && closes(first, n))) {
            continue;
        }
        for (const int d : {1, -1}) {
            // Without the test for first == 0, stepping one back would wrap round to a huge index.
            // walls_read() comes before closes() so that a range moved past the last wall is
            // dropped, not indexed.
            if ((d < 0 && first == 0) || !walls_read(first + d, n) || !closes(first + d, n)) {
                continue;
            }
            shift_[s] = d;
            ranges_[s].first_wall = first + d;
            break;
        }
    }
}

// At the first sector of a run shifted the same way; the others are named there.
void Checker::tell_shift(std::size_t s) {
    // Expects a sector with a shift other than 0. If sectors 3, 4 and 5 are all shifted by 1,
    // sector 3 gives the warning and names 4 and 5, and the calls for those two return at once.
    const int d = shift_[s];
    if (s > 1 && shift_[s - 1] == d) {
        return;
    }
    std::vector<std::size_t> same;
    // Stops at the first sector with another shift, so a later run gets a warning of its own.
    for (std::size_t t = s + 1; t < map_.sectors.count && shift_[t] == d; ++t) {
        same.push_back(t);
    }
    const std::size_t first = map_.sectors.items[s].first_wall;
    const std::size_t start = ranges_[s].first_wall;
    // A wall one later leaves the first out; one earlier takes one in.
    const std::size_t odd = d > 0 ? first : start;
    std::string text = "sector " + number(s) + "'s walls start at " + number(start) + "? ";
    text +=
        d > 0 ? "its first wall " + number(first) + " does not join its outline"
              : "its outline closes from wall " + number(start) + " on, not from " + number(first);
    if (!same.empty()) {
        text += std::string(", and ") + (same.size() == 1 ? "sector " : "sectors ") +
                list_text(same) + (same.size() == 1 ? " is" : " are") + " off by one wall too";
    }
    text += ": the rest of this report reads ";
    text += same.empty() ? "its" : "their";
    text += d > 0 ? " walls one later" : " walls one earlier";
    warn_at(check_.sector_line[s], text, midpoint(wall(odd)));
}

// The average of the walls' start points, used as the place to show a sector's warnings. It
// divides by the number of walls, so the sector must have at least one; sector() returns before
// this when there are none.
glm::vec2 Checker::centre(const Sector& sector) const {
    double x = 0, y = 0;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        x += wall(i).start.x;
        y += wall(i).start.y;
    }
    const double n = static_cast<double>(sector.wall_count);
    return {to_float(x / n), to_float(y / n)};
}

// Checks one sector by itself, going from what makes it unusable to finer points. A sector that
// lacks walls gets its warning and ends there; one with all its walls is marked usable and goes on
// to heights, joins, outline and portals.
void Checker::sector(std::size_t s) {
    const Sector& sector = range(s);
    const long line = check_.sector_line[s];
    const std::string name = "sector " + number(s);
    // Both cases have been told already, by read_record() or references().
    if (!sector_read_[s] || !walls_fit(sector)) {
        return;
    }
    const std::string heights = name + "'s ceiling " + floatText(sector.ceiling_height) +
                                " is at or below its floor " + floatText(sector.floor_height);
    const bool low_ceiling = sector.ceiling_height <= sector.floor_height;
    const std::size_t first = sector.first_wall;
    const std::size_t n = sector.wall_count;
    bool walls_read = true;
    // Stops at the walls the file gives; a range that runs past them has its own warning below.
    for (std::size_t i = first; i < first + n && i < map_.walls.count; ++i) {
        walls_read = walls_read && wall_read_[i];
    }
    // No position is given in this branch, as there is no complete outline to take one from. Walls
    // whose records failed lead here without a warning, having been reported while reading.
    if (n == 0 || first + n > map_.walls.count || !walls_read) {
        // Tested first, because first + n - 1 in the other message needs at least one wall.
        if (n == 0) {
            warn(line, name + " has no walls: it has no floor or ceiling and contains no point");
        } else if (first + n > map_.walls.count) {
            warn(line, name + " uses walls " + number(first) + ".." + number(first + n - 1) +
                           ", but the file gives " + number(map_.walls.count) +
                           " wall records: the walls past them read as zero");
        }
        if (low_ceiling) {
            warn(line, heights);
        }
        return;
    }

    // From here on the walls can be indexed without further tests, and overlaps() and near_walls()
    // take the sector in.
    usable_[s] = true;
    if (shift_[s] != 0) {
        tell_shift(s);
    }
    const glm::vec2 middle = centre(sector);
    // The sector is not given up here: its walls and portals are still checked below, only the
    // outline is not.
    if (n < 3) {
        warn_at(line,
                name + " has only " + number(n) + (n == 1 ? " wall" : " walls") +
                    ": it gets no floor or ceiling",
                middle);
    }
    if (low_ceiling) {
        // A ceiling at or below the floor gets this warning alone; the one about the eye is for a
        // positive but small gap.
        warn_at(line, heights, middle);
    } else if (sector.ceiling_height - sector.floor_height < EYE_HEIGHT) {
        const float room = sector.ceiling_height - sector.floor_height;
        warn_at(line,
                name + "'s ceiling " + floatText(sector.ceiling_height) + " is only " +
                    floatText(room) + " above its floor " + floatText(sector.floor_height) +
                    ": the eye, " + floatText(EYE_HEIGHT) + " above the floor, ends up " +
                    floatText(EYE_HEIGHT - room) + " above the ceiling",
                middle);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = first + k;
        const Wall& w = wall(i);
        // A wall can lie in the ranges of several sectors, so the flag keeps this to one warning.
        if (w.start == w.end && !zero_length_told_[i]) {
            zero_length_told_[i] = true;
            warn_at(check_.wall_line[i], "wall " + number(i) + " has zero length", w.start);
        }
        // The last wall is followed by the first. A sector with a single wall is compared with
        // itself and closes only if that wall has no length.
        const std::size_t next = k + 1 < n ? i + 1 : first;
        if (w.end != wall(next).start) {
            warn_at(check_.wall_line[i],
                    "wall " + number(i) + " ends at " + point_text(w.end) + ", but " +
                        (k + 1 < n ? "the next wall" : "the first wall") + " of " + name +
                        " starts at " + point_text(wall(next).start) +
                        ": the outline is not closed",
                    w.end);
        }
    }
    if (n >= 3) {
        outline_shape(s);
    }
    portals(s);
}

// The outline the floor fan covers: the walls' start points in wall order.
void Checker::outline_shape(std::size_t s) {
    const Sector& sector = range(s);
    const long line = check_.sector_line[s];
    const std::string name = "sector " + number(s) + "'s outline";
    const std::string consequence = ": the floor and ceiling fan covers it wrongly";

    // Repeated corners (zero-length walls, already told) make no turn.
    std::vector<glm::vec2> q;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        if (q.empty() || wall(i).start != q.back()) {
            q.push_back(wall(i).start);
        }
    }
    // Removes last corners that repeat the first. The size test leaves at least one corner, which
    // the message below uses as its position.
    while (q.size() > 1 && q.front() == q.back()) {
        q.pop_back();
    }
    const std::size_t m = q.size();
    if (m < 3) {
        warn_at(line, name + " encloses no area", q[0]);
        return;
    }
    auto at = [&](std::size_t i) { return q[i % m]; };

    for (std::size_t i = 0; i < m; ++i) {
        // Starts two edges on, because an edge and its neighbour share a corner. For five corners,
        // edge 0 is tested against 2 and 3, and its neighbour 4 is skipped below.
        for (std::size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1) {
                continue; // neighbours: they share q[0]
            }
            glm::vec2 point;
            if (cross_properly(at(i), at(i + 1), at(j), at(j + 1), point)) {
                warn_at(line, name + " crosses itself at " + point_text(point) + consequence,
                        point);
                return;
            }
        }
    }

    // One walk round the corners collects the signed area, of which only the sign is used, the sum
    // of the turning angles, and the first corner of each kind of turn.
    double area = 0, turning = 0;
    std::size_t first_left = NONE, first_right = NONE, fold = NONE;
    for (std::size_t i = 0; i < m; ++i) {
        const glm::vec2 a = at(i + m - 1), b = at(i), c = at(i + 1);
        area += orient({0.0f, 0.0f}, b, c);
        const double e1x = static_cast<double>(b.x) - a.x, e1y = static_cast<double>(b.y) - a.y;
        const double e2x = static_cast<double>(c.x) - b.x, e2y = static_cast<double>(c.y) - b.y;
        const double cross = e1x * e2y - e1y * e2x;
        const double dot = e1x * e2x + e1y * e2y;
        turning += std::atan2(cross, dot);
        if (cross > 0 && first_left == NONE) {
            first_left = i;
        } else if (cross < 0 && first_right == NONE) {
            // A fold is a corner where the outline runs straight back along itself: the edges are
            // parallel, so cross is 0, and opposed, so dot is negative.
            first_right = i;
        } else if (cross == 0 && dot < 0 && fold == NONE) {
            fold = i;
        }
    }
    std::size_t reflex = fold;
    // One round turns by 2 pi, as a square does with four turns of pi / 2, and two rounds by 4 pi.
    // 3 pi lies midway, so rounding can't tip the result. With a fold the test is skipped, since a
    // half turn may count with either sign.
    if (reflex == NONE && std::fabs(turning) > 3 * PI) {
        // Turning all one way, but round more than once: it overlaps itself.
        warn_at(line, name + " runs round more than once" + consequence, q[0]);
        return;
    }
    // An outline with negative area runs clockwise, so there the left turns are the reflex ones;
    // otherwise the right turns are. Turns of one kind only mean the outline is convex and nothing
    // is told.
    if (reflex == NONE && first_left != NONE && first_right != NONE) {
        reflex = area < 0 ? first_left : first_right;
    }
    if (reflex != NONE) {
        // Not crossing itself, the outline is covered exactly when no
        // triangle of the fan runs the other way round.
        const glm::vec2 p0 = wall(sector.first_wall).start;
        // Whether a reflex corner does harm depends on where the fan starts. For the L with
        // corners (0,0), (2,0), (2,1), (1,1), (1,2), (0,2), a fan from (0,0) has all its triangles
        // the same way round and is exact. From (2,0), the triangle with (1,1) and (1,2) turns the
        // other way, so it is not.
        bool exact = true;
        for (std::size_t i = sector.first_wall + 1; i + 1 < sector.first_wall + sector.wall_count;
             ++i) {
            // Walls of zero length are still in this loop, but their triangles give 0, which
            // passes for either direction.
            const double turn = orient(p0, wall(i).start, wall(i + 1).start);
            exact = exact && (area < 0 ? turn <= 0 : turn >= 0);
        }
        warn_at(line,
                name + " is not convex at " + point_text(q[reflex]) +
                    (exact ? ", but the floor and ceiling fan from its first corner " +
                                 point_text(p0) + " still covers it exactly"
                           : ": the floor and ceiling fan from its first corner " + point_text(p0) +
                                 " covers it wrongly"),
                q[reflex]);
    }
}

// Checks that each portal of the sector leads to a filled slot other than its own, and that the
// neighbour has a wall leading back.
void Checker::portals(std::size_t s) {
    const Sector& sector = range(s);
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        const Wall& w = wall(i);
        const long line = check_.wall_line[i];
        const std::string name = "wall " + number(i) + " is a portal ";
        if (w.portal <= 0 || w.portal >= static_cast<int32_t>(SECTOR_CAPACITY)) {
            continue; // solid, or an error already
        }
        const std::size_t p = static_cast<std::size_t>(w.portal);
        // The number is inside the table but past the last sector in the file, so there is no
        // neighbour to search for a return wall.
        if (p >= map_.sectors.count) {
            warn_at(line,
                    name + "onto slot " + number(p) +
                        ", which no sector record fills: its floor and ceiling read as 0",
                    midpoint(w));
            continue;
        }
        if (p == s) {
            warn_at(line, name + "onto its own sector " + number(s), midpoint(w));
            continue;
        }
        const Sector& neighbour = range(p);
        bool back = false;
        // The neighbour may itself have a bad range. Its walls are searched only if they lie in
        // the table; otherwise the portal counts as having no way back.
        if (walls_fit(neighbour)) {
            for (std::size_t j = neighbour.first_wall;
                 j < neighbour.first_wall + neighbour.wall_count; ++j) {
                // The return wall must have the same two points exactly, swapped, and name this
                // sector. A wall from (4,0) to (4,4) in sector 1 with portal 2 needs one from
                // (4,4) to (4,0) in sector 2 with portal 1.
                back = back || (wall(j).start == w.end && wall(j).end == w.start &&
                                wall(j).portal == static_cast<int32_t>(s));
            }
        }
        if (!back) {
            warn_at(line,
                    name + "from sector " + number(s) + " to sector " + number(p) +
                        ", but no wall of sector " + number(p) + " runs back from " +
                        point_text(w.end) + " to " + point_text(w.start) + " with portal " +
                        number(s),
                    midpoint(w));
        }
    }
}

Outline Checker::outline(const Sector& sector) const {
    Outline corners;
    for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
        corners.push_back(wall(i).start);
    }
    return corners;
}

// Outlines whose bounding boxes share no area share none either: most pairs
// of a map are ruled out here, before the exact test.
bool Checker::boxes_share_area(const Sector& a, const Sector& b) const {
    auto box = [&](const Sector& s, glm::vec2& low, glm::vec2& high) {
        // Starts from a real corner, so the sector must have walls; overlaps() passes none with
        // fewer than three.
        low = high = wall(s.first_wall).start;
        for (std::size_t i = s.first_wall; i < s.first_wall + s.wall_count; ++i) {
            for (glm::vec2 p : {wall(i).start, wall(i).end}) {
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        }
    };
    glm::vec2 la, ha, lb, hb;
    box(a, la, ha);
    box(b, lb, hb);
    // Strict comparisons leave out boxes that merely touch: x from 0 to 4 and x from 4 to 8 fail
    // on 4 < 4.
    return la.x < hb.x && lb.x < ha.x && la.y < hb.y && lb.y < ha.y;
}

// Compares each pair of usable sectors once, with the later slot in the outer loop, and gives the
// warning on the later one's line, since the earlier slot wins there.
void Checker::overlaps() {
    for (std::size_t b = 2; b < map_.sectors.count; ++b) {
        const Sector& later = range(b);
        if (!usable_[b] || later.wall_count < 3) {
            continue;
        }
        const Outline b_outline = outline(later);
        const double b_area = std::fabs(twice_signed_area(b_outline)) / 2;
        for (std::size_t a = 1; a < b; ++a) {
            const Sector& earlier = range(a);
            if (!usable_[a] || earlier.wall_count < 3 || !boxes_share_area(earlier, later)) {
                continue;
            }
            const Outline a_outline = outline(earlier);
            const double a_area = std::fabs(twice_signed_area(a_outline)) / 2;
            const SharedArea shared = shared_area(a_outline, b_outline);
            // Rounding leaves crumbs of area along shared edges.
            if (!(shared.area > 1e-9 * std::max(a_area, b_area))) {
                continue;
            }
            warn_at(check_.sector_line[b],
                    "sector " + number(b) + " overlaps sector " + number(a) + " over an area of " +
                        (shared.area > FLT_MAX ? "more than " : "") +
                        floatText(to_float(shared.area)) + ": the lower slot, " + number(a) +
                        ", wins where they overlap",
                    {to_float(shared.at.x), to_float(shared.at.y)});
        }
    }
}

// usable_ is tested before closes(), which indexes the walls without checking that they exist.
bool Checker::closed_usable(std::size_t s) const {
    const Sector& sector = range(s);
    return usable_[s] && sector.wall_count > 0 && closes(sector.first_wall, sector.wall_count);
}

// Finds solid walls that run back along a wall of another sector with a small gap, where an exact
// match could have been a portal. Only closed, usable sectors take part.
void Checker::near_walls() {
    // Worked out once for all sectors, as the search below asks for it again for each wall.
    bool closed[SECTOR_CAPACITY] = {};
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        closed[s] = closed_usable(s);
    }
    // The first wall of another closed sector for which `holds` is true.
    auto find = [&](std::size_t s, auto&& holds, std::size_t& found_sector, std::size_t& found) {
        for (std::size_t t = 1; t < map_.sectors.count; ++t) {
            const Sector& other = range(t);
            if (t == s || !closed[t]) {
                continue;
            }
            for (std::size_t j = other.first_wall; j < other.first_wall + other.wall_count; ++j) {
                if (holds(wall(j))) {
                    found_sector = t;
                    found = j;
                    return true;
                }
            }
        }
        return false;
    };
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        if (!closed[s]) {
            continue;
        }
        const Sector& sector = range(s);
        for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
            const Wall& w = wall(i);
            std::size_t t = 0, j = 0;
            // The order of these tests matters. An exact return wall in another sector ends the
            // matter before the near search runs, and t is meaningful for the last test only after
            // that search succeeded. If t is the lower slot, the pair is left to that sector's own
            // turn, so it isn't told from both sides.
            if (w.portal != 0 || w.start == w.end ||
                find(
                    s, [&](const Wall& o) { return o.start == w.end && o.end == w.start; }, t,
                    j) ||
                !find(
                    s, [&](const Wall& o) { return nearly_back(w.start, w.end, o.start, o.end); },
                    t, j) ||
                t < s) {
                continue;
            }
            warn_at(check_.wall_line[i],
                    "wall " + number(i) + " nearly coincides with wall " + number(j) +
                        " but does not meet it: they are no portal pair",
                    w.start);
        }
    }
}

// Collects for each wall the sectors whose ranges hold it, then tells the walls with none and
// those with more than one. The ranges include any shift, so a first wall off by one does not show
// up a second time here as an unused wall and a shared one.
void Checker::wall_use() {
    std::vector<std::size_t> users[WALL_CAPACITY];
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        const Sector& sector = range(s);
        if (!walls_fit(sector)) {
            continue;
        }
        for (std::size_t i = sector.first_wall;
             i < sector.first_wall + sector.wall_count && i < map_.walls.count; ++i) {
            users[i].push_back(s);
        }
    }
    for (std::size_t i = 0; i < map_.walls.count; ++i) {
        // Its failed record has been reported already, and it may have no coordinates to take a
        // midpoint from.
        if (!wall_read_[i]) {
            continue;
        }
        const long line = check_.wall_line[i];
        if (users[i].empty()) {
            warn_at(line, "wall " + number(i) + " is in no sector's range: the viewer ignores it",
                    midpoint(wall(i)));
        } else if (users[i].size() > 1) {
            warn_at(line,
                    "wall " + number(i) + " is in the ranges of sectors " + list_text(users[i]) +
                        ": each of them uses it",
                    midpoint(wall(i)));
        }
    }
}

// The viewer's lookup, leaving out sectors whose walls leave the table.
void Checker::start_point() {
    // The count includes the unused slot 0, so below 2 there is no sector.
    if (map_.sectors.count < 2) {
        warn_at(WHOLE_MAP_LINE,
                "the map has no sector: the viewer shows nothing but the ball, and the player "
                "starts outside the map, the eye at height 1",
                START_POINT);
        return;
    }
    for (std::size_t s = 1; s < map_.sectors.count; ++s) {
        // Takes the sector as the file gives it, not the shifted range, because the viewer knows
        // nothing of the shift.
        const Sector& sector = map_.sectors.items[s];
        // walls_fit() has to come before sector_contains(), which goes through the sector's walls.
        // One sector that holds the point is enough, and then nothing is told.
        if (sector.wall_count != 0 && walls_fit(sector) &&
            sector_contains(map_, sector, START_POINT.x, START_POINT.y)) {
            return;
        }
    }
    warn_at(WHOLE_MAP_LINE,
            "the start point (1, 1) is in no sector: the player starts outside the map, the eye "
            "at height 1",
            START_POINT);
}

} // namespace map_check
