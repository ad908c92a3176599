// The context comes from Mesa's surfaceless EGL platform, asked for by name,
// so no DISPLAY, WAYLAND_DISPLAY or EGL_PLATFORM is read: with no GPU it falls
// back to software rendering by itself.
#include "gl/offscreen.h"

#include "surfaceless.h"

#include "gl/render.h"
#include "gl/scene.h"
#include "gl/shader.h"
#include "map/mesh.h"
#include "world/ball.h"
#include "world/camera.h"
#include "world/sphere.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include "gl_api.h"
#include <utility>

// Leaves a context of the asked kind current on the calling thread, with no surface. Each step
// needs the one before, and the first to fail names itself in error. The context is not returned:
// releaseSurfacelessContext finds it again as the thread's current one.
bool makeSurfacelessContext(SurfacelessApi api, std::string& error) {
    const bool es = api == SurfacelessApi::Es30;
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = "no surfaceless EGL display";
        return false;
    }
    // The bound API decides which kind of context eglCreateContext makes, so this comes before it.
    eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    // The surface type is named because its default asks for window support, which a surfaceless
    // display has no use for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // A search that matches nothing still succeeds, with a count of 0, so both are tested.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0) {
        error = es ? "no EGL config for OpenGL ES 3" : "no EGL config for desktop OpenGL";
        return false;
    }
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT,
                                          es ? esAttributes : desktopAttributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = es ? "no current OpenGL ES 3.0 context" : "no current OpenGL 3.3 core context";
        return false;
    }
    return true;
}

// Works on the calling thread's current context and does nothing if there is none. The display
// stays initialised, since EGL gives the same display to others in the process who ask for it the
// same way.
void releaseSurfacelessContext() {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) {
        return;
    }
    // A context that is still current is only marked for destruction, so it is let go first; the
    // display and context were read above because they cannot be asked for afterwards.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

bool makeOffscreenContext(std::string& error) {
    if (!makeSurfacelessContext(SurfacelessApi::Desktop33, error)) {
        return false;
    }
    if (!loadGL(eglGetProcAddress)) {
        error = "GL entry points did not load";
        return false;
    }
    return true;
}

namespace {

// The window's framebuffer, as an object: colour and depth, no multisampling.
struct Framebuffer {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;

    // A context without a surface has no default framebuffer to draw in. Binding to GL_FRAMEBUFFER
    // sets both the draw and the read target, so drawing and readPixels meet in this object. It
    // stays bound until the destructor, and completeness is left for the caller to test.
    Framebuffer(int width, int height) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~Framebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &depth);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
    }
    // A copy would delete the same GL names a second time.
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
};

bool viewIsDrawable(const ShotView& view, std::string& error) {
    // Pitch and field of view are not tested here: their range checks below are written negated,
    // so a NaN, for which every comparison is false, is refused there too.
    if (!std::isfinite(view.eye.x) || !std::isfinite(view.eye.y) || !std::isfinite(view.eye.z) ||
        !std::isfinite(view.yaw)) {
        error = "the eye and the yaw must be finite numbers";
        return false;
    }
    if (view.width < 1 || view.height < 1) {
        error = "the picture needs a width and a height of at least 1";
        return false;
    }
    // The camera's own limits: beyond them the view has no up or no extent.
    if (!(view.pitch >= -89.0f && view.pitch <= 89.0f)) {
        error = "the pitch must lie within -89 to 89 degrees";
        return false;
    }
    if (!(view.fov >= 1.0f && view.fov <= 90.0f)) {
        error = "the field of view must lie within 1 to 90 degrees";
        return false;
    }
    return true;
}

} // namespace

// Checks the view before any GL work, then draws one frame into a framebuffer of the picture's
// size and reads it back. On failure error says why and rgba is left untouched.
bool renderShot(const MapState& map, const ShotView& view, std::vector<unsigned char>& rgba,
                std::string& error) {
    if (!viewIsDrawable(view, error)) {
        return false;
    }
    // The textures are decoded while the context is made.
    ScenePictures pictures = prepareScenePictures(view.ball_texture, view.map_texture);
    // A context already current on this thread is used as it is, so its entry points must be
    // loaded. One made here stays current after the return, and the next shot on the thread reuses
    // it.
    if (eglGetCurrentContext() == EGL_NO_CONTEXT && !makeOffscreenContext(error)) {
        return false;
    }
    GLint largest = 0;
    // The limit can only be asked for once a context is current, and it is tested before storage
    // of that size is requested.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (view.width > largest || view.height > largest) {
        error = "the picture is larger than " + std::to_string(largest) +
                " pixels a side, the most this OpenGL renders";
        return false;
    }

    Framebuffer target(view.width, view.height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "no framebuffer of " + std::to_string(view.width) + "x" +
                std::to_string(view.height) + " pixels";
        return false;
    }
    setViewport(view.width, view.height);

    Shader shader(view.vertex_shader.c_str(), view.fragment_shader.c_str());
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    std::vector<SphereVertex> sphereVertices;
    std::vector<unsigned int> sphereIndices;
    const FrameScene scene =
        setUpScene(shader, mesh, std::move(pictures), sphereVertices, sphereIndices);
    // An empty text means that the scene is fit to draw, so a successful shot also clears whatever
    // error held.
    error = sceneProblem(shader, view.vertex_shader, view.fragment_shader, scene.ballTexture,
                         view.ball_texture, scene.mapTexture, view.map_texture);
    if (!error.empty()) {
        return false;
    }

    Camera cam;
    cam.position = view.eye;
    cam.yaw = view.yaw;
    cam.pitch = view.pitch;
    cam.zoom = view.fov;
    // The angles were set directly, so the direction vectors that drawing uses have to be worked
    // out from them again.
    cam.updateCameraVectors();
    // The ball hangs where it is dropped from, above the player's start, not
    // above the shot's eye.
    const glm::vec3 ballPosition = ballStartPosition(Camera().position);
    drawFrame(scene, view.width, view.height, cam, ballPosition);

    readPixels(view.width, view.height, rgba);
    return true;
}

// Reads the framebuffer bound for reading into tightly packed RGBA, top row first. It changes the
// pack alignment and does not put it back.
void readPixels(int width, int height, std::vector<unsigned char>& rgba) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    rgba.assign(stride * rows, 0);
    // With no rows, rows - 1 below would wrap round to a huge index.
    if (rows == 0) {
        return;
    }
    // Rows must follow each other without padding: at width 3 a row is 12 bytes, and an alignment
    // of 8 would space the rows 16 apart and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads the bottom row first.
    for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * stride),
                         rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                         rgba.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
    }
    // A window shows no transparency: whatever alpha the shader wrote, the
    // viewer's pixels are opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
}
