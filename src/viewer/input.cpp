#include "input.h"

#include "gl/render.h"
#include "world/camera.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// Key state, not key events: a held key acts in every frame.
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

void applyActions(GLFWwindow* window, const InputActions& actions) {
    if (actions.close) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    if (actions.polygonMode != PolygonMode::Unchanged) {
        setWireframe(actions.polygonMode == PolygonMode::Line);
    }
}

void mouse_callback(GLFWwindow*, double x, double y) {
    cursorMoved(x, y);
}

void scroll_callback(GLFWwindow*, double, double yoffset) {
    wheelScrolled(yoffset);
}
