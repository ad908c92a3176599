// The bouncing ball: kinematics over a fixed plane, in world units and seconds.
// It never touches the map, the player or the camera.
#pragma once

#include <glm/vec3.hpp>

constexpr float BALL_RADIUS = 0.05f;

// Starting state: straight above the given point at height 5, rising at 1.
glm::vec3 ballStartPosition(const glm::vec3& cameraPosition);
glm::vec3 ballStartVelocity();

void stepBall(glm::vec3& ballPosition, glm::vec3& ballVelocity, float dt);
