#include "map.h"

MapState state;

bool load_map(const char*) { return false; }

int get_sector_at(float x, float z) {
    if (state.sectors.count < 2) {
        return -1;
    }
    for (std::size_t s = 1; s < state.sectors.count; ++s) {
        const Sector& sector = state.sectors.items[s];
        if (sector.wall_count == 0) {
            continue;
        }
        // Even-odd rule with a ray towards +x. The strict comparisons put an
        // endpoint lying on the ray's line below it, so no crossing counts twice.
        bool inside = false;
        for (std::size_t i = 0; i < sector.wall_count; ++i) {
            const Wall& wall = state.walls.items[sector.first_wall + i];
            const float x1 = wall.start.x, y1 = wall.start.y;
            const float x2 = wall.end.x, y2 = wall.end.y;
            if ((y1 > z) == (y2 > z)) {
                continue;
            }
            float t = (z - y1) * (x2 - x1);
            t = t / (y2 - y1);
            const float xc = t + x1;
            if (x < xc) {
                inside = !inside;
            }
        }
        if (inside) {
            return static_cast<int>(s);
        }
    }
    return -1;
}
