/*
 * Plane geometry on map outlines and walls, worked mainly in double precision and with no state
 * between calls. The sign of a cross product tells the side of a line, and the crossing,
 * on-segment and clipping tests all rest on it. The shared area of two outlines cuts one into
 * triangles, clips the other to each and sums the signed pieces.
 */
#include "map/geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Converting a double beyond float's range is undefined, so it is held to the largest finite float
// first.
float to_float(double value) {
    return static_cast<float>(
        std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

double orient(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

bool cross_properly(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec2& at) {
    const double o1 = orient(a, b, c), o2 = orient(a, b, d);
    const double o3 = orient(c, d, a), o4 = orient(c, d, b);
    // Strict signs, so segments that only touch do not cross, and a NaN ends here too; at is then
    // left untouched.
    if (!(((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) &&
          ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))) {
        return false;
    }
    // o1 and o2 differ in sign here, so the divisor is not 0. With o1 = 8 and o2 = -8, t is 0.5:
    // halfway from c to d.
    const double t = o1 / (o1 - o2);
    at = {to_float(c.x + (static_cast<double>(d.x) - c.x) * t),
          to_float(c.y + (static_cast<double>(d.y) - c.y) * t)};
    return true;
}

bool on_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    return orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

double twice_signed_area(const Outline& polygon) {
    double sum = 0.0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const glm::dvec2 p = polygon[i], q = polygon[(i + 1) % n];
        sum += p.x * q.y - p.y * q.x;
    }
    return sum;
}

namespace {

double side(glm::dvec2 a, glm::dvec2 b, glm::dvec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// twice_area must be this polygon's own signed sum and not 0; its sign cancels that of the cross
// products, so either winding gives the same point.
glm::dvec2 centroid(const Outline& polygon, double twice_area) {
    glm::dvec2 sum{0.0, 0.0};
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const glm::dvec2 p = polygon[i], q = polygon[(i + 1) % n];
        const double cross = p.x * q.y - p.y * q.x;
        sum += (p + q) * cross;
    }
    return sum / (3.0 * twice_area);
}

} // namespace

Outline clip_to_convex(const Outline& subject, const Outline& clip) {
    // Turns the sign of side() so that inside is positive for a clip outline of either winding.
    const double winding = twice_signed_area(clip) < 0 ? -1.0 : 1.0;
    Outline result = subject;
    for (std::size_t e = 0, m = clip.size(); e < m && !result.empty(); ++e) {
        const glm::dvec2 a = clip[e], b = clip[(e + 1) % m];
        if (a == b) {
            continue;
        }
        const Outline input = std::move(result);
        result.clear();
        for (std::size_t i = 0, n = input.size(); i < n; ++i) {
            const glm::dvec2 p = input[i], q = input[(i + 1) % n];
            const double sp = winding * side(a, b, p), sq = winding * side(a, b, q);
            // A point on the line is kept here, and the strict test below adds no second copy of
            // it. With sp = 3 and sq = -1 the new point lies 0.75 of the way from p to q.
            if (sp >= 0) {
                result.push_back(p);
            }
            if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
                result.push_back(p + (q - p) * (sp / (sp - sq)));
            }
        }
    }
    return result;
}

SharedArea shared_area(const Outline& a, const Outline& b) {
    SharedArea shared;
    if (a.size() < 3 || b.size() < 3) {
        return shared;
    }
    const double b_winding = twice_signed_area(b) < 0 ? -1.0 : 1.0;
    const double a_winding = twice_signed_area(a) < 0 ? -1.0 : 1.0;
    double total = 0.0;
    glm::dvec2 moment{0.0, 0.0};
    // A fan from a[0]; triangles turned against the outline's winding are subtracted, which makes
    // concave outlines come out right. For (4,0) (1,1) (0,4) (0,0) the triangles have areas -4 and
    // 8, and the sum is the true 4.
    for (std::size_t i = 1; i + 1 < a.size(); ++i) {
        const Outline triangle = {a[0], a[i], a[i + 1]};
        const double triangle_area = twice_signed_area(triangle);
        if (triangle_area == 0.0) {
            continue;
        }
        const Outline piece = clip_to_convex(b, triangle);
        const double piece_area = b_winding * twice_signed_area(piece) / 2;
        if (piece_area == 0.0) {
            continue;
        }
        const double sign = (triangle_area < 0 ? -1.0 : 1.0) * a_winding;
        total += sign * piece_area;
        // b_winding applied again gives back the piece's own signed sum, as centroid needs.
        moment += sign * piece_area * centroid(piece, b_winding * 2 * piece_area);
    }
    if (total > 0.0) {
        shared.at = moment / total;
    }
    shared.area = std::max(total, 0.0);
    return shared;
}

// The end bq is held against p and the start bp against q. An exact reverse passes as well, so a
// caller that wants only near misses must rule it out.
bool nearly_back(glm::vec2 p, glm::vec2 q, glm::vec2 bp, glm::vec2 bq) {
    if (std::fabs(bq.x - p.x) > NEAR_DISTANCE || std::fabs(bq.y - p.y) > NEAR_DISTANCE ||
        std::fabs(bp.x - q.x) > NEAR_DISTANCE || std::fabs(bp.y - q.y) > NEAR_DISTANCE) {
        return false;
    }
    const double dp = std::hypot(double(bq.x) - p.x, double(bq.y) - p.y);
    const double dq = std::hypot(double(bp.x) - q.x, double(bp.y) - q.y);
    // Running the other way: a wall shorter than the distance is near its
    // own copy the same way round too.
    const double along =
        (double(bq.x) - bp.x) * (double(q.x) - p.x) + (double(bq.y) - bp.y) * (double(q.y) - p.y);
    return dp <= NEAR_DISTANCE && dq <= NEAR_DISTANCE && along < 0;
}
