// The viewer's shell: window and context, start-up in a fixed order, the frame
// loop and its clock. Every data file is read one level above the working
// directory. The program takes no arguments: --version alone says its
// version and ends, before any window; any other arguments are ignored.
#include "frame.h"
#include "gl/render.h"
#include "gl/scene.h"
#include "gl/shader.h"
#include "input.h"
#include "viewer/globals.h"
#include "world/ball.h"
#include "world/sphere.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

void framebuffer_size_callback(GLFWwindow*, int width, int height) {
    setViewport(width, height);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("sectorwalk %s\n", SECTORWALK_VERSION);
        return 0;
    }
    // The textures are decoded while the window and its context are made.
    ScenePictures pictures =
        prepareScenePictures("../sources/textures/w65b_2.png", "../sources/textures/brks_y.png");
    // A failed init shows as a failed window creation below.
    glfwInit();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, "opengl");
#endif

    GLFWwindow* window = glfwCreateWindow(800, 600, "testing open gl", nullptr, nullptr);
    if (window == nullptr) {
        std::printf("failed to create window");
        return -1;
    }
    glfwSetFramebufferSizeCallback(window, framebuffer_size_callback);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPosCallback(window, mouse_callback);
    glfwSetScrollCallback(window, scroll_callback);
    glfwMakeContextCurrent(window);

    if (!loadGL(glfwGetProcAddress)) {
        std::printf("failed to initlize glad");
        return -1;
    }
    setViewport(800, 600);

    Shader shader("../vertexshader.glsl", "../fragmentshader.glsl");

    if (!load_map("../map.txt")) {
        report_map_failure();
        return -1;
    }
    build_map_mesh();
    std::vector<SphereVertex> sphereVertices;
    std::vector<unsigned int> sphereIndices;
    const FrameScene scene =
        setUpScene(shader, map_mesh, std::move(pictures), sphereVertices, sphereIndices);

    Ball ball{ballStartPosition(camera.position), ballStartVelocity()};

    while (!glfwWindowShouldClose(window)) {
        walkFrame(window, scene, ball);
        glfwSwapBuffers(window);
        // The callbacks run in here: what they change shows from the next frame.
        glfwPollEvents();
    }
    glfwTerminate();
    return 0;
}
