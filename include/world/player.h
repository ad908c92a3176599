// Player movement and physics over the camera's body (conventions in camera.h).
#pragma once

class Camera;
struct MapState;

struct KeyStates {
    bool escape = false;
    bool fill = false;      // F
    bool wireframe = false; // H
    bool forward = false;   // W
    bool back = false;      // S
    bool left = false;      // A
    bool right = false;     // D
    bool jump = false;      // Space
};

enum class PolygonMode { Unchanged, Fill, Line };

struct InputActions {
    bool close = false;
    PolygonMode polygonMode = PolygonMode::Unchanged;
};

// Ground height under the body on `map` (floor + 1, or 1 outside every
// sector); while standing, eases the eye towards it.
float followFloor(const MapState& map, Camera& body, float deltaTime);

void updatePhysics(Camera& body, float dt, float groundHeight);

// The eye height the viewer comes to rest at, standing at the map point
// (x, z) of `map` with the eye starting at the camera's start height: the
// floor there plus the eye height, or the ground outside every sector.
float settledEyeHeight(const MapState& map, float x, float z);

// Walks and jumps the body for this frame's keys; returns what the window
// and the renderer must do.
InputActions applyKeys(Camera& body, const KeyStates& keys, float deltaTime);
