// The checker runs on the text a save would write, so its lines are the
// saved file's; a line is mapped back to the record written there. What can
// be mended mechanically is found here, from the document, and handed to the
// diagnostic of the same record (and, where the checker says nothing, as a
// problem of its own).
#include "document/problems.h"

#include "edit.h"
#include "document/outline.h"

#include "map/geometry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace doc {

namespace {

using namespace edit;

// The wall slot of wall k of sector s, as compiled.
std::size_t wall_slot(const Compiled& c, std::size_t s, std::size_t k) {
    return c.map.sectors.items[s + 1].first_wall + k;
}

std::string wall_name(const Compiled& c, std::size_t s, std::size_t k) {
    return "wall " + std::to_string(wall_slot(c, s, k));
}

struct Candidate {
    Fix fix;
    Problem::Target target;
    std::size_t sector;
    std::size_t wall;
    bool placed;
    glm::vec2 where;
    std::string text; // for a problem of its own, where no diagnostic takes it
};

Candidate candidate(Fix::Kind kind, std::size_t s, std::size_t k, std::string name,
                    Problem::Target target, bool placed, glm::vec2 where, std::string text = "") {
    Candidate c;
    c.fix.kind = kind;
    c.fix.sector = s;
    c.fix.wall = k;
    c.fix.name = std::move(name);
    c.target = target;
    c.sector = s;
    c.wall = k;
    c.placed = placed;
    c.where = where;
    c.text = std::move(text);
    return c;
}

// A wall near (p, q) run the other way in another sector, not exactly on it.
// An exact twin anywhere wins over every near one, whatever the slot order:
// the wall is then paired (or sealed), with nothing to snap.
bool near_twin(const Document& d, std::size_t s, std::size_t k, Twin& found) {
    const DocSector& a = d.sectors[s];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    Twin exact{};
    if (p == q || find_twin(d, s, k, exact)) {
        return false;
    }
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        const DocSector& b = d.sectors[t];
        if (t == s || !closed(b)) {
            continue;
        }
        for (std::size_t j = 0; j < b.points.size(); ++j) {
            const glm::vec2 bp = b.points[j], bq = wall_end(b, j);
            if (std::fabs(bq.x - p.x) > NEAR_DISTANCE || std::fabs(bq.y - p.y) > NEAR_DISTANCE ||
                std::fabs(bp.x - q.x) > NEAR_DISTANCE || std::fabs(bp.y - q.y) > NEAR_DISTANCE) {
                continue;
            }
            const double dp = std::hypot(double(bq.x) - p.x, double(bq.y) - p.y);
            const double dq = std::hypot(double(bp.x) - q.x, double(bp.y) - q.y);
            // Running the other way: a wall shorter than the distance is
            // near its own copy the same way round too.
            const double along = (double(bq.x) - bp.x) * (double(q.x) - p.x) +
                                 (double(bq.y) - bp.y) * (double(q.y) - p.y);
            if (dp <= NEAR_DISTANCE && dq <= NEAR_DISTANCE && along < 0) {
                found = {t, j};
                return true;
            }
        }
    }
    return false;
}

// Where the reversed edge of wall k lies within one wall of sector t (a
// T-junction): that wall's index.
bool containing_wall(const Document& d, std::size_t s, std::size_t k, std::size_t t,
                     std::size_t& j) {
    const DocSector& a = d.sectors[s];
    const DocSector& b = d.sectors[t];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    if (!closed(b) || p == q) {
        return false;
    }
    for (std::size_t i = 0; i < b.points.size(); ++i) {
        const glm::vec2 bp = b.points[i], bq = wall_end(b, i);
        if (on_segment(p, bp, bq) && on_segment(q, bp, bq) && (p != bq || q != bp)) {
            // Running the other way: from q's side to p's side.
            const double along = (double(bq.x) - bp.x) * (double(p.x) - q.x) +
                                 (double(bq.y) - bp.y) * (double(p.y) - q.y);
            if (along > 0) {
                j = i;
                return true;
            }
        }
    }
    return false;
}

