// The floor of the viewer's figures: a window with the viewer's hints and
// size, its context and the GL loader, then a loop of clear and swap only.
#include "bare_window.h"

int main() {
    GLFWwindow* window = openBareWindow("bare window");
    if (window == nullptr) {
        return 1;
    }
    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    while (!glfwWindowShouldClose(window)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    glfwTerminate();
    return 0;
}
