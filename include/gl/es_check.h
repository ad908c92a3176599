// Whether a shader program builds as OpenGL ES 3.0 (WebGL 2) builds it,
// checked in a context of Mesa's surfaceless EGL platform, so that a page
// for the browser is made only with shaders it takes.
#pragma once

#include <string>

// Compiles and links the two GLSL ES 3.00 sources. False with what failed
// and the compiler's or linker's log in `error`. The context lives on a
// thread of its own: whatever context the caller has stays current.
bool checkEsShaders(const std::string& vertex, const std::string& fragment, std::string& error);
