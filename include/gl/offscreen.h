// Rendering with no window system at all: an OpenGL 3.3 core context from
// EGL's surfaceless platform, drawing into a framebuffer object.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

struct MapState;

// Makes the context current and loads the GL entry points; false with the
// reason in `error` when the platform cannot give one.
bool makeOffscreenContext(std::string& error);

struct ShotView {
    glm::vec3 eye{1.0f, 1.0f, 1.0f};
    float yaw = -90.0f; // degrees, as the camera keeps them
    float pitch = 0.0f;
    float fov = 90.0f; // vertical field of view, degrees
    int width = 800;
    int height = 600;
    // The data files, as found by the caller.
    std::string vertex_shader;
    std::string fragment_shader;
    std::string ball_texture;
    std::string map_texture;
};

// Renders the map as the viewer shows it from `view`, with the ball at its
// drop point. `rgba` gets width × height opaque pixels, top row first. Makes
// the offscreen context when none is current. False with the
// reason in `error` when the view cannot be drawn, there is no context, or
// the picture would not show the map as the viewer does: the shader program
// does not link, or a texture has no image (their own messages are printed
// on standard output, as the viewer prints them).
bool renderShot(const MapState& map, const ShotView& view, std::vector<unsigned char>& rgba,
                std::string& error);

// The bound framebuffer's pixels as renderShot gives them: width × height
// opaque pixels, top row first.
void readPixels(int width, int height, std::vector<unsigned char>& rgba);
