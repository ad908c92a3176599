// The one place where the two GLs the renderer draws with differ: desktop
// OpenGL 3.3 core, loaded by glad, and OpenGL ES 3.0, which is WebGL 2 in
// the web viewer (built with emscripten, whose GL needs no loader). ES has
// no polygon mode, so the wireframe is drawn as lines of the same triangles,
// and its shaders say "#version 300 es" and give their precision.
#pragma once

#include "gl/render.h"

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <glad/gl.h>
#endif

namespace glapi {

#ifdef __EMSCRIPTEN__
inline constexpr bool HAS_POLYGON_MODE = false;
#else
inline constexpr bool HAS_POLYGON_MODE = true;
#endif

// The entry points through the window system's lookup (ES: nothing to load).
bool load(GLProcLookup lookup);

// Fill or lines; false where there is no polygon mode, and the caller draws
// the lines itself.
bool setPolygonMode(bool lines);

// Whether the bound 2D texture has an image in level 0; ES cannot tell, and
// says true.
bool boundTextureHasImage();

// A shader of the desktop's GLSL as this GL compiles it.
std::string shaderSource(const std::string& source);

} // namespace glapi
