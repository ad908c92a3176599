// A transform maps each distinct position once, so corners that coincided
// still do, and finish() then checks the shapes, overlaps and limits and
// pairs the shared edges again, as for every operation.
#include "document/transform.h"

#include "document/outline.h"
#include "edit.h"

#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {

// a + b, true when a double holds it exactly (the error term of the sum is 0).
bool exact_sum(double a, double b, double& sum) {
    // Two-sum: bb is the part of b that reached the sum, and the two differences on the return
    // line are what a and b lost to rounding. With a = 1 and b = 2^-60 the sum stays 1, bb is 0,
    // and the leftover 2^-60 makes the result false. Value-changing floating-point optimisation
    // would fold the test to 0 and pass everything.
    sum = a + b;
    const double bb = sum - a;
    return std::isfinite(sum) && (a - (sum - bb)) + (b - bb) == 0;
}

// Narrows and widens back: 0.5 survives the trip, the double 0.1 does not. `out` is written even
// when the answer is false.
bool exact_float(double v, float& out) {
    out = static_cast<float>(v);
    return std::isfinite(out) && static_cast<double>(out) == v;
}

} // namespace

// Computes centre + sign * (p - from), refusing if either sum or the final narrowing rounds.
// `from` and `centre` are separate because a quarter turn measures along one axis and lands on the
// other. `sign` must be 1 or -1, so that the product cannot round. Example: centre 4, from 4, p 6,
// sign -1 gives 4 - 2 = 2.
bool edit::exact_offset(float centre, float from, float p, double sign, float& out) {
    double d = 0, e = 0;
    return exact_sum(p, -static_cast<double>(from), d) && exact_sum(centre, sign * d, e) &&
           exact_float(e, out);
}

using namespace edit;

namespace {

// A whole number of quarter turns, counter-clockwise on the plan: 0 to 3, or -1.
int quarter_turns(double degrees) {
    // fmod has no rounding error, so only true multiples of 90 pass; 90.001 gives -1 and is turned
    // by sine and cosine instead.
    if (std::fmod(degrees, 90.0) != 0) {
        return -1;
    }
    // Whole turns drop out and negatives wrap: 450 gives 5, then 1; -90 gives -1, then 3.
    const double q = std::fmod(degrees / 90.0, 4.0);
    return static_cast<int>(q < 0 ? q + 4 : q);
}

// Whether the transform must be exact (a mirror, or quarter turns).
bool exact(const Transform& t) {
    // Only picks the wording of a refusal in apply(); it has to agree with the branches of
    // transform_point that use exact_offset.
    return t.kind == Transform::Kind::mirror ||
           (t.kind == Transform::Kind::rotate && quarter_turns(t.degrees) >= 0);
}

// Takes the nearest floats, so it fails only on a result beyond the float range.
bool rounded(double x, double y, glm::vec2& out) {
    out = {static_cast<float>(x), static_cast<float>(y)};
    return finite(out);
}

std::string what_of(const Transform& t, glm::vec2 centre, std::size_t n, const char* one,
                    const char* many) {
    const std::string items = plural(n, one, many);
    const std::string about = " about " + point_text(centre);
    switch (t.kind) {
    case Transform::Kind::move:
        return "move " + items + " by " + point_text(t.offset);
    case Transform::Kind::rotate:
        return "rotate " + items + " by " + floatText(static_cast<float>(t.degrees)) + " degrees" +
               about;
    case Transform::Kind::mirror:
        return "mirror " + items + " across the " +
               (t.axis == Transform::Axis::horizontal ? "horizontal" : "vertical") + about;
    case Transform::Kind::scale:
        return "scale " + items + " by " + floatText(static_cast<float>(t.factor)) + about;
    }
    return "";
}

// Both entry points call this before transform_centre, which divides by the grid step; hence the
// grid is checked even for a move, which uses no centre.
std::string fault_of(const Transform& t, float grid) {
    if (!std::isfinite(grid) || grid <= 0) {
        return "the grid step is not a positive number";
    }
    switch (t.kind) {
    case Transform::Kind::move:
        return finite(t.offset) ? "" : "the offset is not a finite number";
    case Transform::Kind::rotate:
        return std::isfinite(t.degrees) ? "" : "the angle is not a finite number";
    case Transform::Kind::mirror:
        return "";
    case Transform::Kind::scale:
        return std::isfinite(t.factor) && t.factor > 0
                   ? ""
                   : "the scale factor must be a number above 0 (to turn the selection over, "
                     "mirror or rotate it)";
    }
    return "";
}

// The outline the other way round from its first corner, each wall with
// what it had (portal, seal, comments).
void reverse_outline(DocSector& s) {
    // Wall k runs from corner k to the next, so the first corner stays while all the walls
    // reverse. Corners A B C D with walls AB BC CD DA become A D C B with DA CD BC AB, and wall 0
    // still starts at A. At least one corner is required.
    const std::size_t n = s.points.size();
    std::reverse(s.points.begin() + 1, s.points.end());
    std::reverse(s.walls.begin(), s.walls.begin() + static_cast<long>(std::min(n, s.walls.size())));
    // These ends are indexed by wall, so they would no longer match the new order.
    s.open_ends.clear();
}

// Wall k-1 and wall k run on along one line the same way.
bool straight(const Outline& o, std::size_t k) {
    const std::size_t n = o.size();
    const glm::vec2 a = o[(k + n - 1) % n], b = o[k], c = o[(k + 1) % n];
    const glm::dvec2 in = glm::dvec2(b) - glm::dvec2(a), out = glm::dvec2(c) - glm::dvec2(b);
    return orient(a, b, c) == 0 && in.x * out.x + in.y * out.y > 0;
}

// Corner k turns the outline's way, or runs straight on, in both of the ways
// the turn is computed (here and by the checker), which rounding may split.
bool turns_right_way(const Outline& o, std::size_t k, double sign) {
    const std::size_t n = o.size();
    const glm::vec2 a = o[(k + n - 1) % n], b = o[k], c = o[(k + 1) % n];
    const glm::dvec2 in = glm::dvec2(b) - glm::dvec2(a), out = glm::dvec2(c) - glm::dvec2(b);
    const double turn = sign * orient(a, b, c), cross = sign * (in.x * out.y - in.y * out.x);
    const double dot = in.x * out.x + in.y * out.y;
    return turn >= 0 && cross >= 0 && ((turn > 0 && cross > 0) || dot > 0);
}

double winding(const Outline& o) {
    return area2(o) >= 0 ? 1.0 : -1.0;
}

bool corner_elsewhere(const Document& d, std::size_t s, glm::vec2 p) {
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        const std::vector<glm::vec2>& points = d.sectors[t].points;
        if (t != s && closed(d.sectors[t]) &&
            std::find(points.begin(), points.end(), p) != points.end()) {
            return true;
        }
    }
    return false;
}

