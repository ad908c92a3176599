// The edit core that operations and fixes end in: finish() closes and checks
// the outlines an edit changed, splits the walls that now meet a corner of
// another sector in their middle (T-junctions), checks the limits and the
// overlaps, and pairs the shared edges again; with it the wall helpers it
// needs.
#include "edit.h"

#include "document/outline.h"
#include "document/problems.h"
#include "twin_search.h"

#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace doc {

namespace edit {

std::string sector_name(std::size_t s) {
    return "sector " + std::to_string(s + 1);
}

std::size_t wall_slot(const Compiled& c, std::size_t s, std::size_t k) {
    return c.map.sectors.items[s + 1].first_wall + k;
}

std::string wall_name(const Compiled& c, std::size_t s, std::size_t k) {
    return "wall " + std::to_string(wall_slot(c, s, k));
}

Result refuse(std::string reason) {
    Result r;
    r.reason = std::move(reason);
    return r;
}

Result done(std::string step) {
    Result r;
    r.ok = true;
    r.step = std::move(step);
    return r;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool finite(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool closed(const DocSector& s) {
    return s.open_ends.empty();
}

void insert_point(DocSector& s, std::size_t k, glm::vec2 at) {
    // The new wall, from `at`, continues wall k: it keeps its state.
    DocWall w;
    w.portal = s.walls[k].portal;
    w.sealed = s.walls[k].sealed;
    w.end_as_written = s.walls[k].end_as_written;
    w.source = s.walls[k].source;
    s.walls[k].end_as_written.reset();
    s.points.insert(s.points.begin() + static_cast<long>(k) + 1, at);
    s.walls.insert(s.walls.begin() + static_cast<long>(k) + 1, std::move(w));
}

void erase_point(DocSector& s, std::size_t k) {
    // The wall ending at the point takes over the one starting there; the
    // comments of the dropped record go with it.
    const std::size_t n = s.points.size();
    const std::size_t before = (k + n - 1) % n;
    if (before != k) {
        Notes& into = s.walls[before].notes;
        const Notes& from = s.walls[k].notes;
        into.before += from.before;
        if (into.after.empty()) {
            into.after = from.after;
        }
    }
    s.points.erase(s.points.begin() + static_cast<long>(k));
    s.walls.erase(s.walls.begin() + static_cast<long>(k));
}

WallIndex::WallIndex(const Document& d) {
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& sector = d.sectors[s];
        if (!closed(sector)) {
            continue;
        }
        for (std::size_t k = 0; k < sector.points.size(); ++k) {
            const glm::vec2 p = sector.points[k], q = wall_end(sector, k);
            walls_.push_back({{p.x, p.y, q.x, q.y}, {s, k}});
        }
    }
    std::sort(walls_.begin(), walls_.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

bool WallIndex::twin(const Document& d, std::size_t s, std::size_t k, Twin& twin) const {
    const DocSector& a = d.sectors[s];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    if (p == q) {
        return false;
    }
    const std::array<float, 4> key = {q.x, q.y, p.x, p.y};
    auto it =
        std::lower_bound(walls_.begin(), walls_.end(), key,
                         [](const Entry& e, const std::array<float, 4>& k) { return e.key < k; });
    for (; it != walls_.end() && it->key == key; ++it) {
        if (it->wall.sector != s) {
            twin = it->wall;
            return true;
        }
    }
    return false;
}

bool find_twin(const Document& d, std::size_t s, std::size_t k, Twin& twin) {
    const DocSector& a = d.sectors[s];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    return p != q && runs_back(d, s, p, q, twin);
}

bool runs_back(const Document& d, std::size_t s, glm::vec2 p, glm::vec2 q, Twin& twin) {
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        const DocSector& b = d.sectors[t];
        if (t == s || !closed(b)) {
            continue;
        }
        for (std::size_t j = 0; j < b.points.size(); ++j) {
            if (b.points[j] == q && wall_end(b, j) == p) {
                twin = {t, j};
                return true;
            }
        }
    }
    return false;
}

// Pairs the shared edges of the sectors in `linked` (and of the walls facing
// them): a shared edge is a portal pair unless both sides are sealed, an
// edge no longer shared is solid. Walls elsewhere keep what they have.
void relink(Document& d, const std::vector<bool>& linked) {
    struct Change {
        std::size_t s, k;
        int32_t portal;
        bool sealed;
    };
    std::vector<Change> changes;
    const WallIndex index(d);
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& a = d.sectors[s];
        if (!closed(a)) {
            continue;
        }
        for (std::size_t k = 0; k < a.walls.size(); ++k) {
            const DocWall& w = a.walls[k];
            Twin twin{};
            const bool shared = index.twin(d, s, k, twin);
            const long target = portal_sector(d, w.portal);
            // A seal is the document's own: it goes with its shared edge.
            const bool relevant = linked[s] || (target >= 0 && linked[target]) ||
                                  (shared && linked[twin.sector]) || (w.sealed && !shared);
            if (!relevant) {
                continue;
            }
            if (!shared) {
                changes.push_back({s, k, 0, false});
            } else if (w.sealed && d.sectors[twin.sector].walls[twin.wall].sealed) {
                changes.push_back({s, k, 0, true});
            } else {
                changes.push_back({s, k, static_cast<int32_t>(twin.sector + 1), false});
            }
        }
    }
    for (const Change& c : changes) {
        d.sectors[c.s].walls[c.k].portal = c.portal;
        d.sectors[c.s].walls[c.k].sealed = c.sealed;
    }
}

// Corners of one sector lying inside a wall of another: the wall is split
// there, so that each shared stretch is one wall on each side.
void split_junctions(Document& d, std::vector<bool>& linked) {
    bool again = true;
    while (again) {
        again = false;
        for (std::size_t s = 0; s < d.sectors.size() && !again; ++s) {
            DocSector& a = d.sectors[s];
            if (!closed(a)) {
                continue;
            }
            const Box box = box_of(a.points);
            for (std::size_t t = 0; t < d.sectors.size() && !again; ++t) {
                if (t == s || !closed(d.sectors[t]) || !(linked[s] || linked[t]) ||
                    !touch(box, box_of(d.sectors[t].points))) {
                    continue;
                }
                for (glm::vec2 p : d.sectors[t].points) {
                    for (std::size_t k = 0; k < a.points.size(); ++k) {
                        if (inside_wall(p, a.points[k], wall_end(a, k))) {
                            insert_point(a, k, p);
                            linked[s] = true;
                            again = true;
                            break;
                        }
                    }
                    if (again) {
                        break;
                    }
                }
            }
        }
    }
}

std::string shape_fault(const DocSector& s) {
    glm::vec2 at;
    for (glm::vec2 p : s.points) {
        if (!finite(p)) {
            return "a point is not a finite number";
        }
    }
    if (s.points.size() < 3) {
        return "it would keep " + plural(s.points.size(), "corner", "corners") +
               ", and a sector needs at least 3 (delete the sector instead)";
    }
    std::string fault = simple_fault(s.points, at);
    if (!fault.empty()) {
        return fault;
    }
    if (!convex(s.points, at)) {
        return "its outline would not be convex at " + point_text(at) +
               " (the floor is fanned from the first corner)";
    }
    return "";
}

std::string limits_fault(const Document& d) {
    if (d.sectors.size() > MAX_SECTORS) {
        return "too many sectors: the map would have " + std::to_string(d.sectors.size()) +
               ", and the table holds " + std::to_string(MAX_SECTORS);
    }
    const std::size_t walls = wall_total(d);
    if (walls > MAX_WALLS) {
        return "too many walls: the map would have " + std::to_string(walls) +
               ", and the table holds " + std::to_string(MAX_WALLS);
    }
    return "";
}

namespace {

using Corners = std::vector<std::array<float, 2>>;

// The corners of the closed sectors, sorted, to ask whether one is there.
Corners corners_of(const Document& d) {
    Corners out;
    for (const DocSector& sector : d.sectors) {
        if (closed(sector)) {
            for (glm::vec2 p : sector.points) {
                out.push_back({p.x, p.y});
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool has(const Corners& corners, glm::vec2 p) {
    return std::binary_search(corners.begin(), corners.end(), std::array<float, 2>{p.x, p.y});
}

bool had_wall(const Document& d, glm::vec2 p, glm::vec2 q) {
    for (const DocSector& sector : d.sectors) {
        for (std::size_t k = 0; closed(sector) && k < sector.points.size(); ++k) {
            if (sector.points[k] == p && wall_end(sector, k) == q) {
                return true;
            }
        }
    }
    return false;
}

// A corner that an edit made or moved to a float or so beside a corner that
// was there before and still is (a shape turned or scaled off the grid, a
// typed move, a copy moved by an offset off the grid) takes the nearest such
// corner of another sector within the near distance, so that the walls meet
// exactly and pair.
void weld_corners(const Document& before, Document& d, const std::vector<bool>& shaped) {
    const Corners old = corners_of(before);
    struct Target {
        glm::vec2 at;
        std::size_t sector;
    };
    std::vector<Target> kept;
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        if (closed(d.sectors[t])) {
            for (glm::vec2 q : d.sectors[t].points) {
                if (has(old, q)) {
                    kept.push_back({q, t});
                }
            }
        }
    }
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        if (!shaped[s]) {
            continue;
        }
        for (glm::vec2& p : d.sectors[s].points) {
            if (has(old, p)) {
                continue;
            }
            glm::vec2 best = p;
            double nearest = NEAR_DISTANCE;
            for (const Target& q : kept) {
                const double dx = double(q.at.x) - p.x, dy = double(q.at.y) - p.y;
                if (q.sector == s || std::fabs(dx) > NEAR_DISTANCE ||
                    std::fabs(dy) > NEAR_DISTANCE) {
                    continue;
                }
                const double distance = std::hypot(dx, dy);
                if (distance <= nearest) {
                    best = q.at;
                    nearest = distance;
                }
            }
            p = best;
        }
    }
}

// A solid wall of the sectors in `linked` that nearly runs back along
// another sector's wall without meeting it, named; empty for none. A pair
// that `before` already had is the author's, left to the problems list.
std::string near_fault(const Document& before, const Document& d, const std::vector<bool>& linked) {
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& a = d.sectors[s];
        if (!linked[s] || !closed(a)) {
            continue;
        }
        Box near = box_of(a.points);
        near.min -= glm::vec2(NEAR_DISTANCE);
        near.max += glm::vec2(NEAR_DISTANCE);
        std::vector<bool> beside(d.sectors.size());
        for (std::size_t t = 0; t < d.sectors.size(); ++t) {
            beside[t] = t != s && closed(d.sectors[t]) && touch(near, box_of(d.sectors[t].points));
        }
        for (std::size_t k = 0; k < a.walls.size(); ++k) {
            const glm::vec2 p = a.points[k], q = wall_end(a, k);
            if (a.walls[k].portal != 0 || a.walls[k].sealed) {
                continue;
            }
            for (std::size_t t = 0; t < d.sectors.size(); ++t) {
                const DocSector& b = d.sectors[t];
                for (std::size_t j = 0; beside[t] && j < b.points.size(); ++j) {
                    const glm::vec2 bp = b.points[j], bq = wall_end(b, j);
                    if (nearly_back(p, q, bp, bq) &&
                        !(had_wall(before, p, q) && had_wall(before, bp, bq))) {
                        return sector_name(s) + "'s wall from " + point_text(p) + " to " +
                               point_text(q) + " would nearly coincide with " + sector_name(t) +
                               "'s wall from " + point_text(bp) + " to " + point_text(bq) +
                               " without meeting it (they would be no portal pair)";
                    }
                }
            }
        }
    }
    return "";
}

} // namespace

// `shaped`: the sectors whose outlines the operation changed. Others may be
// split at T-junctions, and take part in the pairing.
// The corner b runs straight on from a to c as every check of the map sees
// it: the orientation of the three and the cross of the walls a-b and b-c
// are both 0 (in double they round differently, and a cut point that is
// straight by one and not the other would be a concave corner to the other).
bool straight(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const double e1x = static_cast<double>(b.x) - a.x, e1y = static_cast<double>(b.y) - a.y;
    const double e2x = static_cast<double>(c.x) - b.x, e2y = static_cast<double>(c.y) - b.y;
    return orient(a, b, c) == 0 && e1x * e2y - e1y * e2x == 0;
}

// How far a cut point may move along its wall to lie exactly on it.
namespace {

constexpr double CUT_SHIFT = NEAR_DISTANCE / 2;

} // namespace

// A float point exactly on the wall p-q (as every check sees it), within
// CUT_SHIFT of the point a fraction t of the way along; false when there is
// none. A point off the line would bend the wall: a neighbour's wall along
// it, or one drawn along it later, would then nearly coincide without
// meeting it. Of the points on it, one of the coarsest binary grid is taken
// (the nearest of those): moved or pasted by steps of a grid, it stays
// exact. Walls between points of a grid have such points densely.
bool point_on_wall(glm::vec2 p, glm::vec2 q, double t, glm::vec2& out) {
    const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
    auto exact = [&](glm::vec2 c) {
        return inside_wall(c, p, q) && inside_wall(c, q, p) && straight(p, c, q) &&
               straight(q, c, p);
    };
    // The longer axis on a grid, the other one from the line.
    const bool along_x = std::fabs(dx) >= std::fabs(dy);
    const double start = along_x ? p.x + t * dx : p.y + t * dy;
    const float near = to_float(start);
    const double finest = std::fabs(static_cast<double>(std::nextafter(near, INFINITY)) - near);
    int tries = 1 << 16; // near 0 the grids go on far finer than any wall needs
    for (double grid = 1; grid >= finest && tries > 0; grid /= 2) {
        const double low = std::ceil((start - CUT_SHIFT) / grid);
        const double high = std::floor((start + CUT_SHIFT) / grid);
        const double middle = std::round(start / grid);
        for (double step = 0; (middle - step >= low || middle + step <= high) && tries-- > 0;
             ++step) {
            for (double k : {middle - step, middle + step}) {
                const float major = static_cast<float>(k * grid);
                if (k < low || k > high || static_cast<double>(major) != k * grid) {
                    continue;
                }
                const double u = along_x ? (major - static_cast<double>(p.x)) / dx
                                         : (major - static_cast<double>(p.y)) / dy;
                const float minor = to_float(along_x ? p.y + u * dy : p.x + u * dx);
                for (float m :
                     {minor, std::nextafter(minor, -INFINITY), std::nextafter(minor, INFINITY)}) {
                    const glm::vec2 c = along_x ? glm::vec2{major, m} : glm::vec2{m, major};
                    if (exact(c)) {
                        out = c;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

bool exit_point(const std::vector<glm::vec2>& host, glm::dvec2 from, glm::dvec2 dir, double reach, Exit& out) {
    const std::size_t n = host.size();
    double best = INFINITY;
    std::size_t wall = 0;
    double along = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const glm::dvec2 a(host[k]), b(host[(k + 1) % n]);
        const glm::dvec2 e = b - a, w = a - from;
        const double denom = dir.x * e.y - dir.y * e.x;
        if (denom == 0) {
            continue;
        }
        const double t = (w.x * e.y - w.y * e.x) / denom;
        const double s = (w.x * dir.y - w.y * dir.x) / denom;
        if (t > 0 && s >= 0 && s <= 1 && t < best) {
            best = t;
            wall = k;
            along = s;
        }
    }
    if (!std::isfinite(best)) {
        return false;
    }
    const glm::vec2 a = host[wall], b = host[(wall + 1) % n];
    const double length =
        std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    if (along * length <= reach) {
        out = {static_cast<double>(wall), a};
        return true;
    }
    if ((1 - along) * length <= reach) {
        out = {static_cast<double>((wall + 1) % n), b};
        return true;
    }
    if (!point_on_wall(a, b, along, out.at)) {
        return false;
    }
    out.position = static_cast<double>(wall) + along;
    return true;
}

Result finish(Document& doc, Document& d, std::vector<bool> shaped, Result result, bool strict) {
    shaped.resize(d.sectors.size(), false);
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        if (!shaped[s] || !strict) {
            continue;
        }
        DocSector& sector = d.sectors[s];
        sector.open_ends.clear();
        sector.walls.resize(sector.points.size());
        for (DocWall& w : sector.walls) {
            w.end_as_written.reset();
        }
    }
    if (strict) {
        weld_corners(doc, d, shaped);
    }
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        if (!shaped[s] || !strict) {
            continue;
        }
        const std::string fault = shape_fault(d.sectors[s]);
        if (!fault.empty()) {
            return refuse(sector_name(s) + ": " + fault);
        }
    }
    std::vector<bool> linked = shaped;
    split_junctions(d, linked);
    const std::string limit = limits_fault(d);
    if (!limit.empty()) {
        return refuse(limit);
    }
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        if (!shaped[s] || !strict) {
            continue;
        }
        for (std::size_t t = 0; t < d.sectors.size(); ++t) {
            if (t != s && (t > s || !shaped[t]) &&
                overlap(d.sectors[s].points, d.sectors[t].points)) {
                return refuse(sector_name(s) + " would overlap " + sector_name(t));
            }
        }
    }
    relink(d, linked);
    if (strict) {
        if (const std::string fault = near_fault(doc, d, linked); !fault.empty()) {
            return refuse(fault);
        }
    }
    settle_notes(d);
    doc = std::move(d);
    return result;
}

// Removes sectors; portals onto later slots move down, portals onto a
// removed one become solid (the pairing then sees their edges unshared).
void remove_sectors(Document& d, std::vector<std::size_t> gone) {
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    const std::size_t old_count = d.sectors.size();
    auto renumber = [&](int32_t portal) -> int32_t {
        if (portal <= 0 || static_cast<std::size_t>(portal) > old_count) {
            return portal; // solid, or a slot no sector fills: kept
        }
        const std::size_t target = static_cast<std::size_t>(portal) - 1;
        if (std::binary_search(gone.begin(), gone.end(), target)) {
            return 0;
        }
        const auto below = std::lower_bound(gone.begin(), gone.end(), target) - gone.begin();
        return portal - static_cast<int32_t>(below);
    };
    for (DocSector& s : d.sectors) {
        for (DocWall& w : s.walls) {
            w.portal = renumber(w.portal);
        }
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        // The comments before a deleted record stay where they stood.
        const std::string before = d.sectors[*it].notes.before;
        d.sectors.erase(d.sectors.begin() + static_cast<long>(*it));
        if (*it < d.sectors.size()) {
            d.sectors[*it].notes.before = before + d.sectors[*it].notes.before;
        } else {
            d.before_walls = before + d.before_walls;
        }
    }
}

} // namespace edit

} // namespace doc
