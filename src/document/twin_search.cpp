#include "twin_search.h"

#include "document/outline.h"
#include "document/problems.h"

#include "map/geometry.h"

#include <algorithm>
#include <cmath>

namespace doc::edit {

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
            if (nearly_back(p, q, b.points[j], wall_end(b, j))) {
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

} // namespace doc::edit
