// The map as one flat triangle list in world coordinates (see map.h for axes).
// Texture coordinates are in world units: one texture copy per unit.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

struct MapVertex {
    glm::vec3 position;
    glm::vec2 uv;
};
static_assert(sizeof(MapVertex) == 20, "the vertex buffer is the raw vector contents");

extern std::vector<MapVertex> map_mesh;

struct Sector;

// Appends the two triangles of the vertical rectangle over start..end between
// the heights bottom and top.
void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top);

// Appends the fanned floor and ceiling of one sector of `state`.
void build_sector_flats(const Sector* sector);

// Appends the walls, steps and flats of the sector in `slot` of `state`.
void build_sector_mesh(std::size_t slot);

// Rebuilds map_mesh from `state`: every sector from slot 1 on, in slot order.
void build_map_mesh();
