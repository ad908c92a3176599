/*
 * Finds what lies under a position or inside a box of the plan, and turns such items back into
 * corner positions. Items name sectors and walls by index and points by position, so they only
 * make sense with the geometry they came from. Wall w of an outline runs from corner w to corner w
 * + 1, and the last wall runs back to corner 0. Searching goes from points to walls to sectors, so
 * the smaller target wins where they overlap.
 */
#include "plan/hit.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>

namespace plan {

// Compares only the fields its kind uses, since the others may hold leftovers. Two items of kind
// None are equal.
bool Item::operator==(const Item& other) const {
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case ItemKind::Point:
        return point == other.point;
    case ItemKind::Wall:
        return sector == other.sector && wall == other.wall;
    case ItemKind::Sector:
        return sector == other.sector;
    default:
        return true;
    }
}

// A corner shared by several sectors comes out once, in the order first met. Equality is exact, so
// corners a hair apart stay separate. The search is linear for each corner, which makes the whole
// quadratic.
std::vector<glm::vec2> distinct_points(const Geometry& geometry) {
    std::vector<glm::vec2> points;
    for (const auto& outline : geometry.sectors) {
        for (const glm::vec2& p : outline) {
            if (std::find(points.begin(), points.end(), p) == points.end()) {
                points.push_back(p);
            }
        }
    }
    return points;
}

glm::dvec2 nearest_on_segment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
    const glm::dvec2 ab = b - a;
    const double length2 = glm::dot(ab, ab);
    // A wall of no length would divide by zero below; its one position is the answer.
    if (length2 <= 0.0) {
        return a;
    }
    // The clamp keeps the result between the ends. With a = (0,0), b = (10,0) and p = (12,3), t is
    // 120 / 100 = 1.2, clamped to 1, which gives (10,0).
    const double t = std::clamp(glm::dot(p - a, ab) / length2, 0.0, 1.0);
    return a + ab * t;
}

// Even-odd rule: a ray from p towards larger x flips the answer at each wall it crosses, so the
// winding of the outline does not matter. For an empty outline j wraps around, but the loop never
// runs.
bool outline_contains(const std::vector<glm::vec2>& outline, glm::dvec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const glm::dvec2 a(outline[i]);
        const glm::dvec2 b(outline[j]);
        // One end counts as above and the other as not, so a ray through a corner is not counted
        // twice, and a level wall is skipped before the division by its zero height.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

namespace {

// Shoelace sum; the absolute value makes it independent of winding. A 4 by 3 rectangle sums to 24
// and gives 12.
double area(const std::vector<glm::vec2>& outline) {
    double twice = 0.0;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        twice += double(outline[j].x) * outline[i].y - double(outline[i].x) * outline[j].y;
    }
    return std::abs(twice) * 0.5;
}

bool inBox(glm::dvec2 p, glm::dvec2 low, glm::dvec2 high) {
    return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y;
}

} // namespace

// The narrowest extent of the outline: for each wall, the distance from its line to the farthest
// corner, and then the smallest of these. A 10 by 2 rectangle gives 2 from its long walls and 10
// from its short ones, so 2. Infinity when no wall has a length.
double outline_width(const std::vector<glm::vec2>& outline) {
    double width = std::numeric_limits<double>::infinity();
    for (std::size_t w = 0; w < outline.size(); ++w) {
        const glm::dvec2 a(outline[w]);
        const glm::dvec2 along = glm::dvec2(outline[(w + 1) % outline.size()]) - a;
        const double length = glm::length(along);
        if (length <= 0.0) {
            continue;
        }
        double farthest = 0.0;
        for (const glm::vec2& p : outline) {
            const glm::dvec2 d = glm::dvec2(p) - a;
            // The cross product divided by the wall's length is the corner's distance from the
            // wall's line.
            farthest = std::max(farthest, std::abs(along.x * d.y - along.y * d.x) / length);
        }
        width = std::min(width, farthest);
    }
    return width;
}

