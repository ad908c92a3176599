// The map as one flat triangle list in world coordinates (see map.h for axes).
// Texture coordinates are in world units: one texture copy per unit.
#pragma once

#include <cstddef>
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

// Appends the two triangles of the vertical rectangle over start..end between
// the heights bottom and top.
void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top,
                    std::vector<MapVertex>& mesh);

// Appends the fanned floor and ceiling of one sector of `map`.
void build_sector_flats(const MapState& map, const Sector& sector, std::vector<MapVertex>& mesh);

// Appends the walls, steps and flats of the sector in `slot` of `map`.
void build_sector_mesh(const MapState& map, std::size_t slot, std::vector<MapVertex>& mesh);

// Rebuilds `mesh` from `map`: every sector from slot 1 on, in slot order. The
// mesh is cleared first, keeping its storage.
void build_map_mesh(const MapState& map, std::vector<MapVertex>& mesh);
