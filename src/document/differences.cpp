// Matching compares outlines in their plain form (corners on a straight line
// left out, starting at the least corner), so a split wall or a rotated
// record order still matches; what the plain form hides is then told apart
// by comparing the corners as they are.
#include "document/differences.h"

#include "document/outline.h"
#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace doc {

namespace {

// Texts count sectors from 1 while the code indexes from 0, so index 0 reads "sector 1". wall_name
// adds nothing to its number.
std::string name(std::size_t s) {
    return "sector " + std::to_string(s + 1);
}

// The outline without corners on a straight line, from its least corner.
Outline plain(const Outline& points) {
    Outline kept;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 prev = points[(i + n - 1) % n], next = points[(i + 1) % n];
        // Each corner is tested against its neighbours in the full outline, not those already
        // kept, so a run of straight corners goes completely: in (0,0) (1,0) (2,0) (3,0) (3,3)
        // (0,3) both (1,0) and (2,0) are dropped. The test is exact, so a corner even slightly off
        // the line stays. Outlines of fewer than four corners are kept whole.
        if (n < 4 || orient(prev, points[i], next) != 0.0) {
            kept.push_back(points[i]);
        }
    }
    // Least means smallest x, then smallest y. Turning the list to start there makes two listings
    // of one shape compare equal with ==, whichever corner came first. The direction of travel is
    // left as it is. With nothing kept, the rotate does nothing.
    const auto least = std::min_element(kept.begin(), kept.end(), [](glm::vec2 a, glm::vec2 b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    std::rotate(kept.begin(), least, kept.end());
    return kept;
}

std::vector<glm::dvec2> wide(const Outline& points) {
    return std::vector<glm::dvec2>(points.begin(), points.end());
}

// The lines and names of one side: the file's where the document came from
// one, its canonical text's otherwise.
struct Side {
    const Document& doc;
    Compiled compiled;
    bool fits = false;
    std::vector<Outline> plains;

    explicit Side(const Document& d) : doc(d) {
        std::string reason;
        // A document that does not compile is still compared. The reason is dropped, and fits only
        // decides whether the compiled line tables may be read for records that have no source.
        fits = compile_document(d, compiled, reason);
        for (const DocSector& s : d.sectors) {
            plains.push_back(plain(s.points));
        }
    }
    long sector_line(std::size_t s) const {
        const DocSector& sector = doc.sectors[s];
        if (sector.source) {
            return sector.source->line;
        }
        // The compiled table gives sector s the slot s + 1, hence the shift. 0 stands for no known
        // line.
        return fits ? compiled.sector_line[s + 1] : 0;
    }
    std::size_t wall_slot(std::size_t s, std::size_t k) const {
        if (doc.sectors[s].walls[k].source) {
            return doc.sectors[s].walls[k].source->number;
        }
        // Without a source the slot is counted as if walls followed one another in sector order:
        // after sectors of 4 and 3 walls, wall 1 of the third is 4 + 3 + 1 = 8.
        std::size_t slot = 0;
        for (std::size_t i = 0; i < s; ++i) {
            slot += doc.sectors[i].walls.size();
        }
        return slot + k;
    }
    long wall_line(std::size_t s, std::size_t k) const {
        const DocWall& w = doc.sectors[s].walls[k];
        if (w.source) {
            return w.source->line;
        }
        // When there are no compiled lines the wall falls back on its sector's line, which may
        // itself be 0.
        return fits ? compiled.wall_line[wall_slot(s, k)] : sector_line(s);
    }
    std::string wall_name(std::size_t s, std::size_t k) const {
        return "wall " + std::to_string(wall_slot(s, k));
    }
};

bool same_notes(const Notes& a, const Notes& b) {
    return a.before == b.before && a.after == b.after;
}

bool same_comments(const DocSector& a, const DocSector& b) {
    if (!same_notes(a.notes, b.notes)) {
        return false;
    }
    // Wall comments by the edge they stand at.
    auto comments = [](const DocSector& s) {
        // The texts are gathered without their position, so walls listed from another corner do
        // not count as a change. A multiset keeps repeats: two equal comments against one is still
        // a difference. Walls without comments add nothing, so splitting a bare wall leaves the
        // result alone.
        std::multiset<std::string> all;
        for (const DocWall& w : s.walls) {
            if (!w.notes.before.empty() || !w.notes.after.empty()) {
                all.insert(w.notes.before + "\n" + w.notes.after);
            }
        }
        return all;
    };
    return comments(a) == comments(b);
}

// b's plain outline is a's moved by one offset; `by` gets it.
bool translated(const Outline& a, const Outline& b, glm::vec2& by) {
    if (a.size() != b.size() || a.empty()) {
        return false;
    }
    // The first corners set the offset and the others must agree with it. This works because both
    // outlines start at their least corner, which a shift does not change.
    const glm::dvec2 d = glm::dvec2(b[0]) - glm::dvec2(a[0]);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const glm::dvec2 e = glm::dvec2(b[i]) - glm::dvec2(a[i]);
        // Moved float coordinates round, so the allowance grows with their size: at x = 2000 it is
        // 0.002, and for coordinates up to 1 it is 0.000001.
        const double slack = 1e-6 * std::max({1.0, std::fabs(double(b[i].x)),
                                              std::fabs(double(b[i].y))});
        if (std::fabs(e.x - d.x) > slack || std::fabs(e.y - d.y) > slack) {
            return false;
        }
    }
    by = glm::vec2(static_cast<float>(d.x), static_cast<float>(d.y));
    // A zero offset is no move, so outlines that differ only within the slack are left to the
    // caller's "reshaped" case.
    return by != glm::vec2(0.0f, 0.0f);
}

std::string offset_text(glm::vec2 by) {
    return point_text(by);
}

// Sector index containing the point by the even-odd rule, the viewer's way.
long sector_at(const Document& d, glm::vec2 p) {
    // The lowest-numbered sector containing the point wins where sectors overlap.
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        const DocSector& sector = d.sectors[s];
        bool inside = false;
        for (std::size_t k = 0; k < sector.points.size(); ++k) {
            const glm::vec2 a = sector.points[k], b = wall_end(sector, k);
            // Counts the edges crossed by a ray going right from p; an odd count is inside. The
            // strict test on one end and its opposite on the other makes a corner level with p
            // count once for an outline passing through it, and skips horizontal edges, so b.y -
            // a.y is not 0 in the division.
            if ((a.y > p.y) != (b.y > p.y) &&
                p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        if (inside) {
            return static_cast<long>(s);
        }
    }
    return -1;
}

// The corners of `from` that `to` does not have.
std::vector<glm::vec2> corners_missing(const Outline& from, const Outline& to) {
    // Corners are compared exactly and keep the order of `from`, so the changes built from them
    // follow the outline.
    std::vector<glm::vec2> missing;
    for (glm::vec2 p : from) {
        if (std::find(to.begin(), to.end(), p) == to.end()) {
            missing.push_back(p);
        }
    }
    return missing;
}

// The wall of `s` that p lies inside.
std::size_t wall_under(const DocSector& s, glm::vec2 p) {
    for (std::size_t k = 0; k < s.points.size(); ++k) {
        if (on_segment(p, s.points[k], s.points[(k + 1) % s.points.size()])) {
            return k;
        }
    }
    return 0;
}

std::string corners_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " corner" : " corners");
}

} // namespace

