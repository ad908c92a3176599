// The parts of the viewer's start-up and of `sectormap shot`, each timed on
// its own: the programs' own steps, from the libraries they use, in their
// order, with the GL work of each part finished before the next begins. The
// textures are decoded on threads of their own from the start, as the
// programs do: their part is what is left of that once the set-up needs
// them, and the upload.
//
//   startup_parts window    the viewer's: GLFW window, then its set-up, then
//                           the first frame drawn and swapped
//   startup_parts offscreen sectormap shot's: surfaceless EGL context and an
//                           800 x 600 framebuffer, the same set-up, the frame
//                           drawn and read back, the PNG encoded
//
// Run one level below the data, as the viewer is. Prints one line of
// key=value pairs, seconds: launch (from SECTORWALK_BENCH_START, the
// driver's CLOCK_MONOTONIC nanoseconds at the launch, to main), context,
// shader, map (the map and its mesh), textures, frame, png (offscreen only) and total, the
// launch included.
#include "bare_window.h"
#include "files/image.h"
#include "gl/offscreen.h"
#include "gl/render.h"
#include "gl/scene.h"
#include "gl/shader.h"
#include "map/map.h"
#include "map/mesh.h"
#include "world/ball.h"
#include "world/camera.h"
#include "world/player.h"
#include "world/sphere.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the launch to now, by the clock the driver took it with.
double sinceLaunch() {
    const char* start = std::getenv("SECTORWALK_BENCH_START");
    if (start == nullptr) {
        return 0.0;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = now.tv_sec * 1000000000LL + now.tv_nsec;
    return static_cast<double>(nanoseconds - std::atoll(start)) / 1e9;
}

class Stopwatch {
  public:
    // The time since the last lap, the GL work queued meanwhile finished.
    double lap() {
        glFinish();
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return seconds;
    }
    double since_start() const {
        return std::chrono::duration<double>(Clock::now() - start_).count();
    }

  private:
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = start_;
};

} // namespace

int main(int argc, char** argv) {
    const bool window = argc == 2 && std::strcmp(argv[1], "window") == 0;
    if (argc != 2 || (!window && std::strcmp(argv[1], "offscreen") != 0)) {
        std::fputs("usage: startup_parts window|offscreen\n", stderr);
        return 2;
    }
    const double launch = sinceLaunch();
    Stopwatch watch;
    ScenePictures pictures = prepareScenePictures("../sources/textures/w65b_2.png",
                                                  "../sources/textures/brks_y.png");
    GLFWwindow* glfw = nullptr;
    std::string error;
    if (window) {
        glfw = openBareWindow("startup parts");
        if (glfw == nullptr) {
            return 1;
        }
    } else if (!makeOffscreenContext(error)) {
        std::fprintf(stderr, "startup_parts: %s\n", error.c_str());
        return 1;
    }
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
    if (!window) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, BARE_WIDTH, BARE_HEIGHT);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, BARE_WIDTH, BARE_HEIGHT);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    }
    setViewport(BARE_WIDTH, BARE_HEIGHT);
    const double context = watch.lap();

    Shader shader("../vertexshader.glsl", "../fragmentshader.glsl");
    GLint linked = GL_FALSE;
    glGetProgramiv(shader.programId, GL_LINK_STATUS, &linked);
    const double compile = watch.lap();

    static MapState map;
    std::string message;
    if (!load_map(map, "../map.txt", message)) {
        std::fprintf(stderr, "startup_parts: %s\n", message.c_str());
        return 1;
    }
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    const MeshBuffers mapBuffers = uploadMapMesh(mesh);
    std::vector<SphereVertex> sphereVertices;
    std::vector<unsigned int> sphereIndices;
    const MeshBuffers ball = uploadBall(sphereVertices, sphereIndices);
    const double mapMesh = watch.lap();

    const unsigned int ballTexture = uploadTexture(pictures.ball.get());
    const unsigned int mapTexture = uploadTexture(pictures.map.get());
    shader.activate();
    shader.setUniformInt("textureimg", 0);
    enableDepthTest();
    const double textures = watch.lap();

    const FrameScene scene = sceneOf(shader, mapBuffers, mapTexture, mesh.size(), ball,
                                     ballTexture, sphereIndices.size());
    Camera camera;
    camera.position.y = settledEyeHeight(map, camera.position.x, camera.position.z);
    drawFrame(scene, BARE_WIDTH, BARE_HEIGHT, camera, ballStartPosition(camera.position));
    std::vector<unsigned char> rgba;
    if (window) {
        glfwSwapBuffers(glfw);
    } else {
        readPixels(BARE_WIDTH, BARE_HEIGHT, rgba);
    }
    const double frame = watch.lap();
    std::string png;
    double encode = 0.0;
    if (!window) {
        encodePng(rgba.data(), BARE_WIDTH, BARE_HEIGHT, png);
        encode = watch.lap();
    }
    std::printf("launch=%.6f context=%.6f shader=%.6f map=%.6f textures=%.6f frame=%.6f "
                "png=%.6f total=%.6f\n",
                launch, context, compile, mapMesh, textures, frame, encode,
                launch + watch.since_start());
    if (window) {
        glfwTerminate();
    }
    return 0;
}
