// The map as an editable document: plain, copyable data that opens from any
// map the viewer loads, writes one canonical text, and compiles to the
// loader's tables.
//
// Addressing: sectors by their index in `Document::sectors` (0-based); the
// compiled slot of sector s is s + 1, as the loader fills slot 1 first. A
// sector's point k is the k-th corner of its outline; its wall k runs from
// point k to point k + 1 (the last wall back to point 0).
//
// Canonical text: the leading comment block, then "[SECTOR]" with one record
// a line in slot order, then "[WALL]" with each sector's walls in outline
// order (then the loose walls); numbers in the shortest form that reads back
// as the same float; single spaces between values and two before the text
// that follows them on the line; comments and blank lines
// kept before the record they stood before, a comment after a record's values
// kept on its line; no trailing whitespace; "\n" line ends. A record line
// fits one read of the loader (1023 characters with its newline): where the
// text after the values does not fit with two spaces, the gap narrows to one
// and, before a "#", to none; where it does not fit even so, it goes on a
// comment line of its own just before the record.
#pragma once

#include "map/check.h"
#include "map/map.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace doc {

constexpr std::size_t MAX_SECTORS = SECTOR_CAPACITY - 1; // 31: slot 0 is reserved
constexpr std::size_t MAX_WALLS = WALL_CAPACITY;         // 128

// What the file said around a record, kept as written.
struct Notes {
    std::string before; // the comment and blank lines before the record, each ending in "\n"
    std::string after;  // the text after the record's values on its line: "" or two
                        // spaces and the text ("  # hall"), without the line end
};

// Where a record came from in the file it was opened from: its number there
// (a sector's slot, a wall's index in the wall table) and its line. Kept by
// what is made of the record (the pieces of a split wall, the copies of a
// shared one), for messages in the file's terms; not part of the document's
// equality, as it tells how the document came about.
struct Source {
    std::size_t number;
    long line;
};

struct DocWall {
    // The loader's value: 0 solid, otherwise the slot (sector index + 1) of
    // the sector behind. Operations keep it paired with its twin (the wall of
    // another sector that runs the same edge the other way); a file's portal
    // is kept as it is until an operation touches either side.
    int32_t portal = 0;
    // A shared edge the author made solid on both sides (a thin wall between
    // two rooms): portal 0 here and on the twin. Cleared when the edge stops
    // being shared.
    bool sealed = false;
    // The file's end of the wall where it is the next corner but for the sign
    // of a zero (0 against -0): written so, to keep the file's numbers, while
    // it still equals the next corner.
    std::optional<glm::vec2> end_as_written;
    Notes notes;
    std::optional<Source> source;
};

struct DocSector {
    std::vector<glm::vec2> points; // the outline's corners in order; walls[k] starts at points[k]
    std::vector<DocWall> walls;    // as many as points
    // Only for a file's outline that does not close: open_ends[k] is wall k's
    // end as the file gives it. Empty for every closed outline; an operation
    // on the sector closes it (each wall then ends where the next starts).
    std::vector<glm::vec2> open_ends;
    float floor = 0.0f;
    float ceiling = 4.0f;
    // As the file writes it, where it does not fit the loader's 32 bits (the
    // loader keeps its low bits, and the viewer uses no id): kept and saved
    // so, never rewritten.
    int64_t id = 0;
    Notes notes;
    std::optional<Source> source;
};

// The one place a sector's values cross between the table's record and the
// document: the record of `sector` with its walls from slot `first_wall`
// (0 when it has none), and the record's values but its walls' range taken
// into `sector`.
Sector sector_record(const DocSector& sector, std::size_t first_wall);
void set_record_values(DocSector& sector, const Sector& record);

// A wall record that no sector's range covers: the viewer ignores it, the
// document keeps it and writes it after the sectors' walls.
struct LooseWall {
    glm::vec2 start{0.0f, 0.0f};
    glm::vec2 end{0.0f, 0.0f};
    int32_t portal = 0;
    Notes notes;
    std::optional<Source> source;
};

// One thing about the opened file that the document holds differently from
// the file, and what a save does to it. `line` is the file's (1-based).
struct OpenNote {
    long line;
    std::string text;
};

struct Document {
    std::vector<DocSector> sectors;
    std::vector<LooseWall> loose_walls;
    std::string header;                      // the lines before the first section line, as written
    std::string sector_section = "[SECTOR]"; // the section lines as written
    std::string wall_section = "[WALL]";
    std::string sector_heading; // lines after the sector section line, before the first record's
                                // own comments
    std::string wall_heading;
    std::string before_walls; // lines between the last sector record and the wall section line
    std::string tail;         // lines after the last record
    std::vector<OpenNote> open_report; // what opening found and kept (see OpenNote)

