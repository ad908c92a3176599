// Splitting into steps works on the sector's outline with the cut points
// inserted where each cut crosses it. Depth is the signed area a corner makes
// with the chosen wall (proportional to its distance from the wall's line,
// positive inside), so a strip is the run of corners whose depth lies between
// two cuts: in a convex outline that run is one stretch of the outline, and
// its ends are joined by the cuts.
#include "document/stairs.h"

#include "document/outline.h"
#include "document/problems.h"

#include "edit.h"
#include "height_rules.h"

#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doc {

using namespace edit;

namespace {

// Shallower steps would leave walls of neighbouring steps nearly coinciding.
constexpr float MIN_STEP_DEPTH = 2 * NEAR_DISTANCE;

// One corner of the outline as cut_outline hands it to split_into_steps. The list runs in outline
// order and wraps from its last entry to the first, so the wall of entry i ends at entry i + 1.
struct Corner {
    glm::vec2 at;
    // Distance from the chosen wall's line times that wall's length, the same unit as the levels,
    // so the two compare without a division.
    double depth;
    DocWall wall; // the wall from here along the outline
};

// The sector's corners with the cut points put in, each with its depth; cut
// points get the depth of their cut exactly, and so do corners that lie
// within NEAR_DISTANCE of a cut.
Result cut_outline(const Document& doc, std::size_t sector, std::size_t wall, std::size_t count,
                   std::vector<Corner>& out, std::vector<double>& levels) {
    // Relies on the caller's checks: in a closed outline each wall ends at the next corner, which
    // is how the ends are taken here.
    const DocSector& s = doc.sectors[sector];
    const std::size_t n = s.points.size();
    const glm::vec2 a = s.points[wall], b = s.points[(wall + 1) % n];
    // Outlines may wind either way; the sign turns depth positive towards the inside for both.
    const double sign = area2(s.points) > 0 ? 1.0 : -1.0;
    std::vector<double> depth(n);
    double deepest = 0;
    for (std::size_t k = 0; k < n; ++k) {
        depth[k] = sign * orient(a, b, s.points[k]);
        deepest = std::max(deepest, depth[k]);
    }
    // Depth in map units is the signed area over the wall's length.
    const double length =
        std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    // With a wall 4 long and the farthest corner 8 away, deepest is 32 and length 4, so 4 steps
    // are 32 / 4 / 4 = 2 deep each.
    const double step = deepest / length / static_cast<double>(count);
    if (step < MIN_STEP_DEPTH) {
        return refuse("its steps would be " + floatText(static_cast<float>(step)) +
                      " deep, and a step needs at least " + floatText(MIN_STEP_DEPTH) +
                      ": split it into fewer steps");
    }
    // There are count + 1 levels, both outer edges included: deepest 32 in 4 steps gives 0, 8, 16,
    // 24, 32. Strip j lies between levels[j] and levels[j + 1].
    for (std::size_t i = 0; i <= count; ++i) {
        levels.push_back(deepest * static_cast<double>(i) / static_cast<double>(count));
    }
    // A cut passes through a corner it nearly meets: no sliver of a wall is left.
    const double tolerance = NEAR_DISTANCE * length;
    // Rounds each depth to the nearest cut number: with deepest 32 and 4 steps, 15.9 gives 1.9875,
    // so cut 2 at level 16. Only the depth is replaced, the corner itself stays where it is. The
    // deepest corners take the value of the last level here, so rounding in the levels cannot drop
    // them from the last strip.
    for (double& h : depth) {
        const long i = std::lround(h / deepest * static_cast<double>(count));
        const double nearest = levels[static_cast<std::size_t>(std::clamp(i, 0L, long(count)))];
        if (std::fabs(h - nearest) <= tolerance) {
            h = nearest;
        }
    }
    // Each corner is followed by the cut points on its wall, which keeps the list in outline
    // order. The corner keeps the whole wall record, while the pieces after a cut take over only
    // portal and sealed.
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 p = s.points[k], q = s.points[(k + 1) % n];
        const double hp = depth[k], hq = depth[(k + 1) % n];
        out.push_back({p, hp, s.walls[k]});
        DocWall piece;
        piece.portal = s.walls[k].portal;
        piece.sealed = s.walls[k].sealed;
        // The cuts this wall crosses, in the order the wall meets them.
        std::vector<double> crossed;
        // Only the inner levels cut. The strict comparisons pass over a wall that merely touches a
        // level at a corner, so a corner already on a cut is not put in twice.
        for (std::size_t i = 1; i < count; ++i) {
            if (std::min(hp, hq) < levels[i] && levels[i] < std::max(hp, hq)) {
                crossed.push_back(levels[i]);
            }
        }
        // The levels were gathered from shallow to deep, but this wall runs back towards the
        // chosen one and meets the deepest cut first.
        if (hq < hp) {
            std::reverse(crossed.begin(), crossed.end());
        }
        for (double level : crossed) {
            glm::vec2 at;
            // The fraction along the wall: from depth 0 to 32, level 8 lies at 0.25. A level is
            // strictly between hp and hq here, so the divisor is not zero.
            if (!point_on_wall(p, q, (level - hp) / (hq - hp), at)) {
                return refuse("a cut meets its wall " + std::to_string(k) + " (from " +
                              point_text(p) + " to " + point_text(q) +
                              ") where no point a float holds lies exactly on it: split from "
                              "another wall, or into another number of steps");
            }
            if (at == out.back().at) {
                return refuse("the steps would be too thin for a float to tell their edges "
                              "apart on wall " +
                              std::to_string(k));
            }
            // The level is stored as it is, not measured again from the point, because
            // split_into_steps compares depths with levels exactly.
            out.push_back({at, level, piece});
        }
    }
    return done("");
}

} // namespace