// Where wall k runs back along several walls of sector t (a T-junction the
// other way round): the corners of t strictly inside it, in order from its
// start, when every piece between them runs back along a wall of t; empty
// otherwise.
std::vector<glm::vec2> spanned_corners(const Document& d, std::size_t s, std::size_t k,
                                       std::size_t t) {
    const DocSector& a = d.sectors[s];
    const DocSector& b = d.sectors[t];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    std::vector<glm::vec2> inner;
    if (!closed(b) || p == q) {
        return inner;
    }
    for (glm::vec2 c : b.points) {
        if (inside_wall(c, p, q) && std::find(inner.begin(), inner.end(), c) == inner.end()) {
            inner.push_back(c);
        }
    }
    auto from_start = [p](glm::vec2 c) { return std::hypot(double(c.x) - p.x, double(c.y) - p.y); };
    std::sort(inner.begin(), inner.end(),
              [&](glm::vec2 u, glm::vec2 v) { return from_start(u) < from_start(v); });
    glm::vec2 from = p;
    for (std::size_t i = 0; i <= inner.size() && !inner.empty(); ++i) {
        const glm::vec2 to = i < inner.size() ? inner[i] : q;
        bool back = false;
        for (std::size_t j = 0; j < b.points.size() && !back; ++j) {
            back = b.points[j] == to && wall_end(b, j) == from;
        }
        if (!back) {
            return {};
        }
        from = to;
    }
    return inner;
}

void portal_candidates(const Document& d, const Compiled& c, const WallIndex& index, std::size_t s,
                       std::vector<Candidate>& out) {
    const DocSector& a = d.sectors[s];
    if (!closed(a)) {
        return;
    }
    for (std::size_t k = 0; k < a.walls.size(); ++k) {
        const DocWall& w = a.walls[k];
        const glm::vec2 mid{to_float((double(a.points[k].x) + wall_end(a, k).x) / 2),
                            to_float((double(a.points[k].y) + wall_end(a, k).y) / 2)};
        const std::string name = wall_name(c, s, k);
        if (w.portal == 0) {
            // The other side names this one: the pair is completed from there.
            continue;
        }
        Twin twin{};
        const bool shared = index.twin(d, s, k, twin);
        const long target = portal_sector(d, w.portal);
        if (shared && target == static_cast<long>(twin.sector) &&
            d.sectors[twin.sector].walls[twin.wall].portal == static_cast<int32_t>(s + 1)) {
            continue; // a whole pair
        }
        Candidate cand = candidate(Fix::CompletePortal, s, k, "", Problem::Wall, true, mid);
        std::size_t j = 0;
        Twin near{};
        if (shared) {
            cand.fix.name = "complete the portal pair of " + name;
        } else if (target >= 0 && static_cast<std::size_t>(target) != s &&
                   containing_wall(d, s, k, static_cast<std::size_t>(target), j)) {
            cand.fix.name = "split the wall running back and complete the pair of " + name;
        } else if (target >= 0 && static_cast<std::size_t>(target) != s &&
                   !spanned_corners(d, s, k, static_cast<std::size_t>(target)).empty()) {
            cand.fix.name = "split " + name + " where the walls running back meet it and link them";
        } else if (near_twin(d, s, k, near)) {
            cand.fix.kind = Fix::SnapAndLink;
            cand.fix.name = "snap " + name + " onto the wall beside it and link them";
        } else {
            cand.fix.kind = Fix::MakeSolid;
            cand.fix.name = "make " + name + " solid";
        }
        out.push_back(cand);
    }
}

// Walls first.. first + n - 1 of the tables end where the next one starts.
bool closes(const MapState& m, std::size_t first, std::size_t n) {
    if (first + n > m.walls.count) {
        return false;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (m.walls.items[first + k].end != m.walls.items[first + (k + 1) % n].start) {
            return false;
        }
    }
    return true;
}

// The checker's reading of a sector that does not close at its walls but
// would one wall later or earlier: a wall inserted or removed further up.
bool shifted(const MapState& m, std::size_t slot) {
    const Sector& sector = m.sectors.items[slot];
    const std::size_t first = sector.first_wall, n = sector.wall_count;
    return n >= 3 && !closes(m, first, n) &&
           (closes(m, first + 1, n) || (first > 0 && closes(m, first - 1, n)));
}

