// The window's input: what the frame's keys ask of the window, and the cursor
// and scroll callbacks. The keys are polled as window/walk_keys.h does it.
#pragma once

#include "window/walk_keys.h"

struct GLFWwindow;

// Closes the window or switches the polygon mode, as the frame's keys asked.
void applyActions(GLFWwindow* window, const InputActions& actions);
void mouse_callback(GLFWwindow* window, double x, double y);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);
