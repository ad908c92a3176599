/*
 * Holds the one map, mesh, camera, mouse look and clock the viewer runs on, and offers short
 * overloads that pass them to the functions taking such state as parameters. Loading changes only
 * the map, so build_map_mesh must follow before map_mesh matches it. In a frame, the clock gives
 * the time step with which the walk moves the camera.
 */
#include "viewer/globals.h"

#include <cstdio>
#include <string>

MapState state;
std::vector<MapVertex> map_mesh;
Camera camera;

namespace {

MouseLook mouseLook;
FrameClock frameClock;

} // namespace

// Aliases into the two structs above, not copies: setting firstMouse from outside restarts the
// same look that cursorMoved works on.
bool& firstMouse = mouseLook.first;
float& lastX = mouseLook.last.x; // never read before the first cursor event writes it
float& lastY = mouseLook.last.y;
float& deltaTime = frameClock.delta;
float& lastFrame = frameClock.last;

bool load_map(const char* path) {
    std::string message;
    const bool loaded = load_map(state, path, message);
    // Printed whenever there is a message, whatever the outcome, so only the returned value tells
    // whether the map loaded.
    if (!message.empty()) {
        std::printf("%s\n", message.c_str());
    }
    return loaded;
}

void report_map_failure() {
    std::fputs(map_failure_report(state).c_str(), stdout);
}

int get_sector_at(float x, float z) {
    return get_sector_at(state, x, z);
}

void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top) {
    push_wall_quad(start, end, bottom, top, map_mesh);
}

void build_map_mesh() {
    build_map_mesh(state, map_mesh);
}

void cursorMoved(double x, double y) {
    cursorMoved(camera, mouseLook, x, y);
}

void wheelScrolled(double yoffset) {
    wheelScrolled(camera, yoffset);
}

void advanceClock(double now) {
    advanceClock(frameClock, now);
}

// The result is the ground height that updatePhysics takes next.
float followFloor(float dt) {
    return followFloor(state, camera, dt);
}

void updatePhysics(float dt, float groundHeight) {
    updatePhysics(camera, dt, groundHeight);
}

float settledEyeHeight(float x, float z) {
    return settledEyeHeight(state, x, z);
}

InputActions applyKeys(const KeyStates& keys, float dt) {
    return applyKeys(camera, keys, dt);
}

InputActions stepWalking(const KeyStates& keys, float dt, Ball& ball) {
    return stepWalking(state, camera, ball, keys, dt);
}

Ball startWalking(glm::vec2 at, float yaw) {
    return startWalking(state, camera, mouseLook, at, yaw);
}
