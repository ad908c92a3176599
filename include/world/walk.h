// Walking a map as the viewer does, one frame at a time: the steps of the
// viewer's frame between its clock and its drawing, shared by every program
// that lets the author walk. Everything that walks is the caller's: the map,
// and the camera (the player's body too), its mouse look, the ball and the
// clock, kept together in a WalkState.
#pragma once

#include "world/camera.h"
#include "world/frame_clock.h"
#include "world/player.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct MapState;

struct Ball {
    glm::vec3 position{};
    glm::vec3 velocity{};
};

struct WalkState {
    Camera camera;
    MouseLook look;
    Ball ball;
    FrameClock clock; // advanced by the caller at the start of each frame
};

// The viewer's frame in its order, for `deltaTime` seconds: the eye follows
// the floor, physics, the keys walk and jump the body, the ball moves.
// Returns what the window and the renderer must do (close, polygon mode).
InputActions stepWalking(const MapState& map, Camera& body, Ball& ball, const KeyStates& keys,
                         float deltaTime);

// Walking from the map point `at` (map x, y), facing `yaw` (the camera's
// degrees): the camera as the viewer starts it, stood there with the eye
// already settled at the floor plus the eye height, the mouse look starting
// afresh; the ball dropped again from above that point is returned.
Ball startWalking(const MapState& map, Camera& body, MouseLook& look, glm::vec2 at, float yaw);

// The same on a WalkState, one frame taking the clock's step. Starting
// leaves the clock alone: the caller knows when the walk begins.
inline InputActions stepWalking(const MapState& map, WalkState& walk, const KeyStates& keys) {
    return stepWalking(map, walk.camera, walk.ball, keys, walk.clock.delta);
}
inline void startWalking(const MapState& map, WalkState& walk, glm::vec2 at, float yaw) {
    walk.ball = startWalking(map, walk.camera, walk.look, at, yaw);
}