// An open outline that a shifted range explains, the shifted sector's or the
// one before it, whose wall went to it or came from it: which walls are whose
// is for the author, and closing either would guess.
bool in_shift(const Compiled& c, std::size_t s) {
    const std::size_t slot = s + 1;
    return shifted(c.map, slot) || (slot + 1 < c.map.sectors.count && shifted(c.map, slot + 1));
}

std::vector<Candidate> candidates(const Document& d, const Compiled& c) {
    std::vector<Candidate> out;
    const WallIndex index(d);
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& a = d.sectors[s];
        const std::size_t n = a.points.size();
        if (!closed(a) && in_shift(c, s)) {
            continue;
        }
        if (!closed(a)) {
            // One wall the wrong way round, or else close it.
            std::size_t reversible = n;
            for (std::size_t k = 0; k < n && reversible == n; ++k) {
                DocSector b = a;
                std::swap(b.points[k], b.open_ends[k]);
                bool closes = true;
                for (std::size_t i = 0; i < n; ++i) {
                    closes = closes && b.open_ends[i] == b.points[i + 1 < n ? i + 1 : 0];
                }
                if (closes) {
                    reversible = k;
                }
            }
            if (reversible < n) {
                const std::string name = wall_name(c, s, reversible);
                out.push_back(candidate(Fix::ReverseWall, s, reversible, "reverse " + name,
                                        Problem::Wall, true, a.points[reversible]));
            } else {
                out.push_back(candidate(Fix::CloseOutline, s, 0,
                                        "close " + sector_name(s) + "'s outline", Problem::Sector,
                                        false, {}));
            }
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (n > 1 && a.points[k] == wall_end(a, k)) {
                out.push_back(candidate(Fix::DropZeroWall, s, k,
                                        "drop zero-length " + wall_name(c, s, k), Problem::Wall,
                                        true, a.points[k]));
            }
        }
        glm::vec2 at;
        if (n >= 3 && !convex(a.points, at) && simple_fault(a.points, at).empty() &&
            !convex_pieces(a.points).empty()) {
            out.push_back(candidate(Fix::SplitConcave, s, 0,
                                    "split " + sector_name(s) + " into convex sectors",
                                    Problem::Sector, false, {}));
        }
        portal_candidates(d, c, index, s, out);
        // Nearly coincident walls, whatever their portals say: once each pair.
        for (std::size_t k = 0; k < n; ++k) {
            Twin near{};
            if (a.walls[k].portal == 0 && near_twin(d, s, k, near) && near.sector > s) {
                const std::string name = wall_name(c, s, k);
                const std::string other = wall_name(c, near.sector, near.wall);
                out.push_back(candidate(Fix::SnapAndLink, s, k,
                                        "snap " + name + " onto " + other + " and link them",
                                        Problem::Wall, true, a.points[k],
                                        name + " nearly coincides with " + other +
                                            " but does not meet it: they are no portal pair"));
            }
        }
    }
    return out;
}

long candidate_line(const Compiled& c, const Candidate& cand) {
    if (cand.target == Problem::Sector) {
        return c.sector_line[cand.sector + 1];
    }
    const std::size_t slot = wall_slot(c, cand.sector, cand.wall);
    return slot < WALL_CAPACITY ? c.wall_line[slot] : 0;
}

} // namespace

MapCheck check_document(const Document& doc) {
    const std::string text = write_document(doc);
    MapCheck check;
    static char empty[1];
    FILE* file = fmemopen(text.empty() ? empty : const_cast<char*>(text.data()), text.size(), "r");
    std::string reason;
    if (file != nullptr) {
        check_map_stream(file, "map", check, reason);
        std::fclose(file);
    }
    return check;
}

