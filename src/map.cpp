#include "map.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

MapState state;

namespace {

enum Section { SECTOR_SECTION = 0, WALL_SECTION = 1, NO_SECTION = 2 };

// A line piece as fgets hands it out: at most 1023 characters, so a longer
// line arrives in several pieces, each classified on its own.
constexpr int LINE_BUFFER = 1024;

// File lines of the records, for the messages of the checks that run after
// the whole file is read.
struct RecordLines {
    long sector[SECTOR_CAPACITY];
    long wall[WALL_CAPACITY];
};

bool finite(float a, float b) {
    return std::isfinite(a) && std::isfinite(b);
}

// Claims the next sector slot and converts the record straight into it. A
// record with a non-finite height fails like a short one (it would turn the
// eye into NaN), but says why.
bool parse_sector(const char* path, long line, const char* text, RecordLines& lines) {
    if (state.sectors.count >= SECTOR_CAPACITY) {
        return false;
    }
    const std::size_t slot = state.sectors.count++;
    Sector& s = state.sectors.items[slot];
    lines.sector[slot] = line;
    if (std::sscanf(text, "%d %zu %zu %f %f", &s.id, &s.first_wall, &s.wall_count, &s.floor_height,
                    &s.ceiling_height) != 5) {
        return false;
    }
    if (!finite(s.floor_height, s.ceiling_height)) {
        std::printf("%s:%ld: sector height is not a finite number\n", path, line);
        return false;
    }
    return true;
}

bool parse_wall(const char* path, long line, const char* text, RecordLines& lines) {
    if (state.walls.count >= WALL_CAPACITY) {
        return false;
    }
    const std::size_t slot = state.walls.count++;
    Wall& w = state.walls.items[slot];
    lines.wall[slot] = line;
    if (std::sscanf(text, "%f %f %f %f %d", &w.start.x, &w.start.y, &w.end.x, &w.end.y,
                    &w.portal) != 5) {
        return false;
    }
    if (!finite(w.start.x, w.start.y) || !finite(w.end.x, w.end.y)) {
        std::printf("%s:%ld: wall point is not a finite number\n", path, line);
        return false;
    }
    return true;
}

// Every reader indexes the tables with these references unchecked, so a map
// whose references leave the tables is refused here. Slots inside the tables
// that the file did not fill are zero and harmless.
bool references_fit(const char* path, const RecordLines& lines) {
    for (std::size_t s = 1; s < state.sectors.count; ++s) {
        const Sector& sector = state.sectors.items[s];
        // Written so that no sum can wrap: "-1" reads as the largest size_t.
        const bool past_end = sector.wall_count > WALL_CAPACITY ||
                              sector.first_wall > WALL_CAPACITY - sector.wall_count;
        if (sector.wall_count > 0 && past_end) {
            if (sector.first_wall <= SIZE_MAX - (sector.wall_count - 1)) {
                std::printf("%s:%ld: sector walls %zu..%zu run past the wall table\n", path,
                            lines.sector[s], sector.first_wall,
                            sector.first_wall + (sector.wall_count - 1));
            } else {
                std::printf("%s:%ld: sector walls %zu.. (%zu of them) run past the wall table\n",
                            path, lines.sector[s], sector.first_wall, sector.wall_count);
            }
            return false;
        }
        for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
            const int32_t portal = state.walls.items[i].portal;
            if (portal < 0 || portal >= static_cast<int32_t>(SECTOR_CAPACITY)) {
                // Walls past the loaded ones are zero-filled, so the wall has a line.
                std::printf("%s:%ld: wall portal %d names no sector slot\n", path, lines.wall[i],
                            portal);
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool load_map(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        state.sectors.count = 1;
        state.walls.count = 0;
        std::printf("Could not open file: %s\n", path);
        return false;
    }
    const bool ok = load_map_stream(file, path);
    std::fclose(file);
    return ok;
}

bool load_map_stream(FILE* file, const char* path) {
    state.sectors.count = 1;
    state.walls.count = 0;

    RecordLines lines{};
    Section section = NO_SECTION;
    char buffer[LINE_BUFFER];
    long line = 1;
    long next_line = 1;
    bool ok = true;
    while (ok && std::fgets(buffer, sizeof buffer, file) != nullptr) {
        line = next_line;
        if (std::strchr(buffer, '\n') != nullptr) {
            ++next_line;
        }
        const char* p = buffer;
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (*p == '\0' || *p == '#') {
            continue;
        }
        if (*p == '[') {
            if (std::strstr(p, "[SECTOR]") != nullptr) {
                section = SECTOR_SECTION;
            } else if (std::strstr(p, "[WALL]") != nullptr) {
                section = WALL_SECTION;
            }
            continue;
        }
        if (section == SECTOR_SECTION) {
            ok = parse_sector(path, line, p, lines);
        } else if (section == WALL_SECTION) {
            ok = parse_wall(path, line, p, lines);
        }
    }
    // fgets answers a read error (a directory, a failing disk) as it answers
    // the end of the file: without this the map would load cut short.
    if (ok && std::ferror(file)) {
        std::printf("Could not read file: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    return ok && references_fit(path, lines);
}

void report_map_failure() {
    std::printf("loaded %zu sectors and %zu walls", state.sectors.count, state.walls.count);
    std::printf("Failed to parse map file!\n");
}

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
