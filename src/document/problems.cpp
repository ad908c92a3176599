// The checker runs on the text a save would write, so its lines are the
// saved file's; a line is mapped back to the record written there. What can
// be mended mechanically is found here, from the document, and handed to the
// diagnostic of the same record (and, where the checker says nothing, as a
// problem of its own); the fixes themselves are in fixes.cpp.
#include "document/problems.h"

#include "edit.h"
#include "twin_search.h"

#include "document/outline.h"

#include "map/geometry.h"

#include <algorithm>
#include <cstdio>

namespace doc {

namespace {

using namespace edit;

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
        // Solid walls the checker finds nearly coinciding: its diagnostic
        // takes the fix.
        for (std::size_t k = 0; k < n; ++k) {
            Twin near{};
            if (a.walls[k].portal == 0 && near_twin(d, s, k, near) && near.sector > s) {
                const std::string name = wall_name(c, s, k);
                const std::string other = wall_name(c, near.sector, near.wall);
                out.push_back(candidate(Fix::SnapAndLink, s, k,
                                        "snap " + name + " onto " + other + " and link them",
                                        Problem::Wall, true, a.points[k]));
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
    std::string reason; // a stream that cannot be made leaves the check empty
    check_map_text(text, "map", check, reason);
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
        p.line_length = d.line_length;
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

} // namespace doc
