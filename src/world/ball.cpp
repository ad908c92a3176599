#include "world/ball.h"

namespace {

constexpr float BALL_GRAVITY = -9.81f;
constexpr float PLANE_HEIGHT = -0.5f;
constexpr float RESTING_HEIGHT = -0.45f; // the plane plus the radius
constexpr float BOUNCE_X = 0.9f;
constexpr float BOUNCE_Y = -0.75f;

} // namespace

glm::vec3 ballStartPosition(const glm::vec3& cameraPosition) {
    return {cameraPosition.x, 5.0f, cameraPosition.z};
}

glm::vec3 ballStartVelocity() {
    return {0.0f, 1.0f, 0.0f};
}

// Semi-implicit Euler. The bounce looks only at the position, and the
// overshoot below the plane is dropped, not reflected.
void stepBall(glm::vec3& ballPosition, glm::vec3& ballVelocity, float dt) {
    ballVelocity.y = ballVelocity.y + dt * BALL_GRAVITY;
    const glm::vec3 p = ballPosition + ballVelocity * dt;
    if (p.y - BALL_RADIUS < PLANE_HEIGHT) {
        ballPosition = {p.x, RESTING_HEIGHT, p.z};
        ballVelocity.x = ballVelocity.x * BOUNCE_X;
        ballVelocity.y = ballVelocity.y * BOUNCE_Y;
    } else {
        ballPosition = p;
    }
}