// Whether the corners at p may move to `to`: in every sector with a corner
// there, that corner turns its outline's way after, and its two neighbours
// do if they did before, but for those on the same straight run (`loose`),
// which are nudged in their turn.
bool may_nudge(const Document& d, const std::vector<std::vector<bool>>& loose, glm::vec2 p,
               glm::vec2 to) {
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& sector = d.sectors[s];
        const std::size_t n = sector.points.size();
        const std::size_t j = static_cast<std::size_t>(
            std::find(sector.points.begin(), sector.points.end(), p) - sector.points.begin());
        if (!closed(sector) || j == n) {
            continue;
        }
        Outline moved = sector.points;
        moved[j] = to;
        const double sign = winding(sector.points);
        if (!turns_right_way(moved, j, sign)) {
            return false;
        }
        for (std::size_t i : {(j + n - 1) % n, (j + 1) % n}) {
            if (!loose[s][i] && turns_right_way(sector.points, i, sign) &&
                !turns_right_way(moved, i, sign)) {
                return false;
            }
        }
    }
    return true;
}

// Puts corner k of sector s, which a rounded transform pushed a float or so
// inwards of the line of its neighbours (a dent), back out by the least step
// that makes it turn the outline's way (in every sector with a corner
// there); false when none within a few floats does.
bool nudge_out(Document& d, const std::vector<std::vector<bool>>& loose, std::size_t s,
               std::size_t k) {
    const Outline& o = d.sectors[s].points;
    const std::size_t n = o.size();
    const glm::vec2 a = o[(k + n - 1) % n], p = o[k], c = o[(k + 1) % n];
    const glm::dvec2 along = glm::dvec2(c) - glm::dvec2(a);
    const double length = std::sqrt(along.x * along.x + along.y * along.y);
    if (!(length > 0)) {
        return false;
    }
    // Outside is to the right of the way round for a counter-clockwise outline.
    const glm::dvec2 outward = glm::dvec2(along.y, -along.x) * (winding(o) / length);
    const double reach = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(a.x), std::fabs(a.y),
                                   std::fabs(c.x), std::fabs(c.y), 1.0f}) *
                         1e-6;
    for (double h = std::fabs(orient(a, p, c)) / length; h > 0 && h < reach; h *= 2) {
        const glm::vec2 to{static_cast<float>(p.x + outward.x * h),
                           static_cast<float>(p.y + outward.y * h)};
        if (to != p && may_nudge(d, loose, p, to)) {
            for (DocSector& sector : d.sectors) {
                std::replace(sector.points.begin(), sector.points.end(), p, to);
            }
            return true;
        }
    }
    return false;
}

