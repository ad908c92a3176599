// A hole is cut as its convex hull: from each corner of the hull a wall runs
// out to the host's edge, so that the ring between hull and host falls into
// one convex piece per hull edge (a pinwheel), and the pockets between the
// hull and a concave hole are cut into convex pieces as drawing cuts a
// concave outline. A cut's direction lies where it leaves both corners it
// makes at the hull convex with room to spare and no two cuts cross: between
// the hull's outward normals at the corner, and between the incoming edge's
// direction and the outgoing edge's reverse. Where a cut meets the host's
// edge it ends on a float point exactly on that wall (or on the wall's
// corner, when it nearly meets one), so that a neighbour's wall along it is
// split there and pairs with each piece.
#include "document/holes.h"

#include "document/outline.h"
#include "document/problems.h"

#include "edit.h"

#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <cmath>

namespace doc {

using namespace edit;

namespace {

// A cut that ends this near a corner of the host ends on the corner: no
// sliver of a wall is left beside it.
constexpr double CORNER_REACH = 4 * NEAR_DISTANCE;

bool strictly_inside(const Outline& convex_ccw, glm::vec2 p) {
    for (std::size_t k = 0; k < convex_ccw.size(); ++k) {
        if (orient(convex_ccw[k], convex_ccw[(k + 1) % convex_ccw.size()], p) <= 0) {
            return false;
        }
    }
    return true;
}

Outline counter_clockwise(Outline o) {
    if (area2(o) < 0) {
        std::reverse(o.begin() + 1, o.end());
    }
    return o;
}

// The indices of the hull's corners in the outline (counter-clockwise),
// corners on a straight line left out; the outline is simple and
// counter-clockwise, so they come in its order.
std::vector<std::size_t> hull_corners(const Outline& o) {
    std::vector<std::size_t> order(o.size());
    for (std::size_t i = 0; i < o.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return o[a].x != o[b].x ? o[a].x < o[b].x : o[a].y < o[b].y;
    });
    std::vector<std::size_t> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (std::size_t i : order) {
            while (hull.size() >= base + 2 &&
                   orient(o[hull[hull.size() - 2]], o[hull.back()], o[i]) <= 0) {
                hull.pop_back();
            }
            hull.push_back(i);
        }
        hull.pop_back();
        std::reverse(order.begin(), order.end());
    }
    std::sort(hull.begin(), hull.end());
    return hull;
}

// The cut's direction at hull corner `at` between the hull's corners `in` and `out`.
glm::dvec2 cut_direction(glm::vec2 in, glm::vec2 at, glm::vec2 out) {
    const glm::dvec2 a = glm::dvec2(at) - glm::dvec2(in), b = glm::dvec2(out) - glm::dvec2(at);
    const glm::dvec2 d = b / std::hypot(b.x, b.y);
    const double turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    const double half = std::acos(-1.0) / 2;
    // Clockwise from the outgoing edge: the incoming one lies at `turn`, the
    // outgoing one's reverse at two halves, the normals from one half to one
    // half past `turn`.
    const double angle = turn <= half ? half + turn / 2 : (turn + 2 * half) / 2;
    return {d.x * std::cos(angle) + d.y * std::sin(angle),
            -d.x * std::sin(angle) + d.y * std::cos(angle)};
}

// A wall of the host carried into a piece: its state, its comments only once.
DocWall carried(const DocSector& host, std::size_t k, std::vector<bool>& noted) {
    DocWall w;
    w.portal = host.walls[k].portal;
    w.sealed = host.walls[k].sealed;
    w.source = host.walls[k].source;
    if (!noted[k]) {
        noted[k] = true;
        w.notes = host.walls[k].notes;
    }
    return w;
}

std::size_t wall_count(const std::vector<DocSector>& sectors) {
    std::size_t n = 0;
    for (const DocSector& s : sectors) {
        n += s.points.size();
    }
    return n;
}

} // namespace

std::optional<std::size_t> hole_host(const Document& doc, const std::vector<glm::vec2>& points) {
    if (points.empty()) {
        return std::nullopt;
    }
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        const DocSector& sector = doc.sectors[s];
        glm::vec2 at;
        if (!closed(sector) || sector.points.size() < 3 ||
            !simple_fault(sector.points, at).empty() || !convex(sector.points, at)) {
            continue;
        }
        const Outline host = counter_clockwise(sector.points);
        if (std::all_of(points.begin(), points.end(),
                        [&](glm::vec2 p) { return strictly_inside(host, p); })) {
            return s;
        }
    }
    return std::nullopt;
}