// The check both stair commands make before any height is computed; an empty string means the
// options can be used.
std::string step_fault(const StepOptions& options) {
    if (options.first.has_value() != options.last.has_value()) {
        return "stairs between two heights need both the first and the last";
    }
    // Two given heights take precedence over the step, so the step is not looked at in this case.
    if (options.first) {
        if (!std::isfinite(*options.first) || !std::isfinite(*options.last)) {
            return "a height of the stairs is not a finite number";
        }
        if (*options.first == *options.last) {
            return "the first and the last height are both " + floatText(*options.first) +
                   ": the steps would be flat";
        }
        return "";
    }
    if (!std::isfinite(options.step)) {
        return "the step is not a finite number";
    }
    if (options.step == 0) {
        return "a step of 0 makes no stairs: give a step, negative for stairs going down";
    }
    return "";
}

// The floor of step j, counted from 0, for options that passed step_fault. From 0 to 6 in 4 steps
// gives 0, 2, 4, 6: the last height is reached at count - 1, hence the guard against a count of 1.
// Without the two heights, step 0 stays at `from`.
double step_floor(const StepOptions& options, double from, std::size_t j, std::size_t count) {
    if (options.first && count > 1) {
        const double first = *options.first, last = *options.last;
        return first + (last - first) * static_cast<double>(j) / static_cast<double>(count - 1);
    }
    return from + static_cast<double>(options.step) * static_cast<double>(j);
}

