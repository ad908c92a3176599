// UV sphere around the origin with its axis along z: stack 0 is the north pole
// ring at z = +radius, sector angle 0 points along +x and grows towards +y.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

struct SphereVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};
static_assert(sizeof(SphereVertex) == 32, "uploaded unchanged as the vertex format");

// Replaces both arrays with the sphere's vertices and triangle-list indices.
void generateSphere(float radius, int sectorCount, int stackCount,
                    std::vector<SphereVertex>& vertices, std::vector<unsigned int>& indices);
