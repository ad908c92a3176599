/*
 * Answers geometric questions about closed outlines, in which the last corner joins back to the
 * first: signed area, faults, convexity, overlap, boxes and division into convex pieces.
 * simple_fault is the gate for the harder work: convex and convex_pieces refuse an outline with a
 * fault, and overlap uses it to choose between two methods. For sound outlines, overlap goes
 * through convex pieces and looks for a separating edge between each pair; convex_pieces in turn
 * asks convex whether two pieces may be joined. Corners may run either way round, because the sign
 * of area2 tells which side is inside. Nothing is kept between calls.
 */
#include "document/outline.h"

#include "document/operations.h"
#include "map/float_text.h"
#include "map/geometry.h"

#include <algorithm>
#include <cmath>

namespace doc {

namespace {

// Successor of corner i on a closed outline of n corners: with n = 4, corner 3 is followed by 0.
std::size_t next(std::size_t i, std::size_t n) {
    return i + 1 < n ? i + 1 : 0;
}

// Every corner of `inner` lies on the closed side of some edge of `outer`
// away from outer's inside: a separating line along that edge.
bool separated_by_edge(const Outline& outer, double sign, const Outline& inner) {
    const std::size_t n = outer.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outer[i], b = outer[next(i, n)];
        // A zero-length edge gives no direction: orient would be 0 for each corner of inner, and
        // the edge would pass as a separating line.
        if (a == b) {
            continue;
        }
        bool all_outside = true;
        for (glm::vec2 p : inner) {
            if (sign * orient(a, b, p) > 0) {
                all_outside = false;
                break;
            }
        }
        if (all_outside) {
            return true;
        }
    }
    return false;
}

// Both outlines must be convex. Two convex shapes are apart exactly when a line along an edge of
// one of them separates them, so both sets of edges are tried. Contact is not overlap: for unit
// squares at x 0..1 and 1..2, the second's corners give zero or the outside sign against the
// first's right edge, which therefore separates them.
bool convex_overlap(const Outline& a, const Outline& b) {
    const double sa = area2(a) > 0 ? 1.0 : -1.0;
    const double sb = area2(b) > 0 ? 1.0 : -1.0;
    return !separated_by_edge(a, sa, b) && !separated_by_edge(b, sb, a);
}

// Even-odd test with a ray towards larger x, which also works for concave outlines. A point on a
// wall or corner is reported as not inside before the count can matter.
bool strictly_inside(const Outline& poly, glm::vec2 p) {
    const std::size_t n = poly.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = poly[i], b = poly[next(i, n)];
        if (on_segment(p, a, b)) {
            return false;
        }
        // Counting an end as above only when its y is strictly greater makes a ray through a
        // corner count correctly, and skips horizontal walls, so the division below never has a
        // zero divisor. For p = (1, 1) in the square 0..2, the wall at x = 2 flips the result and
        // the wall at x = 0 does not, which leaves true.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (static_cast<double>(p.y) - a.y) *
                                       (static_cast<double>(b.x) - a.x) /
                                       (static_cast<double>(b.y) - a.y);
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

std::vector<Outline> pieces_of(const Outline& o) {
    glm::vec2 at;
    if (convex(o, at)) {
        return {o};
    }
    return convex_pieces(o);
}

} // namespace

// Twice the signed area, summed from the triangles that the origin forms with each wall. A unit
// square gives 2 or -2 depending on the direction of its corners; callers mostly need just the
// sign.
double area2(const Outline& points) {
    double sum = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        sum += orient({0.0f, 0.0f}, points[i], points[next(i, n)]);
    }
    return sum;
}

std::string point_text(glm::vec2 p) {
    return "(" + floatText(p.x) + ", " + floatText(p.y) + ")";
}

