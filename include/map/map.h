// The map model: fixed tables of sectors and walls, read once from a text file.
//
// Axes: a map point (x, y) is the world point (x, height, y). World x is map x,
// world z is map y and world y is up; one map unit is one world unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <glm/vec2.hpp>
#include <string>

constexpr std::size_t SECTOR_CAPACITY = 32; // slot 0 is reserved: portal 0 means "solid"
constexpr std::size_t WALL_CAPACITY = 128;

// How far the player's eye rests above the floor of the sector underfoot.
constexpr float EYE_HEIGHT = 1.0f;

struct Sector {
    int32_t id; // kept from the file; sectors are addressed by slot, never by id
    float floor_height;
    float ceiling_height;
    std::size_t first_wall;
    std::size_t wall_count;
};

struct Wall {
    glm::vec2 start;
    glm::vec2 end;
    int32_t portal; // 0: solid; otherwise the slot of the sector behind the wall
};

struct MapState {
    struct {
        Sector items[SECTOR_CAPACITY];
        std::size_t count; // slots in use, the reserved slot 0 included
    } sectors;
    struct {
        Wall items[WALL_CAPACITY];
        std::size_t count;
    } walls;
};

// Reads the map file into `map`. `message` gets the loader's one line
// (without its newline) on why it could not open or read the file (only a
// regular file of at most MAP_FILE_LIMIT bytes is read) or why the map's
// references leave the tables; it stays empty for a record that stops the
// load without one, which map_failure_report() then tells by how far the
// load got. Slots the file does not fill keep what `map` held there. Nothing
// is printed: the viewer prints the message, sectormap words its own.
bool load_map(MapState& map, const char* path, std::string& message);

// The same from the file's bytes; `path` names it in the message.
bool load_map_text(MapState& map, const std::string& text, const char* path,
                   std::string& message);

// The same from a stream opened by the caller, which also closes it. A read
// error fails the load.
bool load_map_stream(MapState& map, FILE* file, const char* path, std::string& message);

// The viewer's words after a failed load: the counts as they stand, then
// "Failed to parse map file!" and a newline.
std::string map_failure_report(const MapState& map);

// The two tables hold the same sectors and walls in their used slots.
bool same_tables(const MapState& a, const MapState& b);

// Slot of the first sector of `map` containing the map point (x, z) by the
// even-odd rule, or -1 when none does.
int get_sector_at(const MapState& map, float x, float z);
