// The map as one flat triangle list in world coordinates (see map.h for axes).
// Texture coordinates are in world units: one texture copy per unit. Beside
// the mesh, on request, the surface of the map each triangle belongs to, one
// entry a triangle in the mesh's order; asking for it changes nothing in the
// mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

struct MapState;
struct Sector;

struct MapVertex {
    glm::vec3 position;
    glm::vec2 uv;
};
static_assert(sizeof(MapVertex) == 20, "the vertex buffer is the raw vector contents");

enum class SurfaceKind : std::uint8_t {
    floor,
    ceiling,
    wall,       // a solid wall, floor to ceiling
    lower_step, // the part of a portal below the neighbour's floor
    upper_step, // the part of a portal above the neighbour's ceiling
};

// `sector` is the slot whose mesh the triangle is in (for a step, the side it
// faces: the neighbour is the wall's portal); `wall` the wall slot, for walls
// and steps.
struct MeshSurface {
    SurfaceKind kind = SurfaceKind::floor;
    std::size_t sector = 0;
    std::size_t wall = 0;
    bool operator==(const MeshSurface& o) const {
        return kind == o.kind && sector == o.sector &&
               (kind <= SurfaceKind::ceiling || wall == o.wall);
    }
    bool operator!=(const MeshSurface& o) const { return !(*this == o); }
};

// Appends the two triangles of the vertical rectangle over start..end between
// the heights bottom and top.
void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top,
                    std::vector<MapVertex>& mesh);

// Appends the fanned floor and ceiling of one sector of `map`.
void build_sector_flats(const MapState& map, const Sector& sector, std::vector<MapVertex>& mesh,
                        std::vector<MeshSurface>* surfaces = nullptr, std::size_t slot = 0);

// Appends the walls, steps and flats of the sector in `slot` of `map`.
void build_sector_mesh(const MapState& map, std::size_t slot, std::vector<MapVertex>& mesh,
                       std::vector<MeshSurface>* surfaces = nullptr);

// Rebuilds `mesh` from `map`: every sector from slot 1 on, in slot order. The
// mesh is cleared first, keeping its storage.
void build_map_mesh(const MapState& map, std::vector<MapVertex>& mesh);
// The same, and `surfaces` (cleared first) says what each triangle is.
void build_map_mesh(const MapState& map, std::vector<MapVertex>& mesh,
                    std::vector<MeshSurface>& surfaces);
