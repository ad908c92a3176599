#include "world/player.h"

#include "map/map.h"
#include "world/camera.h"

#include <glm/geometric.hpp>

namespace {

constexpr float GROUND_OUTSIDE_SECTORS = 1.0f; // where no sector is underfoot
constexpr float FLOOR_FOLLOW_RATE = 10.0f;     // per second

} // namespace

// The blend factor is used as computed, even above 1: a long frame overshoots
// a higher floor, and updatePhysics then sets the eye onto it.
float followFloor(float deltaTime) {
    float groundHeight = GROUND_OUTSIDE_SECTORS;
    const int s = get_sector_at(camera.position.x, camera.position.z);
    if (s != -1) {
        groundHeight = state.sectors.items[s].floor_height + EYE_HEIGHT;
        if (camera.onGround) {
            const float t = deltaTime * FLOOR_FOLLOW_RATE;
            camera.position.y = (1.0f - t) * camera.position.y + t * groundHeight;
        }
    }
    return groundHeight;
}

// Outside every sector the eye is never pulled: it keeps the start height,
// which is the ground height there.
float settledEyeHeight(float x, float z) {
    const int s = get_sector_at(x, z);
    return s == -1 ? GROUND_OUTSIDE_SECTORS : state.sectors.items[s].floor_height + EYE_HEIGHT;
}

// Semi-implicit Euler: the new speed moves the body in the same step. Only a
// jump leaves the ground; walking off a ledge glides down instead of falling.
void updatePhysics(float dt, float groundHeight) {
    if (!camera.onGround) {
        camera.verticalVelocity += camera.gravity * dt;
    }
    camera.position.y += camera.verticalVelocity * dt;
    if (camera.position.y <= groundHeight) {
        camera.position.y = groundHeight;
        camera.verticalVelocity = 0.0f;
        camera.onGround = true;
    }
}

// Walking is horizontal whatever the pitch; several keys add up unnormalised.
InputActions applyKeys(const KeyStates& keys, float deltaTime) {
    InputActions actions;
    actions.close = keys.escape;
    if (keys.fill) {
        actions.polygonMode = PolygonMode::Fill;
    }
    if (keys.wireframe) {
        actions.polygonMode = PolygonMode::Line;
    }

    const float step = camera.moveSpeed * deltaTime;
    if (keys.forward) {
        camera.position += glm::normalize(glm::vec3(camera.front.x, 0.0f, camera.front.z)) * step;
    }
    if (keys.back) {
        camera.position -= glm::normalize(glm::vec3(camera.front.x, 0.0f, camera.front.z)) * step;
    }
    if (keys.left) {
        camera.position -= glm::normalize(glm::vec3(camera.right.x, 0.0f, camera.right.z)) * step;
    }
    if (keys.right) {
        camera.position += glm::normalize(glm::vec3(camera.right.x, 0.0f, camera.right.z)) * step;
    }
    if (keys.jump && camera.onGround) {
        camera.verticalVelocity = camera.jumpVelocity;
        camera.onGround = false;
    }
    return actions;
}
