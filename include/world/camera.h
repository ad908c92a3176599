// The first-person camera, which is also the player's body.
//
// World y is up. Angles are stored in degrees and turned into radians with
// DEG_TO_RAD where used; distances are world units, times seconds.
#pragma once

#include "map/pick.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

constexpr float DEG_TO_RAD = 0.017453292f;

class Camera {
  public:
    glm::vec3 position{1.0f, 1.0f, 1.0f};
    glm::vec3 front{0.0f, 0.0f, -1.0f};
    glm::vec3 up{};
    glm::vec3 right{};
    glm::vec3 worldUp{0.0f, 1.0f, 0.0f};
    float yaw = -90.0f; // -90 looks along -z
    float pitch = 0.0f; // kept within [-89, 89] by the cursor handling
    float moveSpeed = 5.0f;
    float mouseSensitivity = 0.1f;
    float zoom = 90.0f; // vertical field of view, within [1, 90]
    float verticalVelocity = 0.0f;
    float gravity = -20.0f;
    float jumpVelocity = 8.0f;
    bool onGround = true;

    Camera();
    void updateCameraVectors();
};

// What the mouse look keeps of the cursor between its events.
struct MouseLook {
    bool first = true;    // no event yet: the next one only takes the position, turning nothing
    glm::vec2 last{0.0f}; // the previous event's window coordinates
};

// What the cursor and scroll callbacks do to a camera, without the window.
void cursorMoved(Camera& camera, MouseLook& look, double x, double y);
void wheelScrolled(Camera& camera, double yoffset);

// The frame's transforms: perspective from the framebuffer size and zoom, and
// the look-at view from the camera.
glm::mat4 projectionMatrix(int framebufferWidth, int framebufferHeight, float zoom);
glm::mat4 viewMatrix(const Camera& cam);

// The ray from the eye through the point `at` of a picture of `size` pixels
// (top-left origin) drawn with projectionMatrix and viewMatrix.
Ray pixelRay(const Camera& cam, glm::vec2 at, glm::vec2 size);