std::vector<Problem> find_problems(const Document& doc) {
    std::vector<Problem> out;
    Compiled c;
    std::string reason;
    if (!compile_document(doc, c, reason)) {
        Problem p;
        p.severity = Severity::Error;
        p.text = reason;
        p.line = 1;
        out.push_back(p);
        return out;
    }
    const MapCheck check = check_document(doc);
    // Line -> record.
    std::vector<std::pair<long, Problem>> records;
    for (const Diagnostic& d : check.diagnostics) {
        Problem p;
        p.severity = d.severity;
        p.text = d.text;
        p.line = d.line;
        p.placed = d.placed;
        p.where = d.where;
        for (std::size_t s = 1; s <= doc.sectors.size(); ++s) {
            if (c.sector_line[s] == d.line) {
                p.target = Problem::Sector;
                p.sector = s - 1;
            }
        }
        for (std::size_t i = 0; i < c.map.walls.count; ++i) {
            if (c.wall_line[i] == d.line) {
                const Compiled::Owner o = c.wall_owner[i];
                if (o.sector == Compiled::NO_SECTOR) {
                    p.target = Problem::LooseWall;
                    p.wall = o.wall;
                } else {
                    p.target = Problem::Wall;
                    p.sector = o.sector;
                    p.wall = o.wall;
                }
            }
        }
        out.push_back(p);
    }
    for (const Candidate& cand : candidates(doc, c)) {
        const long line = candidate_line(c, cand);
        // The diagnostic of the same record, where the checker put its point
        // if it can be told; else the first of that record without a fix.
        Problem* taker = nullptr;
        long lines[2] = {line, 0};
        if (cand.fix.kind == Fix::ReverseWall) {
            // The gap shows at the wall before as well.
            const std::size_t n = doc.sectors[cand.sector].points.size();
            Candidate before = cand;
            before.wall = (cand.wall + n - 1) % n;
            lines[1] = candidate_line(c, before);
        }
        for (long l : lines) {
            for (Problem& p : out) {
                if (taker == nullptr && l != 0 && p.line == l && !p.fix && cand.text.empty() &&
                    (!cand.placed || !p.placed || p.where == cand.where)) {
                    taker = &p;
                }
            }
            for (Problem& p : out) {
                if (taker == nullptr && l != 0 && p.line == l && !p.fix && cand.text.empty()) {
                    taker = &p;
                }
            }
        }
        if (taker != nullptr) {
            taker->fix = cand.fix;
            continue;
        }
        Problem p;
        p.severity = Severity::Warning;
        p.text = cand.text.empty() ? cand.fix.name : cand.text;
        p.line = line;
        p.target = cand.target;
        p.sector = cand.sector;
        p.wall = cand.wall;
        p.placed = cand.placed;
        p.where = cand.where;
        p.fix = cand.fix;
        out.push_back(p);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return out;
}

namespace {

Result complete_portal(Document& doc, const Fix& fix) {
    Document d = doc;
    DocSector& a = d.sectors[fix.sector];
    const std::size_t k = fix.wall;
    const long target = portal_sector(d, a.walls[k].portal);
    Twin twin{};
    std::size_t j = 0;
    std::string split;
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
            for (std::size_t i = 0; i < inner.size(); ++i) {
                insert_point(a, k + i, inner[i]);
                step += (i == 0 ? " " : " and ") + point_text(inner[i]);
            }
            const std::string limit = limits_fault(d);
            if (!limit.empty()) {
                return refuse(limit);
            }
            for (std::size_t i = 0; i <= inner.size(); ++i) {
                Twin piece{};
                if (!find_twin(d, fix.sector, k + i, piece)) {
                    return refuse("no wall runs back along it");
                }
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
    if (!find_twin(d, fix.sector, k, twin)) {
        if (target < 0 || static_cast<std::size_t>(target) == fix.sector ||
            !containing_wall(d, fix.sector, k, static_cast<std::size_t>(target), j)) {
            return refuse("no wall runs back along it");
        }
        // Split the longer wall at the ends of this one.
        Compiled c;
        std::string reason;
        compile_document(doc, c, reason);
        split = "split " + wall_name(c, static_cast<std::size_t>(target), j) + " at";
        DocSector& b = d.sectors[static_cast<std::size_t>(target)];
        const glm::vec2 p = a.points[k], q = wall_end(a, k);
        for (glm::vec2 at : {q, p}) {
            bool inside = false;
            for (std::size_t i = 0; i < b.points.size(); ++i) {
                inside = inside || inside_wall(at, b.points[i], wall_end(b, i));
            }
            if (inside) {
                split += (split.back() == 't' ? " " : " and ") + point_text(at);
            }
            for (std::size_t i = 0; i < b.points.size(); ++i) {
                if (inside_wall(at, b.points[i], wall_end(b, i))) {
                    insert_point(b, i, at);
                    break;
                }
            }
        }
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
    return done(split.empty() ? fix.name
                              : split + " for the portal pair of " +
                                    fix.name.substr(fix.name.rfind("wall ")));
}

// Wall k of sector s, from `from` to `to`, has a twin in another sector.
bool paired(const Document& d, std::size_t s, glm::vec2 from, glm::vec2 to) {
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        const DocSector& b = d.sectors[t];
        for (std::size_t j = 0; t != s && closed(b) && j < b.points.size(); ++j) {
            if (b.points[j] == to && wall_end(b, j) == from) {
                return true;
            }
        }
    }
    return false;
}

// Closes each gap of an open outline where a wall ends away from the next
// one's start: the next wall starts where this one ends when only this one
// runs along a wall of another sector (so that the pair holds), otherwise
// this one ends where the next starts.
void close_gaps(Document& d, std::size_t s) {
    DocSector& a = d.sectors[s];
    const std::size_t n = a.points.size();
    std::vector<glm::vec2> starts = a.points;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        const glm::vec2 end = a.open_ends[k];
        if (end != a.points[next] && paired(d, s, a.points[k], end) &&
            !paired(d, s, a.points[next], a.open_ends[next])) {
            starts[next] = end;
        }
    }
    a.points = starts;
    a.open_ends.clear();
}

Result snap_and_link(Document& doc, const Fix& fix) {
    Twin near{};
    if (!near_twin(doc, fix.sector, fix.wall, near)) {
        return refuse("no wall lies beside it");
    }
    Document d = doc;
    const DocSector& a = doc.sectors[fix.sector];
    const DocSector& b = doc.sectors[near.sector];
    const glm::vec2 from[2] = {a.points[fix.wall], wall_end(a, fix.wall)};
    const glm::vec2 to[2] = {wall_end(b, near.wall), b.points[near.wall]};
    std::vector<bool> shaped(d.sectors.size(), false);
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
    if (!find_twin(moved, fix.sector, fix.wall, twin)) {
        return refuse("the walls do not meet after the snap");
    }
    moved.sectors[fix.sector].walls[fix.wall].portal = static_cast<int32_t>(twin.sector + 1);
    moved.sectors[twin.sector].walls[twin.wall].portal = static_cast<int32_t>(fix.sector + 1);
    shaped[twin.sector] = true;
    return finish(doc, moved, shaped, done(fix.name), false);
}

Result split_concave(Document& doc, const Fix& fix) {
    const DocSector& a = doc.sectors[fix.sector];
    const std::vector<Outline> pieces = convex_pieces(a.points);
    if (pieces.size() < 2) {
        return refuse(sector_name(fix.sector) + " cannot be split into convex pieces");
    }
    Document d = doc;
    std::vector<bool> shaped(d.sectors.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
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
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (const DocWall& w : d.sectors[s].walls) {
            if (w.portal == static_cast<int32_t>(fix.sector + 1)) {
                linked[s] = true;
            }
        }
    }
    // The step names the pieces' slots: the sector's own, then new ones at the end.
    std::string slots = std::to_string(fix.sector + 1);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        slots += (i + 1 == pieces.size() ? " and " : ", ") +
                 std::to_string(doc.sectors.size() + i);
    }
    Result r = done(fix.name + " " + slots);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        r.created.push_back(doc.sectors.size() + i - 1);
    }
    return finish(doc, d, linked, r, false);
}

} // namespace

