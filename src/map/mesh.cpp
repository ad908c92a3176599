/*
 * Turns the map's tables into a list of triangles, three vertices each. build_map_mesh clears its
 * outputs and runs build_sector_mesh over the slots from 1 on; each sector appends its wall quads
 * and then its floor and ceiling. Where surfaces is given, tag adds one entry per triangle in step
 * with the vertices, so entry t describes vertices 3t to 3t + 2. A push without its matching tag
 * would shift all the entries after it.
 */
#include "map/mesh.h"

#include "map/map.h"

#include <cmath>
#include <cstddef>

namespace {

// The map position doubles as the texture coordinate, so the texture runs on without a seam from
// one sector's floor to the next.
void push_flat_vertex(glm::vec2 corner, float height, std::vector<MapVertex>& mesh) {
    mesh.push_back({{corner.x, height, corner.y}, {corner.x, corner.y}});
}

void tag(std::vector<MeshSurface>* surfaces, std::size_t triangles, MeshSurface surface) {
    if (surfaces != nullptr) {
        surfaces->insert(surfaces->end(), triangles, surface);
    }
}

} // namespace

// Two triangles that share the diagonal from start at the bottom to end at the top. Texture
// coordinates are lengths in map units, measured from the bottom of start: a wall from (0,0) to
// (3,4) runs from 0 to 5.
void push_wall_quad(glm::vec2 start, glm::vec2 end, float bottom, float top,
                    std::vector<MapVertex>& mesh) {
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float len = std::sqrt(dy * dy + dx * dx);
    const float h = top - bottom;
    mesh.push_back({{start.x, bottom, start.y}, {0.0f, 0.0f}});
    mesh.push_back({{end.x, bottom, end.y}, {len, 0.0f}});
    mesh.push_back({{end.x, top, end.y}, {len, h}});
    mesh.push_back({{start.x, bottom, start.y}, {0.0f, 0.0f}});
    mesh.push_back({{end.x, top, end.y}, {len, h}});
    mesh.push_back({{start.x, top, start.y}, {0.0f, h}});
}

// The corners are the walls' start points in wall order, fanned from the
// first; ceilings wind the other way round so that they face down.
void build_sector_flats(const MapState& map, const Sector& sector, std::vector<MapVertex>& mesh,
                        std::vector<MeshSurface>* surfaces, std::size_t slot) {
    const std::size_t n = sector.wall_count;
    // Fewer than three corners enclose nothing, and with no walls at all there is no walls[0] to
    // read below.
    if (n < 3) {
        return;
    }
    const Wall* walls = &map.walls.items[sector.first_wall];
    const glm::vec2 p0 = walls[0].start;
    // n corners give n - 2 triangles: four give (0,1,2) and (0,2,3).
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const glm::vec2 pi = walls[i].start;
        const glm::vec2 pj = walls[i + 1].start;
        push_flat_vertex(p0, sector.floor_height, mesh);
        push_flat_vertex(pi, sector.floor_height, mesh);
        push_flat_vertex(pj, sector.floor_height, mesh);
        tag(surfaces, 1, {SurfaceKind::floor, slot, 0});
        push_flat_vertex(p0, sector.ceiling_height, mesh);
        push_flat_vertex(pj, sector.ceiling_height, mesh);
        push_flat_vertex(pi, sector.ceiling_height, mesh);
        tag(surfaces, 1, {SurfaceKind::ceiling, slot, 0});
    }
}

// The loader keeps every wall range and portal inside the tables. Each side
// of a portal emits only the steps that rise above its own floor or
// hang below its own ceiling, so a step shared by two sectors appears once.
void build_sector_mesh(const MapState& map, std::size_t slot, std::vector<MapVertex>& mesh,
                       std::vector<MeshSurface>* surfaces) {
    const Sector& sector = map.sectors.items[slot];
    for (std::size_t i = 0; i < sector.wall_count; ++i) {
        const std::size_t w = sector.first_wall + i;
        const Wall& wall = map.walls.items[w];
        if (wall.portal == 0) {
            push_wall_quad(wall.start, wall.end, sector.floor_height, sector.ceiling_height, mesh);
            tag(surfaces, 2, {SurfaceKind::wall, slot, w});
            continue;
        }
        const Sector& next = map.sectors.items[wall.portal];
        // With this floor at 0 and the next at 1, this side builds the step from 0 to 1; seen from
        // the other side the test is 0 > 1, and nothing is built.
        if (next.floor_height > sector.floor_height) {
            push_wall_quad(wall.start, wall.end, sector.floor_height, next.floor_height, mesh);
            tag(surfaces, 2, {SurfaceKind::lower_step, slot, w});
        }
        // With this ceiling at 3 and the next at 2, the quad hangs from 3 down to 2.
        if (sector.ceiling_height > next.ceiling_height) {
            push_wall_quad(wall.start, wall.end, next.ceiling_height, sector.ceiling_height, mesh);
            tag(surfaces, 2, {SurfaceKind::upper_step, slot, w});
        }
    }
    build_sector_flats(map, sector, mesh, surfaces, slot);
}

void build_map_mesh(const MapState& map, std::vector<MapVertex>& mesh) {
    mesh.clear();
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        build_sector_mesh(map, s, mesh);
    }
}

void build_map_mesh(const MapState& map, std::vector<MapVertex>& mesh,
                    std::vector<MeshSurface>& surfaces) {
    mesh.clear();
    surfaces.clear();
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        build_sector_mesh(map, s, mesh, &surfaces);
    }
}
