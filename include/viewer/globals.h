// The viewer's globals, each alive for the whole run, and its functions over
// them: thin wrappers of the libraries' functions, which take the map, the
// mesh and the camera they work on. Only the viewer and its tests use these;
// every other program keeps its own map, mesh and walk.
#pragma once

#include "map/map.h"
#include "map/mesh.h"
#include "world/camera.h"
#include "world/frame_clock.h"
#include "world/player.h"
#include "world/walk.h"

#include <glm/vec2.hpp>
#include <vector>

// The loaded map, zero-filled at start, and its mesh.
extern MapState state;
extern std::vector<MapVertex> map_mesh;

// The one camera, which is also the player's body.
extern Camera camera;

// The mouse look's cursor state and the frame clock, by the viewer's names.
extern bool& firstMouse;
extern float& lastX;
extern float& lastY;
extern float& deltaTime;
extern float& lastFrame;

// The loader's message and the failure report go to standard output.
bool load_map(const char* path);
void report_map_failure();
int get_sector_at(float x, float z);

void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top);
void build_map_mesh();

void cursorMoved(double x, double y);
void wheelScrolled(double yoffset);
void advanceClock(double now);

float followFloor(float dt);
void updatePhysics(float dt, float groundHeight);
float settledEyeHeight(float x, float z);
InputActions applyKeys(const KeyStates& keys, float dt);

InputActions stepWalking(const KeyStates& keys, float dt, Ball& ball);
Ball startWalking(glm::vec2 at, float yaw);
