/*
 * Moves a camera that is described by a target, two angles and a distance, and finds a view of a
 * map area from a point inside the map. The eye is not stored: orbitCamera derives it by going
 * back from the target along the view direction. The movement functions take a view by value and
 * return the changed one, so the caller has to keep the result. Framing tries eye positions around
 * the area, tests each with a walk through the portals, and builds its view with orbitFrom.
 */
#include "world/orbit.h"

#include "map/map.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

Camera looking(const glm::vec3& eye, float yaw, float pitch) {
    Camera cam;
    cam.yaw = yaw;
    cam.pitch = pitch;
    // The direction vectors are derived from the angles, so this has to follow both assignments.
    cam.updateCameraVectors();
    cam.position = eye;
    return cam;
}

glm::vec3 frontOf(float yaw, float pitch) {
    return looking(glm::vec3(0.0f), yaw, pitch).front;
}

OrbitView turned(OrbitView view, float dx, float dy) {
    // fmod keeps the sign, so yaw stays between -360 and 360, both excluded.
    view.yaw = std::fmod(view.yaw + dx * ORBIT_DEGREES_PER_PIXEL, 360.0f);
    // Window y grows downward, so dragging down lowers the pitch.
    view.pitch = std::clamp(view.pitch - dy * ORBIT_DEGREES_PER_PIXEL, -89.0f, 89.0f);
    return view;
}

// Whether the eye at `from` (its height `fromY`) sees the map point `to` at
// the height `toY`: the sight line leaves each sector by an open portal, at a
// height within the opening, until it reaches the sector holding `to`.
bool sees(const MapState& map, glm::vec2 from, float fromY, glm::vec2 to, float toY) {
    int s = get_sector_at(map, from.x, from.y);
    // Slot 0 is refused along with "no sector", in line with portal 0, which below means a solid
    // wall.
    if (s <= 0) {
        return false;
    }
    const glm::vec2 d = to - from;
    float t = 0.0f;
    // The bound ends the walk even if the portals lead round in a circle.
    for (std::size_t hops = 0; hops < SECTOR_CAPACITY * 2; ++hops) {
        const Sector& sector = map.sectors.items[s];
        // Positions on the sight line run from 0 at the eye to 1 at the target, so 2 lies beyond
        // any crossing that matters.
        float exit = 2.0f;
        const Wall* through = nullptr;
        for (std::size_t i = 0; i < sector.wall_count; ++i) {
            const Wall& wall = map.walls.items[sector.first_wall + i];
            const glm::vec2 e = wall.end - wall.start;
            // Cross products solve for the crossing; den is near 0 when wall and sight line are
            // parallel. For a line from (0,0) to (4,0) and a wall from (2,-1) to (2,1), den is 8,
            // and along and on are both 0.5.
            const float den = d.x * e.y - d.y * e.x;
            if (std::fabs(den) < 1e-12f) {
                continue;
            }
            const glm::vec2 w = wall.start - from;
            const float along = (w.x * e.y - w.y * e.x) / den; // on the sight line
            const float on = (w.x * d.y - w.y * d.x) / den;    // on the wall
            // A crossing must lie past the one just used, or the walk would go straight back
            // through the same portal. Of the rest, the nearest wins.
            if (on >= 0.0f && on <= 1.0f && along > t + 1e-6f && along < exit) {
                exit = along;
                through = &wall;
            }
        }
        if (through == nullptr || exit >= 1.0f - 1e-4f) {
            return true; // `to` is in this sector, or on its edge
        }
        if (through->portal == 0) {
            return false;
        }
        const Sector& next = map.sectors.items[through->portal];
        // Height of the sight line at the crossing: from 1.5 down to 0.5, halfway along, it is
        // 1.0. The opening runs from the higher floor to the lower ceiling.
        const float y = fromY + (toY - fromY) * exit;
        if (y <= std::max(sector.floor_height, next.floor_height) ||
            y >= std::min(sector.ceiling_height, next.ceiling_height)) {
            return false;
        }
        s = through->portal;
        t = exit;
    }
    return false;
}

} // namespace

Camera orbitCamera(const OrbitView& view) {
    const glm::vec3 front = frontOf(view.yaw, view.pitch);
    return looking(view.target - front * view.distance, view.yaw, view.pitch);
}

OrbitView orbited(OrbitView view, float dx, float dy) {
    return turned(view, dx, dy);
}

OrbitView lookedAround(OrbitView view, float dx, float dy) {
    // The eye is taken before the turn, and the target is then moved so that the eye stays where
    // it was.
    const glm::vec3 eye = orbitCamera(view).position;
    view = turned(view, dx, dy);
    view.target = eye + frontOf(view.yaw, view.pitch) * view.distance;
    return view;
}

