// The shaders of a web page, as GLSL ES 3.00: the translation, and the check
// that builds them in an OpenGL ES 3.0 context beside the tests' own.
#include "gl/es_check.h"
#include "gl/glsl_es.h"

#include "gl_context.h"

#include <fstream>
#include <glad/gl.h>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string here, not a failure, so a wrong name shows
// only in the test that uses the text.
std::string repositoryFile(const std::string& name) {
    std::ifstream file(std::string(SECTORWALK_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GlslEs, TranslationTable) {
    // GLSL wants #extension lines before other code, so the precision statements come after them
    // and before the body they apply to.
    const std::string precision =
        "precision highp float; precision highp int; precision highp sampler2D;\n";
    const struct {
        const char* name;
        std::string desktop;
        std::string es;
    } cases[] = {
        {"version line replaced", "#version 330 core\nvoid main() {}\n",
         "#version 300 es\n" + precision + "#line 2\nvoid main() {}\n"},
        {"comments and blanks before it, extensions after it",
         "// a shader\n\n#version 330\n#extension GL_OES_x : enable\nvoid main() {}\n",
         "#version 300 es\n#extension GL_OES_x : enable\n" + precision +
             "#line 5\nvoid main() {}\n"},
        {"no version line", "void main() {}\n",
         "#version 300 es\n" + precision + "#line 1\nvoid main() {}\n"},
        {"already ES", "#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() {}\n"},
        {"no end of line", "#version 330 core", "#version 300 es\n" + precision + "#line 2\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toGlslEs(c.desktop), c.es) << c.name;
    }
}

TEST(EsCheck, TheBundledShadersBuild) {
    std::string error;
    EXPECT_TRUE(checkEsShaders(toGlslEs(repositoryFile("vertexshader.glsl")),
                               toGlslEs(repositoryFile("fragmentshader.glsl")), error))
        << error;
    EXPECT_EQ(error, "");
}

// The log names the line of the file as written, before the translation.
TEST(EsCheck, AShaderOnlyTheDesktopTakesIsRefusedWithItsLog) {
    const std::string fragment = "#version 330 core\n"
                                 "out vec4 colour;\n"
                                 "void main() {\n"
                                 "    colour = vec4(1.0) * 2.0lf;\n"
                                 "}\n";
    std::string error;
    EXPECT_FALSE(checkEsShaders(toGlslEs(repositoryFile("vertexshader.glsl")), toGlslEs(fragment),
                                error));
    // rfind from position 0 can match only at the start, so this tests the prefix; the log follows
    // it.
    EXPECT_EQ(error.rfind("the fragment shader does not compile as GLSL ES 3.00:\n", 0), 0u)
        << error;
    EXPECT_NE(error.find("0:4("), std::string::npos) << error;
}

TEST(EsCheck, AProgramThatDoesNotLinkIsRefused) {
    const std::string vertex = "#version 330 core\nout vec2 uv;\n"
                               "void main() { gl_Position = vec4(0.0); uv = vec2(0.0); }\n";
    // Nothing in the vertex shader writes surface, which only the link can notice: each shader
    // compiles alone.
    const std::string fragment = "#version 330 core\nin vec3 surface;\nout vec4 colour;\n"
                                 "void main() { colour = vec4(surface, 1.0); }\n";
    std::string error;
    EXPECT_FALSE(checkEsShaders(toGlslEs(vertex), toGlslEs(fragment), error));
    EXPECT_EQ(error.rfind("the shader program does not link as OpenGL ES 3.0:\n", 0), 0u) << error;
}

// The check's context is its own: the tests' context stays current and
// draws on after it.
TEST(EsCheck, TheCallersContextStaysCurrent) {
    // No binding is negative, so a -1 still here means the query wrote nothing.
    GLint framebuffer = -1;
    std::string error;
    ASSERT_TRUE(checkEsShaders(toGlslEs(repositoryFile("vertexshader.glsl")),
                               toGlslEs(repositoryFile("fragmentshader.glsl")), error));
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GE(framebuffer, 0);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

} // namespace
