// The map author's view of a map file: the errors that make the viewer refuse
// it, and warnings about what the viewer accepts but shows or handles wrongly.
// Line numbers are 1-based physical lines of the file.
#pragma once

#include "map/map.h"

#include <cstddef>
#include <cstdio>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

enum class Severity { Error, Warning };

struct Diagnostic {
    Severity severity;
    long line; // the record at fault: the sector's for a sector, the wall's for a wall
    std::string text;
    bool placed = false; // `where` is the map point the problem is at
    glm::vec2 where{0.0f, 0.0f};
    bool line_length = false; // about the line as the file has it, not its record
};

struct MapCheck {
    // The tables as far as the file fills them, read on past failed records
    // so that every problem is found. References may leave the tables: a
    // reader must check them.
    MapState map{};
    long sector_line[SECTOR_CAPACITY] = {};
    long wall_line[WALL_CAPACITY] = {};
    std::vector<Diagnostic> diagnostics; // in the order they are reported

    std::size_t count(Severity severity) const;
};

// Checks the map read from `file` (the caller opens and closes it); `path`
// names it. False with a one-line `reason` when the stream cannot be read.
bool check_map_stream(FILE* file, const char* path, MapCheck& check, std::string& reason);

// The same from the file's bytes.
bool check_map_text(const std::string& text, const char* path, MapCheck& check,
                    std::string& reason);

// The same for a file by name, read as the loader reads it: a file that
// cannot be opened or read ("cannot open PATH: ...", "cannot read PATH:
// ...") is a reason too.
bool check_map(const char* path, MapCheck& check, std::string& reason);

// "PATH:LINE: error: TEXT" or "PATH:LINE: warning: TEXT".
std::string format_diagnostic(const char* path, const Diagnostic& diagnostic);

// The line after the diagnostics, counting both kinds.
std::string format_summary(const MapCheck& check);

// What `sectormap check` prints: a line for each diagnostic, then the summary.
std::string format_report(const char* path, const MapCheck& check);