// Cuts a convex sector into strips parallel to the chosen wall, the first step lying along that
// wall. The strips are built in a copy, so a refusal on the way leaves the document as it was.
Result split_into_steps(Document& doc, std::size_t s, std::size_t wall, std::size_t count,
                        const StepOptions& options) {
    if (s >= doc.sectors.size() || wall >= doc.sectors[s].points.size()) {
        return refuse("wall " + std::to_string(wall) + " of " + sector_name(s) + " does not exist");
    }
    if (count < 2) {
        return refuse("a split needs at least 2 steps");
    }
    if (const std::string fault = step_fault(options); !fault.empty()) {
        return refuse(fault);
    }
    const DocSector& sector = doc.sectors[s];
    const std::string name = sector_name(s);
    // The split adds count - 1 sectors, since the first step reuses the old slot. Testing count
    // alone first keeps a huge count from wrapping the sum round to a small number.
    if (count > MAX_SECTORS || doc.sectors.size() - 1 + count > MAX_SECTORS) {
        return refuse("too many sectors: the map would have " +
                      std::to_string(doc.sectors.size() - 1 + count) + ", and the table holds " +
                      std::to_string(MAX_SECTORS));
    }
    if (!closed(sector)) {
        return refuse(name + "'s outline does not close: close it first");
    }
    glm::vec2 at;
    const std::string fault = simple_fault(sector.points, at);
    if (!fault.empty()) {
        return refuse(name + ": " + fault);
    }
    if (!convex(sector.points, at)) {
        return refuse(name + " is not convex at " + point_text(at) +
                      ": only a convex sector splits into steps");
    }
    std::vector<Corner> corners;
    std::vector<double> levels;
    const Result cut = cut_outline(doc, s, wall, count, corners, levels);
    if (!cut) {
        return refuse(name + ": " + cut.reason);
    }

    // `sector` refers into doc, not into this copy, so it stays valid and keeps the old heights
    // while the copy's slot is overwritten and its list grows.
    Document d = doc;
    // Runs parallel to d.sectors and marks those with a new outline; it has to grow with each
    // sector added.
    std::vector<bool> shaped(d.sectors.size(), false);
    Result result = done("split into " + std::to_string(count) + " steps");
    const std::size_t m = corners.size();
    for (std::size_t j = 0; j < count; ++j) {
        DocSector strip;
        std::vector<std::size_t> taken;
        for (std::size_t i = 0; i < m; ++i) {
            // Both ends are inclusive, so the corners on a cut go into the strips on either side
            // and the neighbours share the same points.
            if (levels[j] <= corners[i].depth && corners[i].depth <= levels[j + 1]) {
                taken.push_back(i);
            }
        }
        // For a 4 by 8 rectangle cut in two from a short side, the list is 0 (0,0), 1 (4,0), 2
        // (4,4), 3 (4,8), 4 (0,8), 5 (0,4). The first strip takes 0, 1, 2, 5: the jump from 2 to 5
        // is the cut, while 5 to 0 follows the outline through the wrap. The second takes 2, 3, 4,
        // 5 and is closed by the cut from 5 to 2.
        for (std::size_t t = 0; t < taken.size(); ++t) {
            const std::size_t i = taken[t], next = taken[(t + 1) % taken.size()];
            strip.points.push_back(corners[i].at);
            // Along the outline the wall's state goes on; across, the cut is new.
            const bool along = next == (i + 1) % m;
            strip.walls.push_back(along ? corners[i].wall : DocWall{});
            const glm::vec2 from = corners[i].at, to = corners[next].at;
            const double across =
                std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
            if (!along && across < NEAR_DISTANCE) {
                return refuse(name + ": a cut would be only " +
                              floatText(static_cast<float>(across)) +
                              " long where the sector narrows: split it into fewer steps, or "
                              "from another wall");
            }
        }
        // The rise is measured from the old floor so that the ceiling can move by the same amount.
        // With floor 1, ceiling 5 and a step of 0.5, the third step has floor 2 and ceiling 6, or
        // 5 when ceilings are not raised.
        const double rise = step_floor(options, sector.floor, j, count) - sector.floor;
        const std::string fault =
            give_heights(strip, "step " + std::to_string(j + 1), sector.floor + rise,
                         sector.ceiling + (options.raise_ceilings ? rise : 0.0));
        if (!fault.empty()) {
            return refuse(fault);
        }
        // The first step stays in the old slot with its id and notes, so no other sector changes
        // its index. The rest go at the end, each with its one-based position as id, and created
        // lists them in step order.
        if (j == 0) {
            strip.id = sector.id;
            strip.notes = sector.notes;
            d.sectors[s] = std::move(strip);
            shaped[s] = true;
            result.created.push_back(s);
        } else {
            strip.id = static_cast<int32_t>(d.sectors.size() + 1);
            result.created.push_back(d.sectors.size());
            d.sectors.push_back(std::move(strip));
            shaped.push_back(true);
        }
    }
    return finish(doc, d, shaped, result);
}

// Changes heights only, in the order of selection. The work is done on a copy that replaces the
// document once every sector has passed, so one refused height changes none.
Result make_stairs(Document& doc, const std::vector<std::size_t>& sectors,
                   const StepOptions& options) {
    if (const std::string fault = step_fault(options); !fault.empty()) {
        return refuse(fault);
    }
    std::vector<std::size_t> chosen;
    const Result valid =
        distinct_sectors(doc, sectors, chosen, 2,
                         "stairs need at least 2 sectors, selected in the order they climb");
    if (!valid) {
        return valid;
    }
    Document d = doc;
    // Steps are counted from the first sector's floor, not from the one before, so the old floors
    // in between have no influence.
    const double first = d.sectors[chosen[0]].floor;
    // Without given heights the first sector is the fixed start and is skipped. With them it has
    // to be moved to the first height too.
    for (std::size_t i = options.first ? 0 : 1; i < chosen.size(); ++i) {
        DocSector& sector = d.sectors[chosen[i]];
        const double floor = step_floor(options, first, i, chosen.size());
        // Shifts the ceiling by as much as the floor moves, which needs the old floor and so comes
        // before give_heights.
        const double ceiling =
            options.raise_ceilings ? sector.ceiling + (floor - sector.floor) : sector.ceiling;
        const std::string fault = give_heights(sector, sector_name(chosen[i]), floor, ceiling);
        if (!fault.empty()) {
            return refuse(fault);
        }
    }
    doc = std::move(d);
    return done("make stairs of " + plural(chosen.size(), "sector", "sectors"));
}