// The corners of the moved sectors that ran straight on, with both their
// walls moved whole: one that was there because another sector had a corner
// there, and that now meets none, goes (a turned room keeps no stray corners
// where its neighbours were); one that the rounding of a turn, scale or move
// dented is nudged back out, so that the outline stays convex.
void settle_straight_corners(const Document& before, Document& d,
                             const std::vector<std::vector<bool>>& moving) {
    std::vector<std::vector<bool>> straight_on(d.sectors.size());
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& old = before.sectors[s];
        const std::size_t n = old.points.size();
        straight_on[s].assign(n, false);
        if (!closed(old) || n <= 3) {
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            straight_on[s][k] = moving[s][(k + n - 1) % n] && moving[s][k] &&
                                moving[s][(k + 1) % n] && straight(old.points, k);
        }
        for (std::size_t k = n; k-- > 0;) {
            DocSector& sector = d.sectors[s];
            const std::size_t m = sector.points.size(), prev = (k + m - 1) % m;
            if (straight_on[s][k] && m > 3 && corner_elsewhere(before, s, old.points[k]) &&
                !corner_elsewhere(d, s, sector.points[k]) &&
                sector.walls[prev].sealed == sector.walls[k].sealed) {
                erase_point(sector, k);
                straight_on[s].erase(straight_on[s].begin() + static_cast<long>(k));
            }
        }
    }
    // A nudge can unsettle a neighbour on the same line: go round until none
    // moves (a run of corners is settled in as many rounds as it is long).
    bool again = true;
    for (int round = 0; again && round < 16; ++round) {
        again = false;
        for (std::size_t s = 0; s < d.sectors.size(); ++s) {
            for (std::size_t k = 0; k < straight_on[s].size(); ++k) {
                const Outline& o = d.sectors[s].points;
                if (straight_on[s][k] && !turns_right_way(o, k, winding(o)) &&
                    nudge_out(d, straight_on, s, k)) {
                    again = true;
                }
            }
        }
    }
}

// Moves the corners `moving[s][k]` of `d`; the rest is finish()'s.
Result apply(Document& doc, Document& d, const std::vector<std::vector<bool>>& moving,
             const Transform& t, glm::vec2 centre, std::string step) {
    std::vector<bool> shaped(d.sectors.size(), false);
    bool moved = false;
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        DocSector& sector = d.sectors[s];
        const double area_before = area2(sector.points);
        std::size_t count = 0;
        for (std::size_t k = 0; k < sector.points.size(); ++k) {
            if (!moving[s][k]) {
                continue;
            }
            ++count;
            glm::vec2 to;
            if (!transform_point(t, centre, sector.points[k], to)) {
                return refuse(sector_name(s) + "'s corner " + point_text(sector.points[k]) +
                              (exact(t) ? " would not land exactly: its new coordinates need more "
                                          "digits than a float holds"
                                        : " would move beyond the range of numbers"));
            }
            moved = moved || to != sector.points[k];
            sector.points[k] = to;
        }
        if (count == 0) {
            continue;
        }
        shaped[s] = true;
        if (t.kind == Transform::Kind::mirror && count == sector.points.size()) {
            reverse_outline(sector);
        }
        const double area_after = area2(sector.points);
        if ((area_before > 0 && area_after < 0) || (area_before < 0 && area_after > 0)) {
            return refuse(sector_name(s) + " would turn over: its outline would run the other way");
        }
    }
    if (!moved) {
        return refuse("the transform would move nothing");
    }
    settle_straight_corners(doc, d, moving);
    return finish(doc, d, shaped, done(std::move(step)));
}

} // namespace

Transform Transform::moved(glm::vec2 by) {
    return {Kind::move, by};
}

Transform Transform::rotated(double degrees) {
    return {Kind::rotate, {0.0f, 0.0f}, degrees};
}

Transform Transform::mirrored(Axis axis) {
    return {Kind::mirror, {0.0f, 0.0f}, 0, axis};
}

Transform Transform::scaled(double factor) {
    return {Kind::scale, {0.0f, 0.0f}, 0, Axis::vertical, factor};
}

// The middle of the bounding box, not the average of the points, so crowded corners do not pull
// it. It is snapped so that mirrors and quarter turns about it keep grid points on the grid. A box
// from 0 to 5 has its middle at 2.5: grid 1 gives 3, grid 2 gives 2.
glm::vec2 transform_centre(const std::vector<glm::vec2>& points, float grid) {
    if (points.empty()) {
        return {0.0f, 0.0f};
    }
    const Box box = box_of(points);
    auto snapped = [grid](double lo, double hi) {
        return static_cast<float>(std::round((lo + hi) / 2 / grid) * grid);
    };
    return {snapped(box.min.x, box.max.x), snapped(box.min.y, box.max.y)};
}