// Returns the first fault found as text, or an empty string for a simple outline. Only a non-empty
// result gives `at` a meaning. The checks build on one another: once repeated corners are ruled
// out, two equal corners in the wall tests below must be the one shared by neighbouring walls.
std::string simple_fault(const Outline& points, glm::vec2& at) {
    const std::size_t n = points.size();
    if (n < 3) {
        at = n > 0 ? points[0] : glm::vec2{0.0f, 0.0f};
        return "an outline needs at least 3 corners";
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (points[i] == points[next(i, n)]) {
            at = points[i];
            return "a wall at " + point_text(at) + " would have zero length";
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (points[i] == points[j]) {
                at = points[i];
                return "the outline passes " + point_text(at) + " twice";
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = points[i], b = points[next(i, n)];
        for (std::size_t j = i + 1; j < n; ++j) {
            const glm::vec2 c = points[j], d = points[next(j, n)];
            // Neighbouring walls meet at their common corner, which is no crossing. The second
            // condition catches the pair of first and last wall, i = 0 and j = n - 1.
            const bool neighbours = j == i + 1 || next(j, n) == i;
            if (!neighbours && cross_properly(a, b, c, d, at)) {
                return "the outline crosses itself at " + point_text(at);
            }
            // A corner on a wall that does not end there; for neighbours, the
            // far corner lying back along the shared one's wall (a fold).
            for (glm::vec2 p : {c, d}) {
                if (p != a && p != b && on_segment(p, a, b)) {
                    at = p;
                    return "the outline touches itself at " + point_text(at);
                }
            }
            // The same test with the roles swapped, because j only runs upwards from i and this
            // pair will not come up again the other way round.
            for (glm::vec2 p : {a, b}) {
                if (p != c && p != d && on_segment(p, c, d)) {
                    at = p;
                    return "the outline touches itself at " + point_text(at);
                }
            }
        }
    }
    if (area2(points) == 0) {
        at = points[0];
        return "the outline encloses no area";
    }
    return "";
}

// Accepts either direction and allows corners in the middle of a straight wall. `at` receives the
// first offending corner, but stays untouched when there are fewer than 3 corners.
bool convex(const Outline& points, glm::vec2& at) {
    const std::size_t n = points.size();
    if (n < 3) {
        return false;
    }
    const double sign = area2(points) >= 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = points[(i + n - 1) % n], b = points[i], c = points[next(i, n)];
        const double turn = sign * orient(a, b, c);
        const double dot = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.x) - b.x) +
                           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.y) - b.y);
        // A zero turn is ambiguous, so the dot product decides. (0,0), (1,0), (2,0) goes straight
        // on with dot 1 and passes; (0,0), (2,0), (1,0) doubles back with dot -2 and fails. A
        // zero-length wall gives dot 0 and fails too.
        if (turn < 0 || (turn == 0 && dot <= 0)) {
            at = b;
            return false;
        }
    }
    // Turning one way only, it may still run round more than once.
    glm::vec2 ignored;
    // A five-pointed star drawn in one stroke passes the loop above, and its crossing walls are
    // found here. No single corner is to blame, so the first one is reported.
    if (!simple_fault(points, ignored).empty()) {
        at = points[0];
        return false;
    }
    return true;
}

// True only where the insides meet; a shared wall or corner is not enough. The strict box test
// discards distant and merely touching pairs before the costlier work.
bool overlap(const Outline& a, const Outline& b) {
    if (a.size() < 3 || b.size() < 3 || !overlaps(box_of(a), box_of(b))) {
        return false;
    }
    glm::vec2 at;
    const bool simple = simple_fault(a, at).empty() && simple_fault(b, at).empty();
    // Testing pieces also finds outlines that coincide: two equal squares have no corner strictly
    // inside the other, yet no edge separates them.
    if (simple) {
        for (const Outline& pa : pieces_of(a)) {
            for (const Outline& pb : pieces_of(b)) {
                if (convex_overlap(pa, pb)) {
                    return true;
                }
            }
        }
        return false;
    }
    // An outline with a fault cannot be divided by convex_pieces, so here walls that cross and
    // corners strictly inside the other outline are the evidence.
    const std::size_t na = a.size(), nb = b.size();
    for (std::size_t i = 0; i < na; ++i) {
        for (std::size_t j = 0; j < nb; ++j) {
            if (cross_properly(a[i], a[next(i, na)], b[j], b[next(j, nb)], at)) {
                return true;
            }
        }
    }
    for (glm::vec2 p : a) {
        if (strictly_inside(b, p)) {
            return true;
        }
    }
    for (glm::vec2 p : b) {
        if (strictly_inside(a, p)) {
            return true;
        }
    }
    return false;
}

Box box_of(const Outline& points) {
    Box box;
    if (points.empty()) {
        return box;
    }
    box.min = box.max = points[0];
    for (glm::vec2 p : points) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    }
    return box;
}

