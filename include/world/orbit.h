// The preview's camera, which the author steers in the editor: it orbits a
// target point (the selection), zooms towards it and can fly. Angles are the
// camera's own degrees (yaw -90 looks along -z, pitch up); distances world
// units. What it gives is a Camera as the viewer draws with.
#pragma once

struct MapState;

#include "world/camera.h"

#include <glm/vec2.hpp>

#include <glm/vec3.hpp>

struct OrbitView {
    glm::vec3 target{1.0f, 0.0f, 1.0f};
    float distance = 12.0f;
    float yaw = -90.0f;
    float pitch = -35.0f;
};

constexpr float ORBIT_DEGREES_PER_PIXEL = 0.3f;
constexpr float ORBIT_MIN_DISTANCE = 0.25f;
constexpr float ORBIT_MAX_DISTANCE = 400.0f;
constexpr float FLY_SPEED = 8.0f; // world units a second

// The camera looking at the target from `distance` away.
Camera orbitCamera(const OrbitView& view);

// Turned around the target by a pointer motion of (dx, dy) pixels: right
// turns the view right, down tilts it down; the pitch stays within ±89.
OrbitView orbited(OrbitView view, float dx, float dy);

// Turned around the eye instead (flying): the eye stays where it is.
OrbitView lookedAround(OrbitView view, float dx, float dy);

// Wheel steps towards the target (positive) or away, within the limits.
OrbitView zoomed(OrbitView view, float steps);

// Flown along the view (forward, back) and across it (left, right) for `dt`
// seconds: eye and target move together.
OrbitView flown(OrbitView view, bool forward, bool back, bool left, bool right, float dt);

// Aimed at another target from the same angles and distance.
OrbitView aimedAt(OrbitView view, glm::vec3 target);

// Looking at `target` from `eye`.
OrbitView orbitFrom(glm::vec3 eye, glm::vec3 target);

// Frames the box low..high of map points from inside the map: the eye stands
// in a sector at the eye height over its floor, sees the box's middle (at the
// floor there) through open portals only, and backs off as far as the box
// asks while it can; the current view's direction is tried first. Without
// such a place, the current view aimed at the middle.
OrbitView framedFromInside(const MapState& map, glm::vec2 low, glm::vec2 high,
                           const OrbitView& current);
