/*
 * Runs one frame in dependency order: the clock advances before deltaTime is read for walking, and
 * drawing comes last, showing the moved camera and ball.
 */
#include "frame.h"

#include "gl/render.h"
#include "input.h"
#include "viewer/globals.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

void walkFrame(GLFWwindow* window, const FrameScene& scene, Ball& ball) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    setViewport(width, height);
    advanceClock(glfwGetTime());

    applyActions(window, stepWalking(pollKeys(window), deltaTime, ball));

    drawFrame(scene, width, height, camera, ball.position);
}
