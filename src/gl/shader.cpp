#include "gl/shader.h"

#include "files/input_file.h"

#include <fstream>
#include "gl_api.h"
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

namespace {

// A FIFO would block the open and a device such as /dev/zero stream without
// end: refused as a failed read. A folder is left to the stream, whose read
// of it fails.
void refuseSpecialFile(const char* path) {
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        throw std::ios_base::failure(std::string(path) + ": " + notRegularFile(info.st_mode));
    }
}

} // namespace

Shader::Shader(const char* vertexPath, const char* fragmentPath) {
    std::string vertexCode;
    std::string fragmentCode;
    std::ifstream vertexFile;
    std::ifstream fragmentFile;
    vertexFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    fragmentFile.exceptions(std::ifstream::failbit | std::ifstream::badbit);
    try {
        refuseSpecialFile(vertexPath);
        refuseSpecialFile(fragmentPath);
        vertexFile.open(vertexPath);
        fragmentFile.open(fragmentPath);
        std::stringstream vertexStream;
        std::stringstream fragmentStream;
        vertexStream << vertexFile.rdbuf();
        fragmentStream << fragmentFile.rdbuf();
        // The copies swallow a read error (a directory opens, then fails with
        // EISDIR); reading on from the file streams raises it. At the end of
        // a file this only sets eofbit.
        vertexFile.peek();
        fragmentFile.peek();
        vertexFile.close();
        fragmentFile.close();
        // Assigned only once both files are read: a failure leaves both empty.
        vertexCode = glapi::shaderSource(vertexStream.str());
        fragmentCode = glapi::shaderSource(fragmentStream.str());
    } catch (const std::ios_base::failure& e) {
        std::cout << "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: " << e.what() << std::endl;
    }

    const char* vertexSource = vertexCode.c_str();
    const char* fragmentSource = fragmentCode.c_str();

    const unsigned int vertex = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vertex, 1, &vertexSource, nullptr);
    glCompileShader(vertex);
    checkCompileErrors(vertex, "VERTEX");

    const unsigned int fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragment, 1, &fragmentSource, nullptr);
    glCompileShader(fragment);
    checkCompileErrors(fragment, "FRAGMENT");

    programId = glCreateProgram();
    glAttachShader(programId, vertex);
    glAttachShader(programId, fragment);
    glLinkProgram(programId);
    checkCompileErrors(programId, "PROGRAM");

    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

void Shader::activate() {
    glUseProgram(programId);
}

void Shader::setUniformInt(const std::string& name, int value) {
    glUniform1i(glGetUniformLocation(programId, name.c_str()), value);
}

void Shader::setUniformMat4(const std::string& name, const glm::mat4& value) {
    glUniformMatrix4fv(glGetUniformLocation(programId, name.c_str()), 1, GL_FALSE,
                       glm::value_ptr(value));
}

// Only the exact label "PROGRAM" selects the link check; any other label
// names a shader stage.
void Shader::checkCompileErrors(unsigned int object, std::string type) {
    const bool program = type == "PROGRAM";
    int success = 0;
    if (program) {
        glGetProgramiv(object, GL_LINK_STATUS, &success);
    } else {
        glGetShaderiv(object, GL_COMPILE_STATUS, &success);
    }
    if (success) {
        return;
    }
    char infoLog[1024] = ""; // stays a valid string if GL writes no log
    if (program) {
        glGetProgramInfoLog(object, sizeof infoLog, nullptr, infoLog);
    } else {
        glGetShaderInfoLog(object, sizeof infoLog, nullptr, infoLog);
    }
    std::cout << (program ? "ERROR::PROGRAM_LINKING_ERROR of type: "
                          : "ERROR::SHADER_COMPILATION_ERROR of type: ")
              << type << "\n"
              << infoLog << "\n -- --------------------------------------------------- -- "
              << std::endl;
}
