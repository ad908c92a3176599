// Contexts of EGL's surfaceless platform, current on the calling thread.
#pragma once

#include <string>

enum class SurfacelessApi { Desktop33, Es30 };

// Makes a context of the API current, with no surface: OpenGL 3.3 core or
// OpenGL ES 3.0. False with the reason when the platform gives none.
bool makeSurfacelessContext(SurfacelessApi api, std::string& error);

// Releases and destroys the calling thread's current context, if any.
void releaseSurfacelessContext();
