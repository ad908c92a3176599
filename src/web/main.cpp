// The web viewer's shell: the viewer's walking loop in a browser, drawn with
// WebGL 2 through emscripten's GLFW, one frame a browser frame.
//
// The page (page.html) lays the data out in the module's file system before
// main runs, as the viewer reads it: map.txt, the two shaders and
// sources/textures/ one level above the working folder, /walk/build. A map
// opened on the page later (dropped, or chosen with its button) comes in
// through web_open_map. The pointer is locked by a click on the canvas and
// released by the browser's own Escape; the view turns only while it is
// (GLFW then reports its cursor as disabled).
#include "../viewer/frame.h"
#include "../viewer/input.h"
#include "gl/render.h"
#include "gl/scene.h"
#include "gl/shader.h"
#include "map/check.h"
#include "viewer/globals.h"
#include "world/ball.h"
#include "world/sphere.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <cstdio>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Web {
    GLFWwindow* window = nullptr;
    MeshBuffers map;
    MeshBuffers sphere;
    std::vector<SphereVertex> sphereVertices;
    std::vector<unsigned int> sphereIndices;
    FrameScene scene{};
    Ball ball;
};

Web web;

// The walk starts afresh, as the viewer's does: the camera at the start,
// the eye settling from there, the mouse look new and the ball dropped.
void startWalk() {
    camera = Camera();
    firstMouse = true;
    web.ball = Ball{ballStartPosition(camera.position), ballStartVelocity()};
}

void frame() {
    walkFrame(web.window, web.scene, web.ball);
}

// The canvas in device pixels, filling the page; the GLFW window follows it,
// and the next frame's viewport and aspect with it.
void fitCanvas() {
    double width = 0;
    double height = 0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int pixelsWide = width * ratio < 1 ? 1 : static_cast<int>(width * ratio + 0.5);
    const int pixelsHigh = height * ratio < 1 ? 1 : static_cast<int>(height * ratio + 0.5);
    EM_ASM({ Module.setCanvasSize($0, $1); }, pixelsWide, pixelsHigh);
}

EM_BOOL resized(int, const EmscriptenUiEvent*, void*) {
    fitCanvas();
    return EM_FALSE;
}

// Before the pointer is locked the cursor's moves are the page's, not the
// look's; the look starts afresh with the first move once it is locked.
void cursorMoved(GLFWwindow* window, double x, double y) {
    if (glfwGetInputMode(window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) {
        firstMouse = true;
        return;
    }
    mouse_callback(window, x, y);
}

// The browser's wheel gives pixels, with the page's sign (down is
// positive): each event is one notch, as a step of the desktop's wheel.
void wheelTurned(GLFWwindow* window, double, double deltaY) {
    scroll_callback(window, 0.0, deltaY > 0 ? -1.0 : deltaY < 0 ? 1.0 : 0.0);
}

} // namespace

// Opens the map file at `path` (named `name` in what is shown): a map the
// viewer would refuse leaves the walk as it was and gives check's report;
// else the walk starts afresh on it and the result is empty. The result
// lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_open_map(const char* path, const char* name) {
    static std::string report;
    MapCheck check;
    std::string reason;
    if (!check_map(path, check, reason)) {
        report = reason + "\n";
        return report.c_str();
    }
    if (check.count(Severity::Error) > 0 || !load_map(path)) {
        report = format_report(name, check);
        return report.c_str();
    }
    build_map_mesh();
    web.scene = withMapMesh(web.scene, web.map, map_mesh);
    startWalk();
    report.clear();
    return report.c_str();
}

int main() {
    glfwInit();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    web.window = glfwCreateWindow(800, 600, "sectorwalk", nullptr, nullptr);
    if (web.window == nullptr) {
        EM_ASM({ Module.noWebGL2(); });
        return 1;
    }
    glfwMakeContextCurrent(web.window);
    fitCanvas();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, resized);
    // A click on the canvas asks for the pointer lock (the page's
    // elementPointerLock): asked for now, outside a click, the browser
    // would refuse it.
    glfwSetCursorPosCallback(web.window, cursorMoved);
    glfwSetScrollCallback(web.window, wheelTurned);

    static Shader shader("../vertexshader.glsl", "../fragmentshader.glsl");
    if (!load_map("../map.txt")) {
        report_map_failure();
        return 1;
    }
    build_map_mesh();
    const std::string textures = "../sources/textures/";
    // Decoded here when they are uploaded: the browser's thread is the only one.
    flipImagesOnLoad();
    ScenePictures pictures{std::async(std::launch::deferred, prepareTexture,
                                      textures + "w65b_2.png", PREPARED_TEXTURE_SIZE),
                           std::async(std::launch::deferred, prepareTexture,
                                      textures + "brks_y.png", PREPARED_TEXTURE_SIZE)};
    web.scene = setUpScene(shader, map_mesh, std::move(pictures), web.sphereVertices,
                           web.sphereIndices, web.map, web.sphere);
    startWalk();
    EM_ASM({ Module.walking(); });
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
