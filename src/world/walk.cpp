/*
 * Advances the walker and the ball by one frame, and puts both back at a start point.
 */
#include "world/walk.h"

#include "world/ball.h"

InputActions stepWalking(const MapState& map, Camera& body, Ball& ball, const KeyStates& keys,
                         float deltaTime) {
    const float groundHeight = followFloor(map, body, deltaTime);
    updatePhysics(body, deltaTime, groundHeight);
    // Keys come after the physics, so a jump or a step onto another floor first changes the eye
    // height in the next frame.
    const InputActions actions = applyKeys(body, keys, deltaTime);
    stepBall(ball.position, ball.velocity, deltaTime);
    return actions;
}

Ball startWalking(const MapState& map, Camera& body, MouseLook& look, glm::vec2 at, float yaw) {
    body = Camera();
    body.position = {at.x, settledEyeHeight(map, at.x, at.y), at.y};
    body.yaw = yaw;
    body.updateCameraVectors();
    look = MouseLook();
    return Ball{ballStartPosition(body.position), ballStartVelocity()};
}