// Closed comparison: boxes spanning x 0..1 and 1..2 touch if their y ranges meet, whereas overlaps
// returns false for them.
bool touch(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool overlaps(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool inside_wall(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    return p != a && p != b && on_segment(p, a, b);
}

// Projects p onto the line through a and b and clamps to the segment. With a = (0,0), b = (2,0)
// and p = (5,4), t is 2.5, clamped to 1, and the distance is that of (3,4), which is 5. When a
// equals b, t stays 0 and the result is the distance to a.
double distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
}

// Ear cutting, then taking out diagonals while both sides stay convex.
std::vector<Outline> convex_pieces(const Outline& outline) {
    glm::vec2 at;
    // An empty result means that no division was found; candidates() in problems.cpp then offers
    // no split.
    if (!simple_fault(outline, at).empty()) {
        return {};
    }
    Outline poly = outline;
    // The ear tests below take a positive orient as inside. Reversing all but the first corner
    // turns 0 1 2 3 into 0 3 2 1, so corner 0 keeps its place.
    if (area2(poly) < 0) {
        std::reverse(poly.begin() + 1, poly.end());
    }
    const std::size_t n = poly.size();
    // Numbers of the corners not yet cut off, in outline order. Each pass of the loop below
    // removes one or gives up, so it ends.
    std::vector<std::size_t> left(n);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = i;
    }
    std::vector<std::vector<std::size_t>> pieces; // as corner numbers
    while (left.size() > 3) {
        const std::size_t m = left.size();
        bool cut = false;
        for (std::size_t e = 0; e < m && !cut; ++e) {
            const std::size_t ia = left[(e + m - 1) % m], ib = left[e], ic = left[(e + 1) % m];
            const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (orient(a, b, c) <= 0) {
                continue;
            }
            bool empty = true;
            for (std::size_t k : left) {
                if (k == ia || k == ib || k == ic) {
                    continue;
                }
                const glm::vec2 p = poly[k];
                // Corners on the triangle's border block the ear as well; otherwise the new
                // diagonal could run through another corner.
                if (orient(a, b, p) >= 0 && orient(b, c, p) >= 0 && orient(c, a, p) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (empty) {
                pieces.push_back({ia, ib, ic});
                left.erase(left.begin() + static_cast<long>(e));
                cut = true;
            }
        }
        if (!cut) {
            return {}; // only corners on straight lines are left: no area to cut
        }
    }
    // Straight corners are never cut as ears, so the last three may lie on one line; only a
    // remainder with area becomes a piece of its own.
    if (orient(poly[left[0]], poly[left[1]], poly[left[2]]) > 0) {
        pieces.push_back(left);
    } else if (!pieces.empty()) {
        // A straight remainder: its middle corner lies on a neighbour's wall.
        // Fold it into the piece that has the other two corners.
        bool folded = false;
        for (auto& piece : pieces) {
            const std::size_t k = piece.size();
            for (std::size_t i = 0; i < k && !folded; ++i) {
                const std::size_t u = piece[i], v = piece[(i + 1) % k];
                for (int r = 0; r < 3 && !folded; ++r) {
                    const std::size_t x = left[r], mid = left[(r + 1) % 3], y = left[(r + 2) % 3];
                    if (u == y && v == x && inside_wall(poly[mid], poly[x], poly[y])) {
                        piece.insert(piece.begin() + static_cast<long>(i) + 1, mid);
                        folded = true;
                    }
                }
            }
        }
        if (!folded) {
            return {};
        }
    }

    auto as_outline = [&](const std::vector<std::size_t>& piece) {
        Outline o;
        for (std::size_t k : piece) {
            o.push_back(poly[k]);
        }
        return o;
    };
    // Merge neighbours across a shared diagonal while the union stays convex.
    bool merged = true;
    // Each merge leaves one piece fewer and changes the numbering, so the search starts again from
    // the first pair until no pair can be joined.
    while (merged) {
        merged = false;
        for (std::size_t p = 0; p < pieces.size() && !merged; ++p) {
            for (std::size_t q = p + 1; q < pieces.size() && !merged; ++q) {
                auto& A = pieces[p];
                auto& B = pieces[q];
                for (std::size_t i = 0; i < A.size() && !merged; ++i) {
                    const std::size_t u = A[i], v = A[(i + 1) % A.size()];
                    for (std::size_t j = 0; j < B.size() && !merged; ++j) {
                        // Pieces run the same way round, so a shared diagonal goes from u to v in
                        // A and from v to u in B.
                        if (B[j] != v || B[(j + 1) % B.size()] != u) {
                            continue;
                        }
                        // A ... u, (B from after u round to before v), v ...
                        std::vector<std::size_t> joined;
                        // For A = {0,1,2} and B = {2,3,0}, the shared diagonal is 2 to 0: A gives
                        // 0 1 2, B adds 3, and nothing of A remains, which makes {0,1,2,3}. The
                        // diagonal's ends appear once each.
                        for (std::size_t k = 0; k <= i; ++k) {
                            joined.push_back(A[k]);
                        }
                        for (std::size_t k = 2; k < B.size(); ++k) {
                            joined.push_back(B[(j + k) % B.size()]);
                        }
                        for (std::size_t k = i + 1; k < A.size(); ++k) {
                            joined.push_back(A[k]);
                        }
                        if (convex(as_outline(joined), at)) {
                            A = joined;
                            pieces.erase(pieces.begin() + static_cast<long>(q));
                            merged = true;
                        }
                    }
                }
            }
        }
    }
    // Pieces consist solely of the outline's own corners and come out with positive orientation,
    // whichever way the input ran.
    std::vector<Outline> out;
    for (const auto& piece : pieces) {
        out.push_back(as_outline(piece));
    }
    return out;
}

} // namespace doc