std::vector<std::string> in_words(const std::vector<Difference>& changes, std::size_t most) {
    std::vector<std::string> lines;
    // One line is held back for the count of the rest: 5 changes with most = 3 give two texts and
    // "and 3 more", while exactly 3 changes are all shown.
    const std::size_t shown = changes.size() <= most ? changes.size() : most - 1;
    for (std::size_t i = 0; i < shown; ++i) {
        lines.push_back(changes[i].text);
    }
    if (shown < changes.size()) {
        lines.push_back("and " + std::to_string(changes.size() - shown) + " more");
    }
    return lines;
}

long start_sector(const Document& d) {
    return sector_at(d, glm::vec2(1.0f, 1.0f));
}

// Pairs the sectors in two passes, equal outlines first and then the largest overlaps. The result
// has one entry for each sector of a: an index into b, or NO_MATCH. `taken` keeps a sector of b
// from being given to two of a.
std::vector<std::size_t> match_sectors(const Document& a, const Document& b) {
    std::vector<Outline> pa, pb;
    for (const DocSector& s : a.sectors) {
        pa.push_back(plain(s.points));
    }
    for (const DocSector& s : b.sectors) {
        pb.push_back(plain(s.points));
    }
    std::vector<std::size_t> match(a.sectors.size(), NO_MATCH);
    std::vector<bool> taken(b.sectors.size(), false);
    // Identical outlines, in slot order on both sides.
    std::map<Outline, std::vector<std::size_t>, bool (*)(const Outline&, const Outline&)> by_outline(
        [](const Outline& x, const Outline& y) {
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(), [](glm::vec2 p, glm::vec2 q) {
                    return p.x != q.x ? p.x < q.x : p.y < q.y;
                });
        });
    // Filled from the last sector down so that back() is the lowest index still free. If sectors 2
    // and 5 of b share an outline, the first such sector of a gets 2 and the next gets 5.
    for (std::size_t j = pb.size(); j-- > 0;) {
        by_outline[pb[j]].push_back(j);
    }
    for (std::size_t i = 0; i < pa.size(); ++i) {
        auto it = by_outline.find(pa[i]);
        if (it != by_outline.end() && !it->second.empty()) {
            match[i] = it->second.back();
            taken[match[i]] = true;
            it->second.pop_back();
        }
    }
    // Then the greatest shared area first.
    struct Pair {
        double area;
        std::size_t i, j;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < pa.size(); ++i) {
        if (match[i] != NO_MATCH) {
            continue;
        }
        const Box bi = box_of(a.sectors[i].points);
        for (std::size_t j = 0; j < pb.size(); ++j) {
            // The box test comes first because it spares the costlier area computation for sectors
            // that are far apart.
            if (taken[j] || !overlaps(bi, box_of(b.sectors[j].points))) {
                continue;
            }
            const double area =
                std::fabs(shared_area(wide(a.sectors[i].points), wide(b.sectors[j].points)).area);
            if (area > 0.0) {
                pairs.push_back({area, i, j});
            }
        }
    }
    // Being stable, the sort leaves equal areas in the order they were found, lower i and then
    // lower j, so the same documents give the same matching.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& x, const Pair& y) { return x.area > y.area; });
    // Greedy choice: when a sector was cut into parts sharing 12 and 4 with it, the part with 12
    // continues it and the other stays free, to be reported as added unless another sector claims
    // it.
    for (const Pair& p : pairs) {
        if (match[p.i] == NO_MATCH && !taken[p.j]) {
            match[p.i] = p.j;
            taken[p.j] = true;
        }
    }
    return match;
}

