// The reading of a map file that the loader and the checker share, so that
// the two cannot disagree about a file: its line pieces and their numbers, how
// a piece is classified, the record conversions, and which references leave
// the tables; and the record line's text as the document writes it. Not for
// other readers of the map: they use the loaded tables.
#pragma once

#include "map/map.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace map_reader {

enum Section { SECTOR_SECTION = 0, WALL_SECTION = 1, NO_SECTION = 2 };

// fgets's buffer: one read takes at most 1023 characters, the newline
// included, so a longer line arrives in several pieces, each handled as a line
// of its own.
constexpr int LINE_BUFFER = 1024;

struct Piece {
    long line;          // the 1-based physical line the piece is part of
    const char* text;   // from the first non-whitespace character up to the first NUL
    std::size_t length; // characters read, the newline included
    bool continues;     // a later piece of its line
    bool ends_line;     // the line's newline, or the end of the file, is in it
};

// A stream over the bytes of `text`, which must outlive it; null when none
// can be made (errno says why).
FILE* open_text(const std::string& text);

// Hands out the pieces of a stream. A piece stays valid until the next call.
class LineReader {
  public:
    explicit LineReader(FILE* file) : file_(file) {}

    // False at the end of the file or at a read error; failed() tells which.
    bool next(Piece& piece);
    bool failed() const { return std::ferror(file_) != 0; }
    int error() const { return error_; } // errno of the failed read

  private:
    FILE* file_;
    char buffer_[LINE_BUFFER];
    long next_line_ = 1;
    bool in_line_ = false; // the last piece did not end its line
    int error_ = 0;
};

enum class LineKind { Blank, Comment, Section, Record };

LineKind classify(const char* text);

// The section a section line selects; false, leaving `section` as it was, when
// the line names neither.
bool select_section(const char* text, Section& section);

enum class RecordResult {
    Read,        // all the values, the numbers finite
    TableFull,   // no slot claimed
    Unconverted, // `field` is the first value that is missing or not a number
    NotFinite,   // `field` is the first value that is not a finite number
    TooLarge,    // `field` is an integer beyond its 32 bits, which the conversion wraps
};

struct Record {
    RecordResult result;
    std::size_t slot; // claimed unless the table is full
    int field;        // the value's index in the record line, as in SECTOR_FIELDS, WALL_FIELDS
    // When all the values converted: the characters of the text they take.
    // What follows is the author's (a comment, say), which the loader skips
    // and the document keeps. 0 when they did not.
    std::size_t end;
};

// The values' names, in the order of the record line.
extern const char* const SECTOR_FIELDS[];
extern const char* const WALL_FIELDS[];

// The one reading of a record line (from its first non-whitespace character)
// into its values; `slot` is 0. Every reader of records goes through these,
// so that none can read a record differently.
Record parse_sector(const char* text, Sector& sector);
Record parse_wall(const char* text, Wall& wall);

// A record line's values as the canonical writer puts them, each number in
// the shortest form that reads back as itself, one space apart: what the
// parse above reads back into the same values.
std::string sector_record_text(const Sector& sector);
std::string wall_record_text(const Wall& wall);

// Claim the next slot of `map` and parse the record line straight into it;
// a failed record keeps its slot and whatever the conversions stored.
Record read_sector(MapState& map, const char* text);
Record read_wall(MapState& map, const char* text);

// The sector's walls lie inside the wall table (written so that no sum wraps:
// "-1" reads as the largest size_t). A sector without walls always fits.
bool walls_fit(const Sector& sector);

struct ReferenceProblem {
    enum Kind { WALLS_PAST_TABLE, PORTAL_OUT_OF_RANGE } kind;
    std::size_t sector;
    std::size_t wall; // the wall of a portal
};

// The references that leave the tables, which every reader would index
// unchecked: sectors by slot, each sector's walls in order. Only walls inside
// some sector's range count, and the walls of a sector that runs past the
// table are not looked at. `report` returns false to stop.
template <typename Report> void find_reference_problems(const MapState& map, Report&& report) {
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const Sector& sector = map.sectors.items[s];
        if (!walls_fit(sector)) {
            if (!report(ReferenceProblem{ReferenceProblem::WALLS_PAST_TABLE, s, 0})) {
                return;
            }
            continue;
        }
        for (std::size_t i = sector.first_wall; i < sector.first_wall + sector.wall_count; ++i) {
            const int32_t portal = map.walls.items[i].portal;
            if (portal < 0 || portal >= static_cast<int32_t>(SECTOR_CAPACITY)) {
                if (!report(ReferenceProblem{ReferenceProblem::PORTAL_OUT_OF_RANGE, s, i})) {
                    return;
                }
            }
        }
    }
}

// The problem as the loader words it, without path and line.
void describe(const MapState& map, const ReferenceProblem& problem, char* text, std::size_t size);

// The sector contains the map point (x, z) by the even-odd rule. Reads the
// sector's walls unchecked: they must fit the table.
bool sector_contains(const MapState& map, const Sector& sector, float x, float z);

} // namespace map_reader