OrbitView zoomed(OrbitView view, float steps) {
    // Positive steps move closer, each by 15 percent: two steps take a distance of 10 to about
    // 7.2, within the limits.
    view.distance =
        std::clamp(view.distance * std::pow(0.85f, steps), ORBIT_MIN_DISTANCE, ORBIT_MAX_DISTANCE);
    return view;
}

OrbitView flown(OrbitView view, bool forward, bool back, bool left, bool right, float dt) {
    const Camera cam = orbitCamera(view);
    glm::vec3 move(0.0f);
    move += forward ? cam.front : glm::vec3(0.0f);
    move -= back ? cam.front : glm::vec3(0.0f);
    move += right ? cam.right : glm::vec3(0.0f);
    move -= left ? cam.right : glm::vec3(0.0f);
    // Opposite keys cancel to zero, which cannot be normalized. Normalizing keeps diagonal flight
    // as fast as straight flight.
    if (move != glm::vec3(0.0f)) {
        view.target += glm::normalize(move) * FLY_SPEED * dt;
    }
    return view;
}

OrbitView aimedAt(OrbitView view, glm::vec3 target) {
    view.target = target;
    return view;
}

OrbitView orbitFrom(glm::vec3 eye, glm::vec3 target) {
    const glm::vec3 d = target - eye;
    const float length = glm::length(d);
    OrbitView view;
    // Coinciding points give no direction, so the view keeps its default angles.
    if (length <= 0.0f) {
        view.target = eye;
        view.distance = ORBIT_MIN_DISTANCE;
        return view;
    }
    view.distance = std::max(length, ORBIT_MIN_DISTANCE);
    view.yaw = std::atan2(d.z, d.x) / DEG_TO_RAD;
    view.pitch =
        std::clamp(std::asin(std::clamp(d.y / length, -1.0f, 1.0f)) / DEG_TO_RAD, -89.0f, 89.0f);
    // The target is placed anew because distance and pitch may have been clamped; this way
    // orbitCamera still returns the given eye.
    view.target = eye + frontOf(view.yaw, view.pitch) * view.distance;
    return view;
}

OrbitView framedFromInside(const MapState& map, glm::vec2 low, glm::vec2 high,
                           const OrbitView& current) {
    const glm::vec2 middle = (low + high) * 0.5f;
    const int under = get_sector_at(map, middle.x, middle.y);
    const glm::vec3 front = frontOf(current.yaw, 0.0f);
    const glm::vec2 ahead = glm::normalize(glm::vec2(front.x, front.z));
    // An area of 4 by 3 has a diagonal of 5 and a reach of 3.75; small areas get at least 3.
    const float reach = std::max(glm::length(high - low) * 0.75f, 3.0f);
    for (const float share : {1.0f, 0.75f, 0.5f, 0.3f, 0.15f}) {
        // Sixteen turns of 22.5 degrees make the full circle, in the order 0, -22.5, 22.5, -45 and
        // so on to -180. All directions are tried at one distance before the next shorter one.
        for (int k = 0; k < 16; ++k) {
            // The current direction first, then turning away from it both ways.
            const float turn =
                float((k + 1) / 2) * (k % 2 == 0 ? 1.0f : -1.0f) * 22.5f * DEG_TO_RAD;
            const glm::vec2 way(ahead.x * std::cos(turn) - ahead.y * std::sin(turn),
                                ahead.x * std::sin(turn) + ahead.y * std::cos(turn));
            const glm::vec2 eye = middle - way * (reach * share);
            const int at = get_sector_at(map, eye.x, eye.y);
            if (at <= 0) {
                continue;
            }
            const Sector& stand = map.sectors.items[at];
            const float eyeY =
                std::min(stand.floor_height + EYE_HEIGHT, stand.ceiling_height - 0.1f);
            // With 0.1 or less between floor and ceiling, the lowered eye would not be above the
            // floor.
            if (eyeY <= stand.floor_height) {
                continue;
            }
            const float floor =
                under > 0 ? map.sectors.items[under].floor_height : stand.floor_height;
            // The aim is lifted a little because sees refuses a line that crosses a portal at
            // floor height.
            if (sees(map, eye, eyeY, middle, floor + 0.05f)) {
                return orbitFrom({eye.x, eyeY, eye.y}, {middle.x, floor, middle.y});
            }
        }
    }
    // No position sees the middle, so the current angles and distance are kept and only the target
    // moves.
    const float floor = under > 0 ? map.sectors.items[under].floor_height : current.target.y;
    return aimedAt(current, {middle.x, floor, middle.y});
}
