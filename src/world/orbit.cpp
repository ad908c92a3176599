#include "world/orbit.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

Camera looking(const glm::vec3& eye, float yaw, float pitch) {
    Camera cam;
    cam.yaw = yaw;
    cam.pitch = pitch;
    cam.updateCameraVectors();
    cam.position = eye;
    return cam;
}

glm::vec3 frontOf(float yaw, float pitch) {
    return looking(glm::vec3(0.0f), yaw, pitch).front;
}

OrbitView turned(OrbitView view, float dx, float dy) {
    view.yaw = std::fmod(view.yaw + dx * ORBIT_DEGREES_PER_PIXEL, 360.0f);
    view.pitch = std::clamp(view.pitch - dy * ORBIT_DEGREES_PER_PIXEL, -89.0f, 89.0f);
    return view;
}

} // namespace

Camera orbitCamera(const OrbitView& view) {
    const glm::vec3 front = frontOf(view.yaw, view.pitch);
    return looking(view.target - front * view.distance, view.yaw, view.pitch);
}

OrbitView orbited(OrbitView view, float dx, float dy) {
    return turned(view, dx, dy);
}

OrbitView lookedAround(OrbitView view, float dx, float dy) {
    const glm::vec3 eye = orbitCamera(view).position;
    view = turned(view, dx, dy);
    view.target = eye + frontOf(view.yaw, view.pitch) * view.distance;
    return view;
}

OrbitView zoomed(OrbitView view, float steps) {
    view.distance =
        std::clamp(view.distance * std::pow(0.85f, steps), ORBIT_MIN_DISTANCE, ORBIT_MAX_DISTANCE);
    return view;
}

OrbitView flown(OrbitView view, bool forward, bool back, bool left, bool right, float dt) {
    const Camera cam = orbitCamera(view);
    glm::vec3 move(0.0f);
    move += forward ? cam.front : glm::vec3(0.0f);
    move -= back ? cam.front : glm::vec3(0.0f);
    move += right ? cam.right : glm::vec3(0.0f);
    move -= left ? cam.right : glm::vec3(0.0f);
    if (move != glm::vec3(0.0f)) {
        view.target += glm::normalize(move) * FLY_SPEED * dt;
    }
    return view;
}

OrbitView aimedAt(OrbitView view, glm::vec3 target) {
    view.target = target;
    return view;
}
