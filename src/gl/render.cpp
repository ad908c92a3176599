/*
 * Draws one frame: the ball at its position, then the map, both with one shader and one pair of
 * camera matrices. The GL functions have to be loaded before anything else here is called. The
 * wireframe choice lasts between frames, either in the driver or in drawLines, which makes
 * drawFrame take the line vertex arrays instead of the triangle ones.
 */
#include "gl/render.h"

#include "gl_api.h"
#include "gl/shader.h"
#include "world/camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Where the GL has no polygon mode, the wireframe's lines are drawn here.
bool drawLines = false;

} // namespace

bool loadGL(GLProcLookup lookup) {
    return glapi::load(lookup);
}

void setViewport(int width, int height) {
    glViewport(0, 0, width, height);
}

void setWireframe(bool wireframe) {
    // setPolygonMode stands first so that it is called for false too and can switch the wireframe
    // off again. Only true with a failed call turns drawLines on.
    drawLines = !glapi::setPolygonMode(wireframe) && wireframe;
}

void drawFrame(const FrameScene& scene, int framebufferWidth, int framebufferHeight,
               const Camera& cam, const glm::vec3& ballPosition) {
    // A minimised window has no aspect ratio to project with, and nothing to
    // show: its frames are skipped until it is shown again.
    if (framebufferWidth <= 0 || framebufferHeight <= 0) {
        return;
    }
    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Uniforms go to the program in use, so this comes before mvp is set.
    scene.shader->activate();
    glActiveTexture(GL_TEXTURE0);

    const glm::mat4 projection = projectionMatrix(framebufferWidth, framebufferHeight, cam.zoom);
    const glm::mat4 view = viewMatrix(cam);

    glBindTexture(GL_TEXTURE_2D, scene.ballTexture);
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), ballPosition);
    scene.shader->setUniformMat4("mvp", projection * view * model);
    if (drawLines) {
        glBindVertexArray(scene.sphereLinesVAO);
        glDrawElements(GL_LINES, static_cast<GLsizei>(scene.sphereLineIndexCount), GL_UNSIGNED_INT,
                       nullptr);
    } else {
        glBindVertexArray(scene.sphereVAO);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(scene.sphereIndexCount),
                       GL_UNSIGNED_INT, nullptr);
    }

    glBindTexture(GL_TEXTURE_2D, scene.mapTexture);
    // The map's vertices are already world positions, so the ball's translation is left out.
    scene.shader->setUniformMat4("mvp", projection * view);
    if (drawLines) {
        glBindVertexArray(scene.mapLinesVAO);
        glDrawElements(GL_LINES, static_cast<GLsizei>(scene.mapLineIndexCount), GL_UNSIGNED_INT,
                       nullptr);
    } else {
        glBindVertexArray(scene.mapVAO);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.mapVertexCount));
    }
    glBindVertexArray(0);
}

// Clears colour only; drawFrame clears the depth itself.
void clearFrame(float red, float green, float blue) {
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
