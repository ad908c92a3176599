// Rendering with no window system at all: an OpenGL 3.3 core context from
// EGL's surfaceless platform, drawing into a framebuffer object.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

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
    std::string data_dir; // holds the shaders and sources/textures/
};

// Renders the loaded map (`state`) as the viewer shows it from `view`, with
// the ball at its drop point. `rgba` gets width × height opaque pixels, top
// row first. Makes the offscreen context when none is current. False with the
// reason in `error` when the view cannot be drawn or there is no context.
bool renderShot(const ShotView& view, std::vector<unsigned char>& rgba, std::string& error);
