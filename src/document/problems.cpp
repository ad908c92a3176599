// The checker runs on the text a save would write, so its lines are the
// saved file's; a line is mapped back to the record written there. What can
// be mended mechanically is found here, from the document, and handed to the
// diagnostic of the same record (and, where the checker says nothing, as a
// problem of its own).
#include "document/problems.h"

#include "edit.h"
#include "outline.h"

#include "map/geometry.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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
bool near_twin(const Document& d, std::size_t s, std::size_t k, Twin& found) {
    const DocSector& a = d.sectors[s];
    const glm::vec2 p = a.points[k], q = wall_end(a, k);
    if (p == q) {
        return false;
    }
    for (std::size_t t = 0; t < d.sectors.size(); ++t) {
        const DocSector& b = d.sectors[t];
        if (t == s || !closed(b)) {
            continue;
        }
        for (std::size_t j = 0; j < b.points.size(); ++j) {
            const glm::vec2 bp = b.points[j], bq = wall_end(b, j);
            if (bp == q && bq == p) {
                return false; // exact: nothing to snap
            }
            if (std::fabs(bq.x - p.x) > NEAR_DISTANCE || std::fabs(bq.y - p.y) > NEAR_DISTANCE ||
                std::fabs(bp.x - q.x) > NEAR_DISTANCE || std::fabs(bp.y - q.y) > NEAR_DISTANCE) {
                continue;
            }
            const double dp = std::hypot(double(bq.x) - p.x, double(bq.y) - p.y);
            const double dq = std::hypot(double(bp.x) - q.x, double(bp.y) - q.y);
            if (dp <= NEAR_DISTANCE && dq <= NEAR_DISTANCE) {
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

std::vector<Candidate> candidates(const Document& d, const Compiled& c) {
    std::vector<Candidate> out;
    const WallIndex index(d);
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& a = d.sectors[s];
        const std::size_t n = a.points.size();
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
    Result r = done(fix.name);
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
        s.open_ends.clear();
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

// The portal changes between two compiles, walls matched by their sector's
// slot and their ends.
void portal_changes(const Compiled& before, const Compiled& after,
                    std::vector<std::string>& changes) {
    auto sector_of = [](const MapState& m, std::size_t wall) -> std::size_t {
        for (std::size_t s = 1; s < m.sectors.count; ++s) {
            const Sector& sector = m.sectors.items[s];
            if (wall >= sector.first_wall && wall < sector.first_wall + sector.wall_count) {
                return s;
            }
        }
        return 0;
    };
    const MapState& a = after.map;
    const MapState& b = before.map;
    for (std::size_t i = 0; i < a.walls.count; ++i) {
        const Wall& w = a.walls.items[i];
        const std::size_t s = sector_of(a, i);
        int32_t old_portal = 0;
        bool matched = false;
        for (std::size_t j = 0; j < b.walls.count && !matched; ++j) {
            const Wall& v = b.walls.items[j];
            if (v.start == w.start && v.end == w.end && sector_of(b, j) == s) {
                old_portal = v.portal;
                matched = true;
            }
        }
        // A piece of a wall that was split has the wall's portal before.
        for (std::size_t j = 0; j < b.walls.count && !matched; ++j) {
            const Wall& v = b.walls.items[j];
            if (sector_of(b, j) == s && on_segment(w.start, v.start, v.end) &&
                on_segment(w.end, v.start, v.end)) {
                old_portal = v.portal;
                matched = true;
            }
        }
        if ((matched && old_portal == w.portal) || (!matched && w.portal == 0)) {
            continue; // unchanged, or a new solid wall
        }
        std::string line = "wall " + std::to_string(i) + ": portal " +
                           (matched ? std::to_string(old_portal) + " " : "") + "-> " +
                           std::to_string(w.portal);
        if (w.portal > 0 && static_cast<std::size_t>(w.portal) < a.sectors.count) {
            const Sector& t = a.sectors.items[w.portal];
            for (std::size_t j = t.first_wall; j < t.first_wall + t.wall_count; ++j) {
                if (a.walls.items[j].start == w.end && a.walls.items[j].end == w.start) {
                    line += ", twin of wall " + std::to_string(j);
                }
            }
        } else if (w.portal == 0 && matched) {
            line += ", no wall runs back";
        }
        changes.push_back(line);
    }
}

} // namespace

FixReport fix_everything(Document& doc) {
    FixReport report;
    std::vector<std::string> refused;
    for (int round = 0; round < 4 * static_cast<int>(MAX_WALLS); ++round) {
        const std::vector<Problem> problems = find_problems(doc);
        const Problem* chosen = nullptr;
        for (const Problem& p : problems) {
            if (!p.fix || p.fix->kind == Fix::MakeSolid ||
                std::find(refused.begin(), refused.end(), p.fix->name) != refused.end()) {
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
        Compiled before, after;
        std::string reason;
        compile_document(doc, before, reason);
        const Result r = apply_fix(doc, fix);
        if (!r) {
            refused.push_back(fix.name);
            continue;
        }
        if (fix.kind != Fix::CompletePortal || r.step != fix.name) {
            report.changes.push_back(r.step);
        }
        compile_document(doc, after, reason);
        portal_changes(before, after, report.changes);
    }
    for (const Problem& p : find_problems(doc)) {
        report.left.push_back(p);
    }
    return report;
}

} // namespace doc