Result apply_fix(Document& doc, const Fix& fix) {
    if (fix.sector >= doc.sectors.size()) {
        return refuse(sector_name(fix.sector) + " does not exist");
    }
    DocSector& a = doc.sectors[fix.sector];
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
        std::swap(s.points[fix.wall], s.open_ends[fix.wall]);
        bool closes = true;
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

namespace doc {

namespace {

int priority(Fix::Kind kind) {
    switch (kind) {
    case Fix::CompletePortal:
        return 0;
    case Fix::ReverseWall:
        return 1;
    case Fix::CloseOutline:
        return 2;
    case Fix::DropZeroWall:
        return 3;
    case Fix::SnapAndLink:
        return 4;
    case Fix::SplitConcave:
        return 5;
    case Fix::MakeSolid:
        return 6;
    }
    return 6;
}

constexpr std::size_t NO_SOURCE = static_cast<std::size_t>(-1);

std::size_t source_of(const DocWall& w) {
    return w.source ? w.source->number : NO_SOURCE;
}

std::string ends_text(glm::vec2 a, glm::vec2 b) {
    return point_text(a) + " to " + point_text(b);
}

// Wall k of sector s in the file's terms: the number of the file's record it
// came from, with its ends where it is one of several pieces of that record.
std::string wall_in_file(const Document& d, std::size_t s, std::size_t k) {
    const DocSector& sector = d.sectors[s];
    const std::size_t source = source_of(sector.walls[k]);
    const std::string ends = ends_text(sector.points[k], wall_end(sector, k));
    if (source == NO_SOURCE) {
        return "a new wall from " + ends;
    }
    std::size_t pieces = 0;
    for (const DocWall& w : sector.walls) {
        pieces += source_of(w) == source ? 1 : 0;
    }
    const std::string name = "wall " + std::to_string(source);
    return pieces > 1 ? name + " (the piece from " + ends + ")" : name;
}

// Compiled wall `slot` of `d` in the file's terms.
std::string slot_in_file(const Document& d, const Compiled& c, std::size_t slot) {
    if (slot >= c.map.walls.count) {
        return "wall " + std::to_string(slot);
    }
    const Compiled::Owner owner = c.wall_owner[slot];
    if (owner.sector == Compiled::NO_SECTOR) {
        const LooseWall& w = d.loose_walls[owner.wall];
        return "wall " + std::to_string(w.source ? w.source->number : slot);
    }
    return wall_in_file(d, owner.sector, owner.wall);
}

// A text that names walls by their compiled slots ("wall 7", "walls 4..7",
// "walls start at 5", "not from 4") with each named in the file's terms.
std::string in_file_terms(const std::string& text, const Document& d, const Compiled& c) {
    static const char* const before_number[] = {"wall ", "walls ", "walls start at ",
                                                ", not from "};
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t word = 0;
        for (const char* w : before_number) {
            const std::size_t n = std::strlen(w);
            if (text.compare(at, n, w) == 0 && at + n < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[at + n])) &&
                (at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1])))) {
                word = std::max(word, n);
            }
        }
        if (word == 0) {
            out += text[at++];
            continue;
        }
        std::size_t end = at + word;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        const std::size_t slot = std::stoul(text.substr(at + word, end - at - word));
        const std::string named = slot_in_file(d, c, slot);
        const bool range = text.compare(end, 2, "..") == 0;
        if (word == 5 && !range) { // "wall N": the whole name
            out += named;
        } else {
            // A number in a range or a phrase: the record's number alone.
            const std::size_t digits = named.find_first_of("0123456789");
            const bool numbered = named.rfind("wall ", 0) == 0 && digits != std::string::npos;
            out += text.substr(at, word) +
                   (numbered ? named.substr(digits,
                                            named.find_first_not_of("0123456789", digits) - digits)
                             : std::to_string(slot));
        }
        at = end;
    }
    return out;
}

