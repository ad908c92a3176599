// The window's input: keyboard polling and the cursor and scroll callbacks.
#pragma once

#include "world/player.h"

struct GLFWwindow;

// The walking keys as they are held now.
KeyStates pollKeys(GLFWwindow* window);
// Closes the window or switches the polygon mode, as the frame's keys asked.
void applyActions(GLFWwindow* window, const InputActions& actions);
void mouse_callback(GLFWwindow* window, double x, double y);
void scroll_callback(GLFWwindow* window, double xoffset, double yoffset);
