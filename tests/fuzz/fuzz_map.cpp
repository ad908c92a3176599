// The map loader on arbitrary bytes, then the mesh builder and the sector
// lookup on every map that loads. Beyond the sanitizers' checks, the run stops
// (abort) when a result breaks what the loader promises its readers.
#include "fuzz_input.h"
#include "map/map.h"
#include "map/mesh.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The readers index the tables with these references unchecked; ASan cannot
// see a read that stays inside the map but leaves its table. A sector without
// walls is never indexed, so its first wall may be anything.
void requireReferencesFit(const MapState& map) {
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const Sector& sector = map.sectors.items[s];
        if (sector.wall_count == 0) {
            continue;
        }
        require(sector.wall_count <= WALL_CAPACITY);
        require(sector.first_wall <= WALL_CAPACITY - sector.wall_count);
        for (std::size_t i = 0; i < sector.wall_count; ++i) {
            const int32_t portal = map.walls.items[sector.first_wall + i].portal;
            require(portal >= 0 && static_cast<std::size_t>(portal) < SECTOR_CAPACITY);
        }
    }
}

// Two triangles for each wall piece (at most two pieces for a portal) and
// two for each fan step of a sector's floor and ceiling.
std::size_t meshBound(const MapState& map) {
    std::size_t bound = 0;
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const std::size_t n = map.sectors.items[s].wall_count;
        bound += 12 * n + (n >= 3 ? 6 * (n - 2) : 0);
    }
    return bound;
}

void lookUp(const MapState& map, float x, float z) {
    const int slot = get_sector_at(map, x, z);
    require(slot == -1 || (slot >= 1 && static_cast<std::size_t>(slot) < map.sectors.count));
    if (slot >= 1) {
        require(map.sectors.items[slot].wall_count > 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The viewer loads once, into tables that are zero at program start.
    MapState map{};
    FILE* file = openBytes(data, size);
    std::string message;
    const bool loaded = load_map_stream(map, file, "fuzz.map", message);
    std::fclose(file);

    require(map.sectors.count >= 1 && map.sectors.count <= SECTOR_CAPACITY);
    require(map.walls.count <= WALL_CAPACITY);
    if (!loaded) {
        return 0;
    }
    requireReferencesFit(map);

    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    require(mesh.size() % 3 == 0);
    require(mesh.size() <= meshBound(map));

    const float fixed[][2] = {{0.0f, 0.0f},     {0.5f, 0.5f},      {-1.0f, 5.0f},
                              {FLT_MAX, 0.0f},  {-FLT_MAX, 0.0f},  {0.0f, -FLT_MAX},
                              {INFINITY, 0.0f}, {0.0f, -INFINITY}, {NAN, NAN}};
    for (const auto& point : fixed) {
        lookUp(map, point[0], point[1]);
    }
    // Points on and beside the walls themselves are where the even-odd rule
    // meets its edge cases.
    for (std::size_t i = 0; i < map.walls.count && i < 32; ++i) {
        const Wall& wall = map.walls.items[i];
        lookUp(map, wall.start.x, wall.start.y);
        lookUp(map, wall.start.x * 0.5f + wall.end.x * 0.5f,
               wall.start.y * 0.5f + wall.end.y * 0.5f);
        lookUp(map, std::nextafter(wall.start.x, -INFINITY), wall.start.y);
    }
    return 0;
}