struct Segment {
    glm::vec2 a, b;
    int32_t portal;
    std::size_t sector, wall;
    bool operator==(const Segment& o) const { return a == o.a && b == o.b; }
};

// The walls of each file record among `walls`.
using BySource = std::map<std::size_t, std::vector<Segment>>;

void add_walls(const Document& d, std::size_t s, BySource& out) {
    const DocSector& sector = d.sectors[s];
    for (std::size_t k = 0; k < sector.points.size(); ++k) {
        out[source_of(sector.walls[k])].push_back(
            {sector.points[k], wall_end(sector, k), sector.walls[k].portal, s, k});
    }
}

// Of `these`, the walls that are not among `those`.
std::vector<Segment> not_in(const std::vector<Segment>& these, const std::vector<Segment>& those) {
    std::vector<Segment> out;
    for (const Segment& w : these) {
        if (std::find(those.begin(), those.end(), w) == those.end()) {
            out.push_back(w);
        }
    }
    return out;
}

std::string ends_list(const std::vector<Segment>& walls) {
    std::string out;
    for (const Segment& w : walls) {
        out += (out.empty() ? "" : ", ") + ends_text(w.a, w.b);
    }
    return out;
}

// How the walls of one file record changed shape, or "" for not at all.
std::string shape_change(const std::vector<Segment>& was, const std::vector<Segment>& is) {
    const std::vector<Segment> gone = not_in(was, is), added = not_in(is, was);
    if (gone.empty() && added.empty()) {
        return "";
    }
    if (is.empty()) {
        return "dropped";
    }
    if (added.empty()) {
        return ends_list(gone) + " dropped";
    }
    // Split: every new wall lies along one that went, and there are more.
    bool split = is.size() > was.size();
    std::vector<glm::vec2> corners;
    for (const Segment& v : added) {
        bool along = false, corner = true;
        for (const Segment& w : gone) {
            along = along || (on_segment(v.a, w.a, w.b) && on_segment(v.b, w.a, w.b));
            corner = corner && v.a != w.a && v.a != w.b;
        }
        split = split && along;
        if (corner) {
            corners.push_back(v.a);
        }
    }
    if (split) {
        std::string at;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            at += (i == 0 ? "" : " and ") + point_text(corners[i]);
        }
        return "split at " + at;
    }
    return ends_list(gone) + " -> " + ends_list(added);
}