    // Everything but the open report, which tells how the document came about.
    bool operator==(const Document& other) const;
    bool operator!=(const Document& other) const { return !(*this == other); }
};

// Point k of a sector.
struct PointRef {
    std::size_t sector;
    std::size_t point;
    bool operator==(const PointRef& o) const { return sector == o.sector && point == o.point; }
    bool operator<(const PointRef& o) const {
        return sector != o.sector ? sector < o.sector : point < o.point;
    }
};

// Wall k of a sector (it starts at the sector's point k).
struct WallRef {
    std::size_t sector;
    std::size_t wall;
    bool operator==(const WallRef& o) const { return sector == o.sector && wall == o.wall; }
    bool operator<(const WallRef& o) const {
        return sector != o.sector ? sector < o.sector : wall < o.wall;
    }
};

// The editor's selection; stored with each undo snapshot.

struct Selection {
    std::vector<PointRef> points;
    std::vector<WallRef> walls;
    std::vector<std::size_t> sectors;
    bool empty() const { return points.empty() && walls.empty() && sectors.empty(); }
    bool operator==(const Selection& o) const {
        return points == o.points && walls == o.walls && sectors == o.sectors;
    }
};

// Opens the map text (the whole file's bytes); `path` names it in messages.
// Succeeds for every map the viewer loads, and only for those: otherwise
// false with the reason as one line ("PATH:LINE: error: ..."). The file's
// portals, ids, heights and comments are kept as they are; what the document
// holds differently is listed in `open_report`.
bool open_document(const std::string& text, const std::string& path, Document& out,
                   std::string& reason);

// The same for a file by name ("cannot open PATH: ..." when it cannot be read).
bool open_document_file(const std::string& path, Document& out, std::string& reason);

// A map file's bytes, NULs included, read as the loader reads it (a regular
// file of at most MAP_FILE_LIMIT bytes); false with "cannot open PATH: ..."
// or "cannot read PATH: ...".
bool read_map_file(const std::string& path, std::string& bytes, std::string& reason);

// The canonical text (of a document that compiles: see compile_document).
// Opening it gives back the same document (its open
// report aside); an unedited document opened from a canonical file writes
// the file's bytes.
std::string write_document(const Document& doc);

// Saves the canonical text to `path` as writeFileAtomically writes: a link
// is saved through to its file, what is not a regular file or is read-only
// is refused, and `warning` tells of a hard link broken. Refused, with the
// reason, when the document does not fit the tables.
bool save_document(const Document& doc, const std::string& path, std::string& reason,
                   std::string& warning);

// The loader's tables, with the line of each record in write_document's text.
struct Compiled {
    MapState map{};
    long sector_line[SECTOR_CAPACITY] = {}; // by slot
    long wall_line[WALL_CAPACITY] = {};     // by wall slot
    // The record of each wall slot: its sector index and wall index, or
    // sector == NO_SECTOR for a loose wall (`wall` is then its index).
    struct Owner {
        std::size_t sector;
        std::size_t wall;
    } wall_owner[WALL_CAPACITY] = {};
    static constexpr std::size_t NO_SECTOR = static_cast<std::size_t>(-1);
};

// Slots in document order (slot s + 1 for sector s), each sector's walls
// consecutive in outline order, then the loose walls. False, with the limit
// named, when the document holds more than the tables do. Operations never
// let that happen; opening can (sectors that share walls each get their own
// copy, which may need more than 128), and the open report then says so.
bool compile_document(const Document& doc, Compiled& out, std::string& reason);

// Walls the compiled tables would hold (sectors' walls and loose walls).
std::size_t wall_total(const Document& doc);

// The end of wall k of a sector (the next point, or the file's end as written).
glm::vec2 wall_end(const DocSector& sector, std::size_t k);

// Puts the comments where opening the written text would put them, so that
// the written text reads back to the same document: the first record of a
// section has no blank line among its own comments (they belong to the
// section's heading), a section without records keeps no heading, and the
// text after a record's values that does not fit its line is a comment line
// before it. Operations do this themselves.
void settle_notes(Document& doc);

// The sector index a portal value names, or -1 for solid or a slot beyond
// the document's sectors.
long portal_sector(const Document& doc, int32_t portal);

} // namespace doc
