#include "map/pick.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace {

// Barycentric slack: a ray through an edge shared by two triangles is inside
// both, so rounding cannot open a crack between them.
constexpr float EDGE_SLACK = 1e-5f;

// Möller and Trumbore's test; the distance along the ray, or a negative value.
float meet(const Ray& ray, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 ab = b - a;
    const glm::vec3 ac = c - a;
    const glm::vec3 p = glm::cross(ray.direction, ac);
    const float det = glm::dot(ab, p);
    if (std::fabs(det) < 1e-12f) {
        return -1.0f; // parallel to the triangle's plane
    }
    const float inv = 1.0f / det;
    const glm::vec3 s = ray.origin - a;
    const float u = glm::dot(s, p) * inv;
    if (u < -EDGE_SLACK || u > 1.0f + EDGE_SLACK) {
        return -1.0f;
    }
    const glm::vec3 q = glm::cross(s, ab);
    const float v = glm::dot(ray.direction, q) * inv;
    if (v < -EDGE_SLACK || u + v > 1.0f + EDGE_SLACK) {
        return -1.0f;
    }
    return glm::dot(ac, q) * inv;
}

} // namespace

std::optional<SurfaceHit> pick_surface(const std::vector<MapVertex>& mesh,
                                       const std::vector<MeshSurface>& surfaces, const Ray& ray) {
    std::optional<SurfaceHit> nearest;
    const std::size_t triangles = std::min(mesh.size() / 3, surfaces.size());
    for (std::size_t t = 0; t < triangles; ++t) {
        const float d =
            meet(ray, mesh[3 * t].position, mesh[3 * t + 1].position, mesh[3 * t + 2].position);
        if (d > 0.0f && (!nearest || d < nearest->distance)) {
            nearest = SurfaceHit{surfaces[t], d, ray.origin + ray.direction * d};
        }
    }
    return nearest;
}