namespace {

// The centroid of an outline's area; its corners' average when it has none.
glm::dvec2 centroid(const Outline& points) {
    // Corners are taken relative to the first one, which keeps the products small for an outline
    // far from the origin. `area` sums to twice the signed area, hence the division by 3 * area at
    // the end: a 2 by 2 square gives area 8 and cx 24, so 24 / 24 = 1. The winding's sign cancels
    // out.
    double area = 0, cx = 0, cy = 0;
    glm::dvec2 mean{0, 0};
    const glm::dvec2 o = glm::dvec2(points[0]);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::dvec2 p = glm::dvec2(points[i]) - o;
        const glm::dvec2 q = glm::dvec2(points[(i + 1) % points.size()]) - o;
        const double cross = p.x * q.y - q.x * p.y;
        area += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
        mean += glm::dvec2(points[i]);
    }
    if (area == 0) {
        return mean / static_cast<double>(points.size());
    }
    return o + glm::dvec2{cx, cy} / (3 * area);
}

} // namespace

// Sets the sectors between the first and the last by where their centres fall along the line
// joining those two centres. Their order in the selection does not affect their heights.
Result ramp(Document& doc, const std::vector<std::size_t>& sectors, Surface surface) {
    std::vector<std::size_t> chosen;
    const Result valid =
        distinct_sectors(doc, sectors, chosen, 3,
                         "a ramp needs at least 3 sectors: the first and the last keep their "
                         "heights, and the ones between are set");
    if (!valid) {
        return valid;
    }
    std::vector<glm::dvec2> centre;
    for (std::size_t s : chosen) {
        if (doc.sectors[s].points.empty()) {
            return refuse(sector_name(s) + " has no corners");
        }
        centre.push_back(centroid(doc.sectors[s].points));
    }
    const glm::dvec2 from = centre.front(), along = centre.back() - from;
    const double length2 = along.x * along.x + along.y * along.y;
    // Written as a negation so that a NaN is refused as well as a zero.
    if (!(length2 > 0)) {
        return refuse("the first and the last sector have the same centre: the ramp has no "
                      "direction");
    }
    Document d = doc;
    const DocSector& first = doc.sectors[chosen.front()];
    const DocSector& last = doc.sectors[chosen.back()];
    for (std::size_t i = 1; i + 1 < chosen.size(); ++i) {
        const glm::dvec2 v = centre[i] - from;
        // Projects the centre onto the line: from (0, 0) to (10, 0), a centre at (4, 3) gives 40 /
        // 100 = 0.4, and floors 0 and 5 then give 2. The clamp holds a sector lying beyond either
        // end at that end's height.
        const double t = std::clamp((v.x * along.x + v.y * along.y) / length2, 0.0, 1.0);
        DocSector& sector = d.sectors[chosen[i]];
        auto between = [t](float a, float b) { return a + t * (static_cast<double>(b) - a); };
        // A surface that is not ramped is passed with its present height, since give_heights takes
        // floor and ceiling together.
        const std::string fault = give_heights(
            sector, sector_name(chosen[i]),
            surface != Surface::ceiling ? between(first.floor, last.floor) : sector.floor,
            surface != Surface::floor ? between(first.ceiling, last.ceiling) : sector.ceiling);
        if (!fault.empty()) {
            return refuse(fault);
        }
    }
    doc = std::move(d);
    const char* what = surface == Surface::both    ? "ramp "
                       : surface == Surface::floor ? "ramp floors of "
                                                   : "ramp ceilings of ";
    return done(what + plural(chosen.size(), "sector", "sectors"));
}

} // namespace doc
