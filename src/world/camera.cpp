#include "world/camera.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

Camera::Camera() {
    updateCameraVectors();
}

// The trigonometry runs in double on the single-precision radians; only the
// components are rounded back to float.
void Camera::updateCameraVectors() {
    const float yawRad = yaw * DEG_TO_RAD;
    const float pitchRad = DEG_TO_RAD * pitch;
    const double cosPitch = std::cos(static_cast<double>(pitchRad));
    glm::vec3 direction;
    direction.x = static_cast<float>(std::cos(static_cast<double>(yawRad)) * cosPitch);
    direction.y = static_cast<float>(std::sin(static_cast<double>(pitchRad)));
    direction.z = static_cast<float>(std::sin(static_cast<double>(yawRad)) * cosPitch);
    front = glm::normalize(direction);
    right = glm::normalize(glm::cross(front, worldUp));
    up = glm::normalize(glm::cross(right, front));
}

// The offsets are taken in double against the stored floats, so large cursor
// coordinates still turn by their exact motion. Window y grows downward.
void cursorMoved(Camera& camera, MouseLook& look, double x, double y) {
    if (look.first) {
        look.last.x = static_cast<float>(x);
        look.last.y = static_cast<float>(y);
        look.first = false;
    }
    const float xoffset = static_cast<float>(x - static_cast<double>(look.last.x));
    const float yoffset = static_cast<float>(static_cast<double>(look.last.y) - y);
    look.last.x = static_cast<float>(x);
    look.last.y = static_cast<float>(y);

    camera.yaw += xoffset * camera.mouseSensitivity;
    camera.pitch += yoffset * camera.mouseSensitivity;
    // Keeps front away from worldUp, so the right vector never vanishes.
    if (camera.pitch > 89.0f) {
        camera.pitch = 89.0f;
    } else if (camera.pitch < -89.0f) {
        camera.pitch = -89.0f;
    }
    camera.updateCameraVectors();
}

void wheelScrolled(Camera& camera, double yoffset) {
    camera.zoom -= static_cast<float>(yoffset);
    if (camera.zoom < 1.0f) {
        camera.zoom = 1.0f;
    }
    if (camera.zoom > 90.0f) {
        camera.zoom = 90.0f;
    }
}

// Only for a framebuffer of positive size: the frame skips drawing otherwise.
glm::mat4 projectionMatrix(int framebufferWidth, int framebufferHeight, float zoom) {
    const float aspect =
        static_cast<float>(framebufferWidth) / static_cast<float>(framebufferHeight);
    return glm::perspective(zoom * DEG_TO_RAD, aspect, 0.1f, 100.0f);
}

glm::mat4 viewMatrix(const Camera& cam) {
    return glm::lookAt(cam.position, cam.position + cam.front, cam.up);
}

Ray pixelRay(const Camera& cam, glm::vec2 at, glm::vec2 size) {
    const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
    const float half = std::tan(cam.zoom * DEG_TO_RAD * 0.5f);
    const float x = size.x > 0.0f ? 2.0f * at.x / size.x - 1.0f : 0.0f;
    const float y = size.y > 0.0f ? 1.0f - 2.0f * at.y / size.y : 0.0f;
    return {cam.position, cam.front + cam.right * (x * half * aspect) + cam.up * (y * half)};
}