// What one applied fix changed, a line a wall, in the file's terms: every
// wall dropped, split, moved or given another portal, but for what the
// fix's own line says (the wall it reverses, drops or snaps, the split that
// completes a portal pair, the walls between the pieces of a split sector).
void tell_changes(const Document& before, const Document& after, const Fix& fix,
                  std::vector<std::string>& out) {
    const DocSector& fixed = before.sectors[fix.sector];
    const std::size_t subject =
        fix.wall < fixed.walls.size() ? source_of(fixed.walls[fix.wall]) : NO_SOURCE;
    for (std::size_t o = 0; o < before.sectors.size(); ++o) {
        // The sector, with the pieces split off it that follow the sectors there were.
        BySource was, is;
        add_walls(before, o, was);
        for (std::size_t s = 0; s < after.sectors.size(); ++s) {
            if (s == o || (s >= before.sectors.size() && o == fix.sector)) {
                add_walls(after, s, is);
            }
        }
        std::vector<std::size_t> sources;
        for (const BySource* side : {&was, &is}) {
            for (const auto& entry : *side) {
                if (std::find(sources.begin(), sources.end(), entry.first) == sources.end()) {
                    sources.push_back(entry.first);
                }
            }
        }
        std::sort(sources.begin(), sources.end());
        for (const std::size_t source : sources) {
            const std::vector<Segment>& old_walls = was[source];
            const std::vector<Segment>& new_walls = is[source];
            const bool said = source == subject && source != NO_SOURCE &&
                              (fix.kind == Fix::ReverseWall || fix.kind == Fix::DropZeroWall ||
                               fix.kind == Fix::SnapAndLink);
            const std::string shape = shape_change(old_walls, new_walls);
            const bool named_split =
                fix.kind == Fix::CompletePortal && shape.rfind("split", 0) == 0;
            if (!shape.empty() && source != NO_SOURCE && !said && !named_split) {
                out.push_back("wall " + std::to_string(source) + ": " + shape);
            }
            for (std::size_t i = 0; i < new_walls.size(); ++i) {
                const Segment& v = new_walls[i];
                // The wall it was: the same, the one it is a piece of, or its place in the outline.
                auto was_wall = std::find(old_walls.begin(), old_walls.end(), v);
                if (was_wall == old_walls.end()) {
                    was_wall =
                        std::find_if(old_walls.begin(), old_walls.end(), [&](const Segment& w) {
                            return on_segment(v.a, w.a, w.b) && on_segment(v.b, w.a, w.b);
                        });
                }
                if (was_wall == old_walls.end() && old_walls.size() == new_walls.size()) {
                    was_wall = old_walls.begin() + static_cast<long>(i);
                }
                if (was_wall == old_walls.end() && source == NO_SOURCE &&
                    fix.kind == Fix::SplitConcave) {
                    continue;
                }
                const int32_t old_portal = was_wall == old_walls.end() ? 0 : was_wall->portal;
                if (old_portal == v.portal) {
                    continue;
                }
                std::string line = wall_in_file(after, v.sector, v.wall) + ": portal " +
                                   std::to_string(old_portal) + " -> " + std::to_string(v.portal);
                const long t = portal_sector(after, v.portal);
                for (std::size_t j = 0; t >= 0 && j < after.sectors[t].points.size(); ++j) {
                    const DocSector& facing = after.sectors[t];
                    if (facing.points[j] == v.b && wall_end(facing, j) == v.a) {
                        line += ", twin of " + wall_in_file(after, t, j);
                        break;
                    }
                }
                if (v.portal == 0) {
                    line += ", no wall runs back";
                }
                out.push_back(line);
            }
        }
    }
}

