/*
 * Defines two floats with external linkage, both starting at zero.
 */
#include "world/frame_clock.h"

float deltaTime = 0.0f;
float lastFrame = 0.0f;
