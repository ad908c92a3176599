// Walking the map as the viewer does, one frame at a time: the steps of the
// viewer's frame between its clock and its drawing, shared by every program
// that lets the author walk. They act on the one camera and the loaded map
// (`camera`, `state`).
#pragma once

#include "world/player.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct Ball {
    glm::vec3 position{};
    glm::vec3 velocity{};
};

// The viewer's frame in its order: the eye follows the floor, physics, the
// keys walk and jump the camera, the ball moves. Returns what the window and
// the renderer must do (close, polygon mode).
InputActions stepWalking(const KeyStates& keys, float deltaTime, Ball& ball);

// Walking from the map point `at` (map x, y), facing `yaw` (the camera's
// degrees): the camera as the viewer starts it, stood there with the eye
// already settled at the floor plus the eye height, the mouse look starting
// afresh, and the ball dropped again from above that point.
Ball startWalking(glm::vec2 at, float yaw);
