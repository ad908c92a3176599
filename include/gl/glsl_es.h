// The desktop's GLSL (#version 330 core) as OpenGL ES 3.0 and WebGL 2 take
// it: GLSL ES 3.00. The two languages share what the viewer's shaders use;
// what differs is the version line and that ES wants a default precision.
#pragma once

#include <string>

// The source with its #version line replaced by "#version 300 es" (or one
// put first where it has none) and default precisions given right after it
// and its #extension lines. A #line directive keeps every later line's
// number as it was, so a compiler's log names the lines of the file. A
// source already in GLSL ES 3.00 comes back unchanged.
std::string toGlslEs(const std::string& source);
