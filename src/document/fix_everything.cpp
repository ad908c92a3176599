// Fixing everything mechanical for `sectormap fix`: the fixes one at a time
// until none is left or they only undo each other, and the report of each
// change in the terms of the file the document was opened from.
#include "document/problems.h"

#include "document/outline.h"

#include "map/geometry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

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

// Compiled wall `slot` of `d` in the file's terms, and the number alone.
std::string slot_in_file(const Document& d, const Compiled& c, std::size_t slot) {
    const Compiled::Owner owner = c.wall_owner[slot];
    if (owner.sector != Compiled::NO_SECTOR) {
        return wall_in_file(d, owner.sector, owner.wall);
    }
    const LooseWall& w = d.loose_walls[owner.wall];
    return "wall " + std::to_string(w.source ? w.source->number : slot);
}

std::string number_in_file(const Document& d, const Compiled& c, std::size_t slot) {
    const Compiled::Owner owner = c.wall_owner[slot];
    const std::optional<Source>& source = owner.sector == Compiled::NO_SECTOR
                                              ? d.loose_walls[owner.wall].source
                                              : d.sectors[owner.sector].walls[owner.wall].source;
    return std::to_string(source ? source->number : slot);
}

// A text that names walls by their compiled slots ("wall 7", "walls 4..7",
// "walls start at 5", "not from 4") with each named in the file's terms: a
// wall by its name, a number in a range or a phrase by the record's number.
std::string in_file_terms(const std::string& text, const Document& d, const Compiled& c) {
    static const char* const before_number[] = {"wall ", "walls ", "walls start at ", ", not from ",
                                                ".."};
    auto digits_at = [&](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        return end - at;
    };
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t word = 0;
        for (const char* w : before_number) {
            const std::size_t n = std::strlen(w);
            if (text.compare(at, n, w) == 0 && digits_at(at + n) > 0 &&
                (at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1])))) {
                word = std::max(word, n);
            }
        }
        const std::size_t digits = word == 0 ? 0 : digits_at(at + word);
        // The slots of the tables have at most three digits.
        const std::size_t slot =
            digits == 0 || digits > 3 ? WALL_CAPACITY : std::stoul(text.substr(at + word, digits));
        if (slot >= c.map.walls.count) {
            out += text.substr(at, word + digits + (word + digits == 0 ? 1 : 0));
            at += word + digits + (word + digits == 0 ? 1 : 0);
            continue;
        }
        const bool whole = word == 5 && text.compare(at + word + digits, 2, "..") != 0;
        out +=
            whole ? slot_in_file(d, c, slot) : text.substr(at, word) + number_in_file(d, c, slot);
        at += word + digits;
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

// A zero-length wall dropped, as the file has it: its record's number and
// line (the output, renumbered, may have an untouched wall of that number).
std::string dropped_text(const Document& d, const Fix& fix) {
    const DocSector& sector = d.sectors[fix.sector];
    const std::optional<Source>& source = sector.walls[fix.wall].source;
    const std::string at = point_text(sector.points[fix.wall]);
    if (!source) {
        return "a new wall of zero length at " + at + ": dropped";
    }
    return "wall " + std::to_string(source->number) + " (line " + std::to_string(source->line) +
           "): zero length at " + at + ", dropped";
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
        if (fix.kind == Fix::DropZeroWall) {
            report.changes.push_back(dropped_text(before, fix));
        } else if (fix.kind != Fix::CompletePortal || r.step != fix.name) {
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
