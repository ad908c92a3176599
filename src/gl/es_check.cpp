/*
 * Compiles and links a pair of shaders as OpenGL ES 3.0 and reports the first failure as text.
 * checkEsShaders runs the work on a thread of its own, where check makes an ES context, fills
 * EsCalls with its entry points, builds one program and releases the context. EGL's current
 * context and bound API belong to a thread, so whatever the caller has current stays so.
 */
#include "gl/es_check.h"

#include "surfaceless.h"

#include <EGL/egl.h>
#include <glad/gl.h>
#include <thread>
#include <type_traits>

namespace {

// The few entry points of the check, looked up for this context alone: the
// loader's table belongs to the caller's context.
struct EsCalls {
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;

    bool load() {
        // Takes the type to cast to from the field itself; decltype of a reference parameter is a
        // reference, which has to be stripped first. The chain below stops at the first name that
        // is not found.
        const auto get = [](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(eglGetProcAddress(name));
            return call != nullptr;
        };
        return get(createShader, "glCreateShader") && get(shaderSource, "glShaderSource") &&
               get(compileShader, "glCompileShader") && get(getShaderiv, "glGetShaderiv") &&
               get(getShaderInfoLog, "glGetShaderInfoLog") &&
               get(createProgram, "glCreateProgram") && get(attachShader, "glAttachShader") &&
               get(linkProgram, "glLinkProgram") && get(getProgramiv, "glGetProgramiv") &&
               get(getProgramInfoLog, "glGetProgramInfoLog");
    }
};

std::string shaderLog(const EsCalls& gl, GLuint shader) {
    GLint length = 0;
    gl.getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing NUL and is 0 when there is no log; one byte is then
    // kept so that the call has room for a terminator. Returning c_str() cuts the padding: a
    // length of 0 gives an empty string.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.getShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.c_str();
}

bool compile(const EsCalls& gl, GLuint program, GLenum stage, const std::string& source,
             const char* name, std::string& error) {
    const GLuint shader = gl.createShader(stage);
    const char* text = source.c_str();
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint compiled = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        error = std::string("the ") + name + " does not compile as GLSL ES 3.00:\n" +
                shaderLog(gl, shader);
        return false;
    }
    // The shader is not deleted here; it lives until check releases the context.
    gl.attachShader(program, shader);
    return true;
}

bool check(const std::string& vertex, const std::string& fragment, std::string& error) {
    if (!makeSurfacelessContext(SurfacelessApi::Es30, error)) {
        return false;
    }
    EsCalls gl{};
    bool built = false;
    if (!gl.load()) {
        error = "the OpenGL ES entry points did not load";
    } else {
        const GLuint program = gl.createProgram();
        // The && stops at the first stage that fails, so error holds that stage's log and no link
        // is tried.
        if (compile(gl, program, GL_VERTEX_SHADER, vertex, "vertex shader", error) &&
            compile(gl, program, GL_FRAGMENT_SHADER, fragment, "fragment shader", error)) {
            gl.linkProgram(program);
            GLint linked = GL_FALSE;
            gl.getProgramiv(program, GL_LINK_STATUS, &linked);
            if (linked == GL_TRUE) {
                built = true;
            } else {
                GLint length = 0;
                gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
                std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
                gl.getProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr,
                                     log.data());
                error = "the shader program does not link as OpenGL ES 3.0:\n" +
                        std::string(log.c_str());
            }
        }
    }
    // The context's objects go with it.
    releaseSurfacelessContext();
    return built;
}

} // namespace

bool checkEsShaders(const std::string& vertex, const std::string& fragment, std::string& error) {
    bool built = false;
    // The references captured here stay valid because join comes before the return, which also
    // makes built and error readable without a lock.
    std::thread worker([&] { built = check(vertex, fragment, error); });
    worker.join();
    return built;
}
