// An opening's corners along the chosen wall are float points exactly on it
// (or its corners), so the walls it meets are split there and pair with it.
// Where the rooms touch, the opening's sides run square into each room by a
// depth rounded to a binary grid, so that the corner on the wall and those
// either side of it lie exactly on one line and every piece stays convex.
#include "document/openings.h"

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

// An opening that would end this near a corner of its wall ends on the corner.
constexpr double CORNER_REACH = 4 * NEAR_DISTANCE;
// The grid the depth of a cut into touching rooms is rounded to.
constexpr double DEPTH_GRID = 1.0 / 1024;

double length(glm::dvec2 v) {
    return std::hypot(v.x, v.y);
}

// The point a fraction t along the wall p-q: its corner when near one.
bool along_wall(glm::vec2 p, glm::vec2 q, double t, glm::vec2& out) {
    const double len = length(glm::dvec2(q) - glm::dvec2(p));
    if (t * len <= CORNER_REACH) {
        out = p;
        return true;
    }
    if ((1 - t) * len <= CORNER_REACH) {
        out = q;
        return true;
    }
    return point_on_wall(p, q, t, out);
}

// The outline with `cut` put in place of the stretch of wall k between its
// first and last point (each dropped where it is the wall's own corner).
DocSector notched(const DocSector& s, std::size_t k, const std::vector<glm::vec2>& cut) {
    DocSector out = s;
    const glm::vec2 a = s.points[k], b = wall_end(s, k);
    std::vector<glm::vec2> inserted = cut;
    if (!inserted.empty() && inserted.front() == a) {
        inserted.erase(inserted.begin());
    }
    if (!inserted.empty() && inserted.back() == b) {
        inserted.pop_back();
    }
    std::size_t at = k;
    for (glm::vec2 p : inserted) {
        insert_point(out, at, p);
        ++at;
    }
    // The walls across the notch are new; the stretches left along the wall keep its state.
    for (std::size_t i = k; i < at; ++i) {
        const glm::vec2 from = out.points[i], to = wall_end(out, i);
        if (!(on_segment(from, a, b) && on_segment(to, a, b))) {
            out.walls[i] = DocWall{};
        }
    }
    return out;
}

// The convex pieces of a notched room, each wall along one of the room's
// keeping that wall's state (its comments once); the room's own record goes
// with the first piece.
std::vector<DocSector> room_pieces(const DocSector& room, const DocSector& shape) {
    std::vector<DocSector> out;
    std::vector<bool> noted(shape.walls.size(), false);
    for (Outline& part : convex_pieces(shape.points)) {
        DocSector piece;
        piece.points = std::move(part);
        piece.walls.resize(piece.points.size());
        piece.floor = room.floor;
        piece.ceiling = room.ceiling;
        piece.id = room.id;
        for (std::size_t i = 0; i < piece.points.size(); ++i) {
            const glm::vec2 p = piece.points[i], q = wall_end(piece, i);
            for (std::size_t k = 0; k < shape.points.size(); ++k) {
                const glm::vec2 a = shape.points[k], b = wall_end(shape, k);
                if (on_segment(p, a, b) && on_segment(q, a, b) && orient(a, b, p) == 0 &&
                    orient(a, b, q) == 0) {
                    DocWall w;
                    w.portal = shape.walls[k].portal;
                    w.sealed = shape.walls[k].sealed;
                    w.source = shape.walls[k].source;
                    if (!noted[k]) {
                        noted[k] = true;
                        w.notes = shape.walls[k].notes;
                    }
                    piece.walls[i] = std::move(w);
                    break;
                }
            }
        }
        if (out.empty()) {
            piece.notes = room.notes;
            piece.source = room.source;
        }
        out.push_back(std::move(piece));
    }
    return out;
}