std::vector<Difference> differences(const Document& a, const Document& b) {
    const Side sa(a), sb(b);
    const std::vector<std::size_t> match = match_sectors(a, b);
    // The inverse of match, since the main loop walks b. NO_MATCH here means that the sector is
    // new.
    std::vector<std::size_t> back(b.sectors.size(), NO_MATCH);
    for (std::size_t i = 0; i < match.size(); ++i) {
        if (match[i] != NO_MATCH) {
            back[match[i]] = i;
        }
    }
    // A sector's rank among the matched ones on each side: a change of rank
    // is a renumbering, a change of slot alone follows from sectors added
    // or removed before it.
    std::vector<std::size_t> rank_b(b.sectors.size(), 0);
    {
        // With A, B, C becoming X, A, B, C the ranks stay 0, 1, 2 and only X is reported. With B,
        // A, C the ranks of A and B swap, and both are told as renumbered.
        std::size_t r = 0;
        for (std::size_t j = 0; j < b.sectors.size(); ++j) {
            if (back[j] != NO_MATCH) {
                rank_b[j] = r++;
            }
        }
    }
    std::vector<Difference> out;
    // Where the moves are: a whole map moved is one change.
    std::vector<std::pair<std::size_t, glm::vec2>> moves;
    std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> portals_told;
    std::size_t rank_a = 0;
    std::vector<std::size_t> rank_of_a(a.sectors.size(), 0);
    for (std::size_t i = 0; i < a.sectors.size(); ++i) {
        if (match[i] != NO_MATCH) {
            rank_of_a[i] = rank_a++;
        }
    }
    for (std::size_t j = 0; j < b.sectors.size(); ++j) {
        const DocSector& y = b.sectors[j];
        const long lb = sb.sector_line(j);
        if (back[j] == NO_MATCH) {
            out.push_back({0, lb,
                           name(j) + " added: " + corners_text(y.points.size()) + ", floor " +
                               floatText(y.floor) + ", ceiling " + floatText(y.ceiling),
                           NO_MATCH, j});
            continue;
        }
        const std::size_t i = back[j];
        const DocSector& x = a.sectors[i];
        const long la = sa.sector_line(i);
        // Texts start with the sector's number in b. The renumbering line below is built by hand
        // because it starts with the old number.
        auto say = [&](std::string text) { out.push_back({la, lb, name(j) + ": " + std::move(text), i, j});
        };
        if (rank_of_a[i] != rank_b[j]) {
            out.push_back({la, lb, name(i) + " is now " + name(j), i, j});
        }
        const Outline& px = sa.plains[i];
        const Outline& py = sb.plains[j];
        glm::vec2 by;
        // Equal plain forms mean the same shape, so any remaining difference in points lies in
        // straight corners or in the starting corner. Only the third case, a shape that neither
        // matches nor moved, is called reshaped.
        if (px == py) {
            if (x.points != y.points) {
                const std::vector<glm::vec2> added = corners_missing(y.points, x.points);
                const std::vector<glm::vec2> gone = corners_missing(x.points, y.points);
                for (glm::vec2 p : added) {
                    // A split has two places: the wall of a that held the point, and the wall of b
                    // that now starts there.
                    const std::size_t k = wall_under(x, p);
                    const std::size_t at = static_cast<std::size_t>(
                        std::find(y.points.begin(), y.points.end(), p) - y.points.begin());
                    out.push_back({sa.wall_line(i, k), sb.wall_line(j, at),
                                   name(j) + ": " + sa.wall_name(i, k) + " split at " +
                                       point_text(p),
                                   i, j});
                }
                for (glm::vec2 p : gone) {
                    say("walls joined at " + point_text(p));
                }
                if (added.empty() && gone.empty()) {
                    say("walls listed from another corner");
                }
            }
        } else if (translated(px, py, by)) {
            // out.size() is the index the next say() will fill, so this must stay before that
            // call. The whole-map step uses it to find the lines it replaces.
            moves.push_back({out.size(), by});
            say("moved by " + offset_text(by));
        } else {
            say("reshaped: " + corners_text(x.points.size()) + " -> " +
                corners_text(y.points.size()));
        }
        if (x.floor != y.floor) {
            say("floor " + floatText(x.floor) + " -> " + floatText(y.floor));
        }
        if (x.ceiling != y.ceiling) {
            say("ceiling " + floatText(x.ceiling) + " -> " + floatText(y.ceiling));
        }
        if (x.id != y.id) {
            say("id " + std::to_string(x.id) + " -> " + std::to_string(y.id));
        }
        // Portals made or closed on edges both sides have.
        for (std::size_t k = 0; k < y.walls.size(); ++k) {
            const glm::vec2 p = y.points[k], q = wall_end(y, k);
            for (std::size_t m = 0; m < x.walls.size(); ++m) {
                // Edges match only with the same exact ends in the same direction, so a moved
                // sector or a split wall reports no portal change for its altered edges.
                if (x.points[m] != p || wall_end(x, m) != q) {
                    continue;
                }
                const bool was = x.walls[m].portal != 0, is = y.walls[k].portal != 0;
                if (was == is) {
                    break;
                }
                const std::pair<float, float> from{p.x, p.y}, to{q.x, q.y};
                // Both sectors on an edge see its portal change, with the ends swapped. Putting
                // the lesser end first gives them one key, so the sector that comes first in b
                // tells it and the facing one is silent.
                if (!portals_told.insert(from < to ? std::make_pair(from, to)
                                                   : std::make_pair(to, from))
                         .second) {
                    break;
                }
                // Portal numbers hold only within their own document, so a new target is looked up
                // in b and a former one in a.
                const long other = portal_sector(b, y.walls[k].portal);
                const long before = portal_sector(a, x.walls[m].portal);
                std::string text = is ? "portal made at " + sb.wall_name(j, k) +
                                            (other >= 0 ? " onto " + name(other) : "")
                                      : "portal closed at " + sb.wall_name(j, k) +
                                            (before >= 0 ? " (it opened onto " + name(before) + ")"
                                                         : "");
                out.push_back(
                    {sa.wall_line(i, m), sb.wall_line(j, k), name(j) + ": " + text, i, j});
                break;
            }
        }
        if (!same_comments(x, y)) {
            say("comments changed");
        }
    }
    // The whole map moved by one offset: the start (always at the same map
    // point) now sees it from elsewhere.
    bool whole = !moves.empty() && moves.size() == a.sectors.size() &&
                 a.sectors.size() == b.sectors.size();
    for (const auto& m : moves) {
        whole = whole && m.second == moves.front().second;
    }
    if (whole) {
        // Copied, not referenced, because the erasing below would leave a reference dangling.
        const Difference first = out[moves.front().first];
        // Erased from the back so that the smaller indices still to come stay valid. Other
        // changes, such as a new floor height, remain after the single line put in front.
        for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
            out.erase(out.begin() + static_cast<long>(m->first));
        }
        out.insert(out.begin(), {first.line_a, first.line_b,
                                 "the whole map moved by " + offset_text(moves.front().second) +
                                     ", so the start's view changed"});
    }
    for (std::size_t i = 0; i < a.sectors.size(); ++i) {
        if (match[i] == NO_MATCH) {
            out.push_back({sa.sector_line(i), 0, name(i) + " removed", i, NO_MATCH});
        }
    }
    // Only the number of loose walls is told here. Changed ends with an equal count reach the last
    // check.
    if (a.loose_walls.size() != b.loose_walls.size()) {
        out.push_back({0, 0,
                       "loose walls: " + std::to_string(a.loose_walls.size()) + " -> " +
                           std::to_string(b.loose_walls.size())});
    }
    if (a.header != b.header || a.sector_heading != b.sector_heading ||
        a.wall_heading != b.wall_heading || a.before_walls != b.before_walls ||
        a.tail != b.tail) {
        out.push_back({1, 1, "the comments outside the records changed"});
    }
    // A whole-map move already mentions the start. Otherwise its old sector is followed through
    // match, so mere renumbering is no change, but a removed one is, since its NO_MATCH equals no
    // index.
    if (!whole) {
        const long from = start_sector(a), to = start_sector(b);
        const std::size_t expected =
            from >= 0 ? match[static_cast<std::size_t>(from)] : NO_MATCH;
        if ((from >= 0) != (to >= 0) ||
            (to >= 0 && expected != static_cast<std::size_t>(to))) {
            out.push_back({from >= 0 ? sa.sector_line(static_cast<std::size_t>(from)) : 0,
                           to >= 0 ? sb.sector_line(static_cast<std::size_t>(to)) : 0,
                           "the start is now " +
                               (to >= 0 ? "in " + name(static_cast<std::size_t>(to))
                                        : std::string("in no sector")) +
                               (from >= 0 ? " (it was in " + name(static_cast<std::size_t>(from)) +
                                                ")"
                                          : " (it was in none)")});
        }
    }
    // Ensures that unequal documents do not give an empty list, which would read as no difference.
    if (out.empty() && a != b) {
        // What the kinds above do not tell (a loose wall moved, an open end).
        out.push_back({1, 1, "walls changed that no sector's outline shows"});
    }
    return out;
}

} // namespace doc
