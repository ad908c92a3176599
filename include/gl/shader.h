// The shader program. Vertex attributes: location 0 position, 1 normal,
// 2 texture coordinates. Uniforms: "mvp" (mat4) and "textureimg" (sampler2D).
#pragma once

#include <glm/mat4x4.hpp>
#include <string>

class Shader {
  public:
    unsigned int programId = 0;

    Shader(const char* vertexPath, const char* fragmentPath);
    void activate();
    void setUniformInt(const std::string& name, int value);
    void setUniformMat4(const std::string& name, const glm::mat4& value);
    void checkCompileErrors(unsigned int object, std::string type);
};
