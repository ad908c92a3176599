// The floor of the viewer's steady frame: the viewer's window (its hints and
// size) and its set-up, the same shaders, map mesh, ball and textures read
// from one level up, then a loop that draws the picture of the start view
// with nothing else: no input, walking, clock or resize, the transforms
// worked out once. The eye is where the viewer's settles, the ball hangs at
// its drop point, out of view as the viewer's falling ball mostly is.
#include "bare_window.h"
#include "gl/render.h"
#include "gl/scene.h"
#include "gl/shader.h"
#include "map/map.h"
#include "map/mesh.h"
#include "world/ball.h"
#include "world/camera.h"
#include "world/player.h"
#include "world/sphere.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

int main() {
    GLFWwindow* window = openBareWindow("bare scene");
    if (window == nullptr) {
        return 1;
    }
    setViewport(BARE_WIDTH, BARE_HEIGHT);

    Shader shader("../vertexshader.glsl", "../fragmentshader.glsl");
    static MapState map;
    std::string message;
    if (!load_map(map, "../map.txt", message)) {
        std::printf("%s\n%s", message.c_str(), map_failure_report(map).c_str());
        return 1;
    }
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    std::vector<SphereVertex> sphereVertices;
    std::vector<unsigned int> sphereIndices;
    const FrameScene scene = setUpScene(shader, mesh, "../", sphereVertices, sphereIndices);

    Camera eye;
    const glm::vec3 ball = ballStartPosition(eye.position);
    eye.position.y = settledEyeHeight(map, eye.position.x, eye.position.z);
    eye.updateCameraVectors();
    const glm::mat4 mapMvp = projectionMatrix(BARE_WIDTH, BARE_HEIGHT, eye.zoom) * viewMatrix(eye);
    const glm::mat4 ballMvp = mapMvp * glm::translate(glm::mat4(1.0f), ball);
    const auto ballCount = static_cast<GLsizei>(scene.sphereIndexCount);
    const auto mapCount = static_cast<GLsizei>(scene.mapVertexCount);

    // One program and one texture unit: bound once, as setUpScene left them.
    glUseProgram(shader.programId);
    const GLint mvp = glGetUniformLocation(shader.programId, "mvp");
    glActiveTexture(GL_TEXTURE0);
    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    while (!glfwWindowShouldClose(window)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, scene.ballTexture);
        glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(ballMvp));
        glBindVertexArray(scene.sphereVAO);
        glDrawElements(GL_TRIANGLES, ballCount, GL_UNSIGNED_INT, nullptr);
        glBindTexture(GL_TEXTURE_2D, scene.mapTexture);
        glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(mapMvp));
        glBindVertexArray(scene.mapVAO);
        glDrawArrays(GL_TRIANGLES, 0, mapCount);
        glfwSwapBuffers(window);
        glfwPollEvents();
    }
    glfwTerminate();
    return 0;
}