// The problem in the file's terms: the line of the record it concerns and
// the walls by the file's numbers.
Problem problem_in_file(Problem p, const Document& d, const Compiled& c) {
    p.text = in_file_terms(p.text, d, c);
    std::optional<Source> source;
    if (p.target == Problem::Sector && p.sector < d.sectors.size()) {
        source = d.sectors[p.sector].source;
    } else if (p.target == Problem::Wall && p.sector < d.sectors.size() &&
               p.wall < d.sectors[p.sector].walls.size()) {
        source = d.sectors[p.sector].walls[p.wall].source;
        if (!source) {
            source = d.sectors[p.sector].source;
        }
    } else if (p.target == Problem::LooseWall && p.wall < d.loose_walls.size()) {
        source = d.loose_walls[p.wall].source;
    }
    p.line = source ? source->line : 1;
    return p;
}

} // namespace

FixReport fix_everything(Document& doc) {
    FixReport report;
    std::vector<std::string> refused;
    // The documents each applied fix left, from the first, and where the
    // report stood then.
    std::vector<Document> seen = {doc};
    std::vector<std::size_t> told = {0};
    std::vector<std::string> applied;
    for (int round = 0; round < 4 * static_cast<int>(MAX_WALLS); ++round) {
        const std::vector<Problem> problems = find_problems(doc);
        const Problem* chosen = nullptr;
        for (const Problem& p : problems) {
            if (!p.fix || p.fix->kind == Fix::MakeSolid ||
                std::find(refused.begin(), refused.end(), p.fix->name) != refused.end()) {
                continue;
            }
            // Linking two solid walls opens a way the viewer does not show:
            // the author's to decide.
            if (p.fix->kind == Fix::SnapAndLink &&
                doc.sectors[p.fix->sector].walls[p.fix->wall].portal == 0) {
                continue;
            }
            if (chosen == nullptr || priority(p.fix->kind) < priority(chosen->fix->kind)) {
                chosen = &p;
            }
        }
        if (chosen == nullptr) {
            break;
        }
        const Fix fix = *chosen->fix;
        const Document before = doc;
        Compiled compiled;
        std::string reason;
        compile_document(before, compiled, reason);
        const Result r = apply_fix(doc, fix);
        if (!r) {
            refused.push_back(fix.name);
            continue;
        }
        if (fix.kind != Fix::CompletePortal || r.step != fix.name) {
            report.changes.push_back(in_file_terms(r.step, before, compiled));
        }
        tell_changes(before, doc, fix, report.changes);
        applied.push_back(fix.name);
        // Back where it was: the fixes since undo each other (two sectors
        // claiming one wall's twin, say). Nothing of them holds; the problems
        // stay for the author.
        const auto again = std::find(seen.begin(), seen.end(), doc);
        if (again != seen.end()) {
            const std::size_t at = static_cast<std::size_t>(again - seen.begin());
            report.changes.resize(told[at]);
            refused.insert(refused.end(), applied.begin() + static_cast<long>(at), applied.end());
            applied.resize(at);
            seen.resize(at + 1);
            told.resize(at + 1);
            continue;
        }
        seen.push_back(doc);
        told.push_back(report.changes.size());
    }
    Compiled compiled;
    std::string reason;
    const bool fits = compile_document(doc, compiled, reason);
    for (const Problem& p : find_problems(doc)) {
        report.left.push_back(fits ? problem_in_file(p, doc, compiled) : p);
    }
    return report;
}

} // namespace doc
