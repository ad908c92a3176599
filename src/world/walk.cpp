#include "world/walk.h"

#include "world/ball.h"
#include "world/camera.h"

InputActions stepWalking(const KeyStates& keys, float deltaTime, Ball& ball) {
    const float groundHeight = followFloor(deltaTime);
    updatePhysics(deltaTime, groundHeight);
    const InputActions actions = applyKeys(keys, deltaTime);
    stepBall(ball.position, ball.velocity, deltaTime);
    return actions;
}

Ball startWalking(glm::vec2 at, float yaw) {
    camera = Camera();
    camera.position = {at.x, settledEyeHeight(at.x, at.y), at.y};
    camera.yaw = yaw;
    camera.updateCameraVectors();
    firstMouse = true;
    return Ball{ballStartPosition(camera.position), ballStartVelocity()};
}