// A convex room, counter-clockwise, with the notch n1, c1, c2, n2 cut into
// its wall k: three pieces, cut from the notch's inner corners straight on
// across the room (the fewest convex pieces there are). Empty when the room
// is not so, or a cut's end would not lie exactly on the line of its side.
std::vector<DocSector> three_pieces(const DocSector& room, std::size_t k, glm::vec2 n1,
                                    glm::vec2 c1, glm::vec2 c2, glm::vec2 n2) {
    glm::vec2 at;
    const std::size_t n = room.points.size();
    if (area2(room.points) <= 0 || !convex(room.points, at)) {
        return {};
    }
    Exit e1, e2;
    const glm::dvec2 into = glm::dvec2(c1) - glm::dvec2(n1);
    if (!exit_point(room.points, glm::dvec2(c1), into, CORNER_REACH, e1) ||
        !exit_point(room.points, glm::dvec2(c2), glm::dvec2(c2) - glm::dvec2(n2), CORNER_REACH,
                    e2) ||
        e1.at == e2.at || !straight(n1, c1, e1.at) || !straight(n2, c2, e2.at)) {
        return {};
    }
    const double a_pos = static_cast<double>(k), b_pos = static_cast<double>(k + 1);
    std::vector<bool> noted(n, false);
    auto wall_at = [&](double position) {
        const std::size_t w = static_cast<std::size_t>(std::floor(position)) % n;
        DocWall out;
        out.portal = room.walls[w].portal;
        out.sealed = room.walls[w].sealed;
        out.source = room.walls[w].source;
        if (!noted[w]) {
            noted[w] = true;
            out.notes = room.walls[w].notes;
        }
        return out;
    };
    // The room's edge from one position to the next, counter-clockwise: the
    // start, then the corners between.
    auto edge = [&](DocSector& piece, double from, glm::vec2 start, double to) {
        piece.points.push_back(start);
        piece.walls.push_back(wall_at(from));
        const double span = std::fmod(to - from + 2.0 * n, static_cast<double>(n));
        for (std::size_t c = static_cast<std::size_t>(std::floor(from)) + 1;
             static_cast<double>(c) < from + span; ++c) {
            if (room.points[c % n] != piece.points.back()) {
                piece.points.push_back(room.points[c % n]);
                piece.walls.push_back(wall_at(static_cast<double>(c % n)));
            }
        }
    };
    auto cut = [](DocSector& piece, glm::vec2 p) {
        if (piece.points.empty() || piece.points.back() != p) {
            piece.points.push_back(p);
            piece.walls.push_back({});
        }
    };
    std::vector<DocSector> pieces(3);
    // Before the notch: its first side and the cut from it, back round to the wall's start.
    edge(pieces[0], e1.position, e1.at, a_pos);
    edge(pieces[0], a_pos, room.points[k], a_pos + 0.5);
    cut(pieces[0], n1);
    cut(pieces[0], c1);
    // After it.
    edge(pieces[1], b_pos - 0.5, n2, e2.position);
    cut(pieces[1], e2.at);
    cut(pieces[1], c2);
    // Behind it, across the room.
    cut(pieces[2], c1);
    cut(pieces[2], c2);
    edge(pieces[2], e2.position, e2.at, e1.position);
    cut(pieces[2], e1.at);
    for (DocSector& piece : pieces) {
        piece.floor = room.floor;
        piece.ceiling = room.ceiling;
        piece.id = room.id;
    }
    pieces[0].notes = room.notes;
    pieces[0].source = room.source;
    return pieces;
}

// The nearest solid wall of another room that the stretch n1-n2 faces along
// `out` (away from its room) within reach, and where the two lines from n1
// and n2 meet it (fractions along it).
struct Facing {
    std::size_t sector = 0;
    std::size_t wall = 0;
    double t1 = 0, t2 = 0;
    double distance = INFINITY;
};

bool hit(glm::dvec2 from, glm::dvec2 dir, glm::vec2 a, glm::vec2 b, double& t, double& s) {
    const glm::dvec2 e = glm::dvec2(b) - glm::dvec2(a), w = glm::dvec2(a) - from;
    const double denom = dir.x * e.y - dir.y * e.x;
    if (denom == 0) {
        return false;
    }
    t = (w.x * e.y - w.y * e.x) / denom;
    s = (w.x * dir.y - w.y * dir.x) / denom;
    return t > 0 && s >= 0 && s <= 1;
}

