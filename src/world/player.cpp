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
float followFloor(const MapState& map, Camera& body, float deltaTime) {
    float groundHeight = GROUND_OUTSIDE_SECTORS;
    const int s = get_sector_at(map, body.position.x, body.position.z);
    if (s != -1) {
        groundHeight = map.sectors.items[s].floor_height + EYE_HEIGHT;
        if (body.onGround) {
            const float t = deltaTime * FLOOR_FOLLOW_RATE;
            body.position.y = (1.0f - t) * body.position.y + t * groundHeight;
        }
    }
    return groundHeight;
}

// Outside every sector the eye is never pulled: it keeps the start height,
// which is the ground height there.
float settledEyeHeight(const MapState& map, float x, float z) {
    const int s = get_sector_at(map, x, z);
    return s == -1 ? GROUND_OUTSIDE_SECTORS : map.sectors.items[s].floor_height + EYE_HEIGHT;
}

// Semi-implicit Euler: the new speed moves the body in the same step. Only a
// jump leaves the ground; walking off a ledge glides down instead of falling.
void updatePhysics(Camera& body, float dt, float groundHeight) {
    if (!body.onGround) {
        body.verticalVelocity += body.gravity * dt;
    }
    body.position.y += body.verticalVelocity * dt;
    if (body.position.y <= groundHeight) {
        body.position.y = groundHeight;
        body.verticalVelocity = 0.0f;
        body.onGround = true;
    }
}

// Walking is horizontal whatever the pitch; several keys add up unnormalised.
InputActions applyKeys(Camera& body, const KeyStates& keys, float deltaTime) {
    InputActions actions;
    actions.close = keys.escape;
    if (keys.fill) {
        actions.polygonMode = PolygonMode::Fill;
    }
    if (keys.wireframe) {
        actions.polygonMode = PolygonMode::Line;
    }

    const float step = body.moveSpeed * deltaTime;
    if (keys.forward) {
        body.position += glm::normalize(glm::vec3(body.front.x, 0.0f, body.front.z)) * step;
    }
    if (keys.back) {
        body.position -= glm::normalize(glm::vec3(body.front.x, 0.0f, body.front.z)) * step;
    }
    if (keys.left) {
        body.position -= glm::normalize(glm::vec3(body.right.x, 0.0f, body.right.z)) * step;
    }
    if (keys.right) {
        body.position += glm::normalize(glm::vec3(body.right.x, 0.0f, body.right.z)) * step;
    }
    if (keys.jump && body.onGround) {
        body.verticalVelocity = body.jumpVelocity;
        body.onGround = false;
    }
    return actions;
}