Result draw_shape(Document& doc, const std::vector<glm::vec2>& points,
                  const DrawOptions& options) {
    if (const std::optional<std::size_t> host = hole_host(doc, points)) {
        HoleOptions hole;
        hole.inner_sector = options.inner_holes;
        hole.floor = options.floor;
        hole.ceiling = options.ceiling;
        hole.id = options.id;
        return cut_hole(doc, *host, points, hole);
    }
    return draw_sector(doc, points, options);
}

Result cut_hole(Document& doc, std::size_t host_index, const std::vector<glm::vec2>& points,
                const HoleOptions& options) {
    if (host_index >= doc.sectors.size()) {
        return refuse(sector_name(host_index) + " does not exist");
    }
    const DocSector& host_sector = doc.sectors[host_index];
    const std::string name = sector_name(host_index);
    Outline hole = points;
    if (hole.size() > 1 && hole.front() == hole.back()) {
        hole.pop_back();
    }
    for (glm::vec2 p : hole) {
        if (!finite(p)) {
            return refuse("a point is not a finite number");
        }
    }
    glm::vec2 at;
    if (const std::string fault = simple_fault(hole, at); !fault.empty()) {
        return refuse(fault);
    }
    if (options.inner_sector) {
        if (!std::isfinite(options.floor) || !std::isfinite(options.ceiling)) {
            return refuse("a height is not a finite number");
        }
        if (options.ceiling <= options.floor) {
            return refuse("the ceiling " + floatText(options.ceiling) +
                          " is at or below the floor " + floatText(options.floor));
        }
    }
    if (!closed(host_sector)) {
        return refuse(name + "'s outline does not close: close it first");
    }
    if (!simple_fault(host_sector.points, at).empty() || !convex(host_sector.points, at)) {
        return refuse(name + " is not convex: only a convex sector has a hole cut from it");
    }
    const Outline host = counter_clockwise(host_sector.points);
    hole = counter_clockwise(hole);
    for (glm::vec2 p : hole) {
        if (!strictly_inside(host, p)) {
            return refuse("the shape is not wholly inside " + name + ": " + point_text(p) +
                          " is on or beyond its walls");
        }
    }

    // The host's pieces: one a hull edge, then the pockets'.
    const std::vector<std::size_t> hull = hull_corners(hole);
    const std::size_t m = hull.size(), n = hole.size(), h = host.size();
    std::vector<Exit> exits(m);
    for (std::size_t i = 0; i < m; ++i) {
        const glm::vec2 in = hole[hull[(i + m - 1) % m]], corner = hole[hull[i]],
                        out = hole[hull[(i + 1) % m]];
        if (!exit_point(host, glm::dvec2(corner), cut_direction(in, corner, out), CORNER_REACH,
                        exits[i])) {
            return refuse("a cut from " + point_text(corner) + " meets " + name +
                          "'s wall where no point a float holds lies exactly on it: draw the "
                          "shape elsewhere");
        }
    }
    // The cuts leave the host in the hull's order, once round.
    double turned = 0;
    for (std::size_t i = 0; i < m; ++i) {
        const double step = std::fmod(exits[(i + 1) % m].position - exits[i].position + 2.0 * h,
                                      static_cast<double>(h));
        turned += step;
    }
    if (std::fabs(turned - static_cast<double>(h)) > 1e-9) {
        return refuse("the shape is too near " + name + "'s walls to cut it out");
    }
    // The walls of the host's corners follow the host's winding as written.
    const bool reversed = area2(host_sector.points) < 0;
    auto host_wall = [&](std::size_t k) { return reversed ? (2 * h - k - 1) % h : k; };
    std::vector<bool> noted(h, false);

    std::vector<DocSector> pieces;
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = (i + 1) % m;
        DocSector piece;
        auto add = [&](glm::vec2 p, DocWall w) {
            piece.points.push_back(p);
            piece.walls.push_back(std::move(w));
        };
        // Along the hull edge backwards: the hole's corners between, when
        // they lie on it, else the edge is the pocket's.
        bool straight_run = true;
        for (std::size_t k = (hull[i] + 1) % n; k != hull[j]; k = (k + 1) % n) {
            straight_run = straight_run && orient(hole[hull[i]], hole[hull[j]], hole[k]) == 0;
        }
        add(hole[hull[j]], {});
        if (straight_run) {
            for (std::size_t k = (hull[j] + n - 1) % n; k != hull[i]; k = (k + n - 1) % n) {
                add(hole[k], {});
            }
        }
        add(hole[hull[i]], {});
        // Out along the cut, round the host's edge, back along the next cut.
        const Exit& from = exits[i];
        const Exit& to = exits[j];
        std::size_t wall = static_cast<std::size_t>(std::floor(from.position)) % h;
        add(from.at, carried(host_sector, host_wall(wall), noted));
        const double span =
            std::fmod(to.position - from.position + 2.0 * h, static_cast<double>(h));
        const double start = from.position;
        for (std::size_t c = static_cast<std::size_t>(std::floor(start)) + 1;
             static_cast<double>(c) < start + span; ++c) {
            add(host[c % h], carried(host_sector, host_wall(c % h), noted));
        }
        if (piece.points.back() == to.at) {
            piece.walls.back() = {};
        } else {
            add(to.at, {});
        }
        pieces.push_back(std::move(piece));
        if (!straight_run) {
            Outline pocket;
            for (std::size_t k = hull[i];; k = (k + 1) % n) {
                pocket.push_back(hole[k]);
                if (k == hull[j]) {
                    break;
                }
            }
            std::vector<Outline> parts = convex_pieces(pocket);
            if (parts.empty()) {
                return refuse("the shape's pocket at " + point_text(hole[hull[i]]) +
                              " cannot be cut into convex pieces");
            }
            for (Outline& part : parts) {
                DocSector p;
                p.points = std::move(part);
                p.walls.resize(p.points.size());
                pieces.push_back(std::move(p));
            }
        }
    }
    std::vector<DocSector> inner;
    if (options.inner_sector) {
        const std::vector<Outline> parts =
            convex(hole, at) ? std::vector<Outline>{hole} : convex_pieces(hole);
        if (parts.empty()) {
            return refuse("the shape cannot be split into convex sectors");
        }
        for (const Outline& part : parts) {
            DocSector s;
            s.points = part;
            s.walls.resize(s.points.size());
            s.floor = options.floor;
            s.ceiling = options.ceiling;
            inner.push_back(std::move(s));
        }
    }

    const std::size_t needed = pieces.size() + inner.size();
    const std::size_t total = doc.sectors.size() - 1 + needed;
    const std::string needs = "the hole needs " + plural(needed, "sector", "sectors") + ": ";
    if (total > MAX_SECTORS) {
        return refuse(needs + "the map would have " + std::to_string(total) +
                      ", and the table holds " + std::to_string(MAX_SECTORS));
    }
    const std::size_t walls =
        wall_count(doc.sectors) - host_sector.points.size() + wall_count(pieces) + wall_count(inner);
    if (walls > MAX_WALLS) {
        return refuse(needs + "too many walls: the map would have " + std::to_string(walls) +
                      ", and the table holds " + std::to_string(MAX_WALLS));
    }

    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    Result result = done(std::string(options.inner_sector ? "cut an inner sector" : "cut a pillar") +
                         " from " + name + " (" + plural(needed, "sector", "sectors") + ")");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        DocSector& piece = pieces[i];
        piece.floor = host_sector.floor;
        piece.ceiling = host_sector.ceiling;
        piece.id = host_sector.id;
        const std::size_t slot = i == 0 ? host_index : d.sectors.size();
        if (!options.inner_sector) {
            result.created.push_back(slot);
        }
        if (i == 0) {
            piece.notes = host_sector.notes;
            piece.source = host_sector.source;
            d.sectors[host_index] = std::move(piece);
            shaped[host_index] = true;
        } else {
            d.sectors.push_back(std::move(piece));
            shaped.push_back(true);
        }
    }
    for (DocSector& s : inner) {
        s.id = options.id != 0 ? options.id : static_cast<int32_t>(d.sectors.size() + 1);
        result.created.push_back(d.sectors.size());
        d.sectors.push_back(std::move(s));
        shaped.push_back(true);
    }
    Result finished = finish(doc, d, shaped, result);
    if (!finished && finished.reason.rfind("too many", 0) == 0) {
        finished.reason = needs + finished.reason;
    }
    return finished;
}

} // namespace doc