// With only set to None any kind may be hit; otherwise just that kind is returned, or an item of
// kind None.
Item hit_test(const Geometry& geometry, glm::dvec2 at, double reach, ItemKind only) {
    Item inside;
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s < geometry.sectors.size(); ++s) {
        const auto& outline = geometry.sectors[s];
        // Of nested sectors the smallest wins, so an inner one can be picked through the one
        // around it. On equal areas the first stays.
        if (outline.size() >= 3 && outline_contains(outline, at) && area(outline) < smallest) {
            smallest = area(outline);
            inside.kind = ItemKind::Sector;
            inside.sector = s;
        }
    }
    if (only == ItemKind::Sector) {
        return inside;
    }
    // Keeps the middle of a narrow sector clickable: in one 2 wide, reach falls to at most 0.5, so
    // its walls cannot claim all of the inside. A search for points or walls alone keeps its full
    // reach.
    if (only == ItemKind::None && inside.kind == ItemKind::Sector) {
        reach = std::min(reach, 0.25 * outline_width(geometry.sectors[inside.sector]));
    }
    Item hit;
    double best = reach;
    if (only == ItemKind::None || only == ItemKind::Point) {
        for (const glm::vec2& p : distinct_points(geometry)) {
            const double d = glm::distance(glm::dvec2(p), at);
            // A distance of exactly reach still counts, and on a tie the later point wins.
            if (d <= best) {
                best = d;
                hit.kind = ItemKind::Point;
                hit.point = p;
            }
        }
    }
    // A point within reach wins even if a wall is nearer; otherwise corners would be hard to hit,
    // as walls end in them.
    if (hit.kind != ItemKind::None || only == ItemKind::Point) {
        return hit;
    }
    best = reach;
    for (std::size_t s = 0; s < geometry.sectors.size(); ++s) {
        const auto& outline = geometry.sectors[s];
        for (std::size_t w = 0; w < outline.size(); ++w) {
            const glm::dvec2 a(outline[w]);
            const glm::dvec2 b(outline[(w + 1) % outline.size()]);
            const double d = glm::distance(nearest_on_segment(at, a, b), at);
            if (d <= best) {
                best = d;
                hit.kind = ItemKind::Wall;
                hit.sector = s;
                hit.wall = w;
            }
        }
    }
    if (hit.kind != ItemKind::None || only == ItemKind::Wall) {
        return hit;
    }
    return inside;
}

// The positions a and b may be any two opposite corners of the box, and its edges count as inside.
// Points come first, then for each sector its walls and the sector itself.
std::vector<Item> items_in_box(const Geometry& geometry, glm::dvec2 a, glm::dvec2 b,
                               ItemKind only) {
    const auto wanted = [only](ItemKind kind) { return only == ItemKind::None || only == kind; };
    const glm::dvec2 low = glm::min(a, b);
    const glm::dvec2 high = glm::max(a, b);
    std::vector<Item> items;
    for (const glm::vec2& p : distinct_points(geometry)) {
        if (wanted(ItemKind::Point) && inBox(p, low, high)) {
            Item item;
            item.kind = ItemKind::Point;
            item.point = p;
            items.push_back(item);
        }
    }
    for (std::size_t s = 0; s < geometry.sectors.size(); ++s) {
        const auto& outline = geometry.sectors[s];
        // An outline without corners must not count as wholly inside.
        bool all = !outline.empty();
        for (std::size_t w = 0; w < outline.size(); ++w) {
            const bool here = inBox(outline[w], low, high);
            all = all && here;
            // Both ends inside means the whole wall is inside, as a box is convex. A wall that
            // merely crosses the box is left out.
            if (wanted(ItemKind::Wall) && here &&
                inBox(outline[(w + 1) % outline.size()], low, high)) {
                Item item;
                item.kind = ItemKind::Wall;
                item.sector = s;
                item.wall = w;
                items.push_back(item);
            }
        }
        if (wanted(ItemKind::Sector) && all) {
            Item item;
            item.kind = ItemKind::Sector;
            item.sector = s;
            items.push_back(item);
        }
    }
    return items;
}

// Indexes past the end give no points, so an item that outlived a change of geometry does not read
// out of range.
std::vector<glm::vec2> item_points(const Geometry& geometry, const Item& item) {
    switch (item.kind) {
    case ItemKind::Point:
        return {item.point};
    case ItemKind::Wall: {
        if (item.sector >= geometry.sectors.size()) {
            return {};
        }
        const auto& outline = geometry.sectors[item.sector];
        if (item.wall >= outline.size()) {
            return {};
        }
        return {outline[item.wall], outline[(item.wall + 1) % outline.size()]};
    }
    case ItemKind::Sector:
        if (item.sector >= geometry.sectors.size()) {
            return {};
        }
        return geometry.sectors[item.sector];
    default:
        return {};
    }
}

} // namespace plan
