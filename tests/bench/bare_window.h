// The floors' window: the viewer's hints and size, its context current and
// the GL loader loaded. Null, with the reason printed, when there is none.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <cstdio>
#include <glad/gl.h>

constexpr int BARE_WIDTH = 800;
constexpr int BARE_HEIGHT = 600;

inline GLFWwindow* openBareWindow(const char* title) {
    glfwInit();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(BARE_WIDTH, BARE_HEIGHT, title, nullptr, nullptr);
    if (window == nullptr) {
        std::puts("no window");
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::puts("no GL");
        return nullptr;
    }
    return window;
}
