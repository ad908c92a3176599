/*
 * Samples the keys the viewer uses into one KeyStates; glfwGetKey gives the state as of the last
 * processed events, so polling them keeps the snapshot current.
 */
#include "window/walk_keys.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

KeyStates pollKeys(GLFWwindow* window) {
    const auto held = [window](int key) { return glfwGetKey(window, key) == GLFW_PRESS; };
    KeyStates keys;
    keys.escape = held(GLFW_KEY_ESCAPE);
    keys.fill = held(GLFW_KEY_F);
    keys.wireframe = held(GLFW_KEY_H);
    keys.forward = held(GLFW_KEY_W);
    keys.back = held(GLFW_KEY_S);
    keys.left = held(GLFW_KEY_A);
    keys.right = held(GLFW_KEY_D);
    keys.jump = held(GLFW_KEY_SPACE);
    return keys;
}
