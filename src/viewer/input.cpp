/*
 * Joins GLFW's window to the viewer's shared state: cursor and wheel callbacks are forwarded to
 * the camera functions, and the frame's requested actions are applied to the window and polygon
 * mode.
 */
#include "input.h"

#include "gl/render.h"
#include "viewer/globals.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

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