Facing facing_wall(const Document& doc, std::size_t room, glm::vec2 n1, glm::vec2 n2,
                   glm::dvec2 out) {
    Facing best;
    for (std::size_t t = 0; t < doc.sectors.size(); ++t) {
        const DocSector& s = doc.sectors[t];
        if (t == room || !closed(s)) {
            continue;
        }
        for (std::size_t j = 0; j < s.points.size(); ++j) {
            Twin twin;
            if (s.walls[j].portal != 0 || find_twin(doc, t, j, twin)) {
                continue;
            }
            double d1, s1, d2, s2;
            if (hit(glm::dvec2(n1), out, s.points[j], wall_end(s, j), d1, s1) &&
                hit(glm::dvec2(n2), out, s.points[j], wall_end(s, j), d2, s2)) {
                const double far = std::max(d1, d2);
                if (far <= OPENING_REACH && far < best.distance) {
                    best = {t, j, s1, s2, far};
                }
            }
        }
    }
    return best;
}

} // namespace

Result make_opening(Document& doc, WallRef wall, glm::vec2 at, const OpeningOptions& options) {
    if (wall.sector >= doc.sectors.size() || wall.wall >= doc.sectors[wall.sector].walls.size()) {
        return refuse("wall " + std::to_string(wall.wall) + " of " + sector_name(wall.sector) +
                      " does not exist");
    }
    const DocSector& room = doc.sectors[wall.sector];
    const std::string name = "wall " + std::to_string(wall.wall) + " of " + sector_name(wall.sector);
    if (!std::isfinite(options.width) || !std::isfinite(options.sill) ||
        !std::isfinite(options.top) || !finite(at)) {
        return refuse("a number of the opening is not finite");
    }
    if (!(options.width > 0)) {
        return refuse("an opening needs a width above 0");
    }
    if (options.top <= options.sill) {
        return refuse("the opening's top " + floatText(options.top) + " is at or below its sill " +
                      floatText(options.sill));
    }
    if (!closed(room)) {
        return refuse(sector_name(wall.sector) + "'s outline does not close: close it first");
    }
    const glm::vec2 a = room.points[wall.wall], b = wall_end(room, wall.wall);
    const glm::dvec2 dir = glm::dvec2(b) - glm::dvec2(a);
    const double len = length(dir);
    // Cut into touching rooms, the opening keeps its depth from the wall's
    // ends: its sides then stay clear of the rooms' other walls.
    Twin twin;
    const bool touching = find_twin(doc, wall.sector, wall.wall, twin);
    const double margin = touching ? OPENING_DEPTH : 0.0;
    if (options.width + 2 * margin > len) {
        return refuse("the opening is " + floatText(options.width) + " wide, and " + name +
                      " only " + floatText(static_cast<float>(len)) + " long" +
                      (touching ? " (an opening between touching rooms keeps " +
                                      floatText(OPENING_DEPTH) + " from its ends)"
                                : ""));
    }
    // Centred on the click, moved along the wall to fit.
    const double half = options.width / 2.0 + margin;
    const glm::dvec2 rel = glm::dvec2(at) - glm::dvec2(a);
    const double centre =
        std::clamp((rel.x * dir.x + rel.y * dir.y) / len, half, len - half);
    const double open_half = options.width / 2.0;
    glm::vec2 n1, n2;
    if (!along_wall(a, b, (centre - open_half) / len, n1) ||
        !along_wall(a, b, (centre + open_half) / len, n2) || n1 == n2) {
        return refuse("no point a float holds lies exactly on " + name +
                      " where the opening would meet it");
    }
    // Into the room: left of its walls when they run counter-clockwise.
    const double side = area2(room.points) > 0 ? 1.0 : -1.0;
    const glm::dvec2 into = glm::dvec2(-dir.y, dir.x) * (side / len);

    DocSector opening;
    opening.floor = static_cast<float>(static_cast<double>(room.floor) + options.sill);
    opening.ceiling = static_cast<float>(static_cast<double>(room.floor) + options.top);
    if (!std::isfinite(opening.floor) || !std::isfinite(opening.ceiling) ||
        opening.ceiling <= opening.floor) {
        return refuse("the opening's heights go beyond a float's range");
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    std::string between;
    if (touching) {
        // The rooms touch: a notch into each.
        const glm::vec2 v{
            static_cast<float>(std::round(into.x * OPENING_DEPTH / DEPTH_GRID) * DEPTH_GRID),
            static_cast<float>(std::round(into.y * OPENING_DEPTH / DEPTH_GRID) * DEPTH_GRID)};
        const glm::vec2 a1 = n1 + v, a2 = n2 + v, b1 = n1 - v, b2 = n2 - v;
        if (a1 - v != n1 || b1 + v != n1 || a2 - v != n2 || b2 + v != n2) {
            return refuse(name + " lies where the opening's corners cannot be put exactly: " +
                          "move it onto the grid");
        }
        const DocSector& other = doc.sectors[twin.sector];
        const DocSector room_shape = notched(room, wall.wall, {n1, a1, a2, n2});
        const DocSector other_shape = notched(other, twin.wall, {n2, b2, b1, n1});
        std::vector<DocSector> mine = three_pieces(room, wall.wall, n1, a1, a2, n2);
        if (mine.empty()) {
            mine = room_pieces(room, room_shape);
        }
        std::vector<DocSector> theirs = three_pieces(other, twin.wall, n2, b2, b1, n1);
        if (theirs.empty()) {
            theirs = room_pieces(other, other_shape);
        }
        if (mine.empty() || theirs.empty()) {
            return refuse("the opening would cut through the rooms' other walls: make it "
                          "narrower, or put it further from the corners");
        }
        opening.points = {b1, b2, n2, a2, a1, n1};
        const std::size_t needed = mine.size() + theirs.size() + 1;
        const std::size_t total = doc.sectors.size() - 2 + needed;
        if (total > MAX_SECTORS) {
            return refuse("the opening needs " + plural(needed, "sector", "sectors") +
                          " with the rooms cut round it: the map would have " +
                          std::to_string(total) + ", and the table holds " +
                          std::to_string(MAX_SECTORS));
        }
        auto place = [&](std::size_t slot, std::vector<DocSector>& pieces) {
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (i == 0) {
                    d.sectors[slot] = std::move(pieces[0]);
                    shaped[slot] = true;
                } else {
                    d.sectors.push_back(std::move(pieces[i]));
                    shaped.push_back(true);
                }
            }
        };
        place(wall.sector, mine);
        place(twin.sector, theirs);
        between = sector_name(wall.sector) + " and " + sector_name(twin.sector);
    } else {
        const Facing f = facing_wall(doc, wall.sector, n1, n2, -into);
        if (!std::isfinite(f.distance)) {
            return refuse(name + " is shared with no room and faces none within " +
                          floatText(OPENING_REACH));
        }
        const DocSector& other = doc.sectors[f.sector];
        const glm::vec2 c = other.points[f.wall], e = wall_end(other, f.wall);
        glm::vec2 m1, m2;
        if (!along_wall(c, e, f.t1, m1) || !along_wall(c, e, f.t2, m2) || m1 == m2) {
            return refuse("no point a float holds lies exactly on wall " +
                          std::to_string(f.wall) + " of " + sector_name(f.sector) +
                          " where the opening would meet it");
        }
        opening.points = {n2, n1, m1, m2};
        between = sector_name(wall.sector) + " and " + sector_name(f.sector);
    }
    if (area2(opening.points) < 0) {
        std::reverse(opening.points.begin() + 1, opening.points.end());
    }
    opening.walls.resize(opening.points.size());
    opening.id = static_cast<int32_t>(d.sectors.size() + 1);
    Result result = done(std::string(options.sill == 0 ? "make a door" : "make an opening") +
                         " between " + between);
    result.created.push_back(d.sectors.size());
    d.sectors.push_back(std::move(opening));
    shaped.push_back(true);
    return finish(doc, d, shaped, result);
}

} // namespace doc