// On false, `out` may hold one new coordinate and one stale one, so callers must not use it.
bool transform_point(const Transform& t, glm::vec2 c, glm::vec2 p, glm::vec2& out) {
    const double dx = static_cast<double>(p.x) - c.x, dy = static_cast<double>(p.y) - c.y;
    switch (t.kind) {
    case Transform::Kind::move:
        return rounded(static_cast<double>(p.x) + t.offset.x, static_cast<double>(p.y) + t.offset.y,
                       out);
    case Transform::Kind::mirror:
        // A vertical axis changes x alone; y is copied untouched.
        if (t.axis == Transform::Axis::vertical) {
            out.y = p.y;
            return exact_offset(c.x, c.x, p.x, -1, out.x);
        }
        out.x = p.x;
        return exact_offset(c.y, c.y, p.y, -1, out.y);
    case Transform::Kind::scale:
        return rounded(c.x + t.factor * dx, c.y + t.factor * dy, out);
    case Transform::Kind::rotate:
        break;
    }
    // Counter-clockwise on the plan, whose y runs down: (1, 0) goes to (0, -1).
    switch (quarter_turns(t.degrees)) {
    case 0:
        out = p;
        return true;
    case 1:
        // With centre (2, 3), the point (3, 3) goes to x = 2 + (3 - 3) = 2 and y = 3 - (3 - 2) =
        // 2, one unit up on the plan.
        return exact_offset(c.x, c.y, p.y, 1, out.x) && exact_offset(c.y, c.x, p.x, -1, out.y);
    case 2:
        return exact_offset(c.x, c.x, p.x, -1, out.x) && exact_offset(c.y, c.y, p.y, -1, out.y);
    case 3:
        return exact_offset(c.x, c.y, p.y, -1, out.x) && exact_offset(c.y, c.x, p.x, 1, out.y);
    default:
        break;
    }
    // Other angles round. Quarter turns cannot come this way, because the cosine of a double near
    // pi/2 is not exactly 0.
    const double a = t.degrees * (3.14159265358979323846 / 180.0);
    const double cs = std::cos(a), sn = std::sin(a);
    return rounded(c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs, out);
}

Result transform_sectors(Document& doc, const std::vector<std::size_t>& sectors, const Transform& t,
                         float grid) {
    if (sectors.empty()) {
        return refuse("no sector is selected");
    }
    const std::string fault = fault_of(t, grid);
    if (!fault.empty()) {
        return refuse(fault);
    }
    std::vector<std::vector<bool>> moving(doc.sectors.size());
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        moving[s].assign(doc.sectors[s].points.size(), false);
    }
    std::vector<glm::vec2> corners;
    std::size_t count = 0;
    for (std::size_t s : sectors) {
        if (s >= doc.sectors.size()) {
            return refuse(sector_name(s) + " does not exist");
        }
        // A sector listed twice is skipped the second time: its first flag is already set. The
        // emptiness test guards that index.
        if (!moving[s].empty() && moving[s][0]) {
            continue;
        }
        ++count;
        moving[s].assign(moving[s].size(), true);
        corners.insert(corners.end(), doc.sectors[s].points.begin(), doc.sectors[s].points.end());
    }
    // One centre for the whole selection, so the sectors keep their places relative to each other.
    const glm::vec2 centre = transform_centre(corners, grid);
    Document d = doc;
    return apply(doc, d, moving, t, centre, what_of(t, centre, count, "sector", "sectors"));
}

Result transform_points(Document& doc, const std::vector<PointRef>& points, const Transform& t,
                        float grid) {
    if (points.empty()) {
        return refuse("no point is selected");
    }
    const std::string fault = fault_of(t, grid);
    if (!fault.empty()) {
        return refuse(fault);
    }
    std::vector<glm::vec2> positions;
    for (PointRef p : points) {
        if (p.sector >= doc.sectors.size() || p.point >= doc.sectors[p.sector].points.size()) {
            return refuse("point " + std::to_string(p.point) + " of " + sector_name(p.sector) +
                          " does not exist");
        }
        const glm::vec2 at = doc.sectors[p.sector].points[p.point];
        // Selected corners at one position count as a single point, both here and in the step's
        // text.
        if (std::find(positions.begin(), positions.end(), at) == positions.end()) {
            positions.push_back(at);
        }
    }
    std::vector<std::vector<bool>> moving(doc.sectors.size());
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        // Every corner of the map at a selected position moves, including those of sectors not
        // selected, so neighbours stay joined. transform_sectors differs: it leaves an unselected
        // neighbour's corners behind.
        for (glm::vec2 p : doc.sectors[s].points) {
            moving[s].push_back(std::find(positions.begin(), positions.end(), p) !=
                                positions.end());
        }
    }
    const glm::vec2 centre = transform_centre(positions, grid);
    Document d = doc;
    return apply(doc, d, moving, t, centre,
                 what_of(t, centre, positions.size(), "point", "points"));
}

} // namespace doc
