// The GL side: entry points, viewport, polygon mode and the frame's drawing.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>

class Camera;
class Shader;

using GLProc = void (*)();
using GLProcLookup = GLProc (*)(const char* name);

// Loads the GL entry points through the window system's lookup.
bool loadGL(GLProcLookup lookup);

void setViewport(int width, int height);
// Wireframe or filled, for every frame drawn after it. Where the GL has no
// polygon mode (ES, WebGL) the frame draws the triangles' edges as lines.
void setWireframe(bool wireframe);

struct FrameScene {
    Shader* shader;
    unsigned int mapVAO;
    unsigned int mapTexture;
    std::size_t mapVertexCount;
    unsigned int sphereVAO;
    unsigned int ballTexture;
    std::size_t sphereIndexCount;
    // The triangles' edges, for a GL with no polygon mode (else 0).
    unsigned int mapLinesVAO;
    std::size_t mapLineIndexCount;
    unsigned int sphereLinesVAO;
    std::size_t sphereLineIndexCount;
};

// Clears and draws the ball, then the map, from the camera.
void drawFrame(const FrameScene& scene, int framebufferWidth, int framebufferHeight,
               const Camera& cam, const glm::vec3& ballPosition);

// Clears the colour of the whole framebuffer, for programs whose frame is
// drawn by someone else (the editor's interface).
void clearFrame(float red, float green, float blue);
