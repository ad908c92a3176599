// Which surface of the map a ray meets first, exactly, on the CPU: the ray is
// tested against every triangle of the mesh (map/mesh.h), whose surfaces say
// what each one belongs to. A ray that grazes the edge between two triangles
// meets one of them, never the gap.
#pragma once

#include "map/mesh.h"

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f}; // need not be of unit length
};

struct SurfaceHit {
    MeshSurface surface;
    float distance = 0.0f; // along the ray, in lengths of its direction
    glm::vec3 point{0.0f};
};

// The nearest triangle in front of the ray's origin, either face, or nothing.
std::optional<SurfaceHit> pick_surface(const std::vector<MapVertex>& mesh,
                                       const std::vector<MeshSurface>& surfaces, const Ray& ray);
