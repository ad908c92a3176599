/*
 * Each function has two bodies, chosen by __EMSCRIPTEN__: the first gives fixed answers or
 * rewrites the shader, the second calls desktop OpenGL through pointers that load must have
 * filled.
 */
#include "gl_api.h"

#include "gl/glsl_es.h"

namespace glapi {

#ifdef __EMSCRIPTEN__

bool load(GLProcLookup) {
    return true;
}

bool setPolygonMode(bool) {
    return false;
}

bool boundTextureHasImage() {
    return true;
}

std::string shaderSource(const std::string& source) {
    return toGlslEs(source);
}

#else

bool load(GLProcLookup lookup) {
    return gladLoadGL(lookup) != 0;
}

bool setPolygonMode(bool lines) {
    glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL);
    return true;
}

bool boundTextureHasImage() {
    GLint width = 0;
    // A level that was never given an image reports width 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width != 0;
}

std::string shaderSource(const std::string& source) {
    return source;
}

#endif

} // namespace glapi
