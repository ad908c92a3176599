#include "map/geometry.h"

#include <algorithm>
#include <cfloat>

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
    if (!(((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) &&
          ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))) {
        return false;
    }
    const double t = o1 / (o1 - o2);
    at = {to_float(c.x + (static_cast<double>(d.x) - c.x) * t),
          to_float(c.y + (static_cast<double>(d.y) - c.y) * t)};
    return true;
}

bool on_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    return orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}
