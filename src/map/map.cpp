/*
 * Reads the text form of a map into fixed tables of sectors and walls, writes records back as
 * text, and answers which sector holds a point. Loading goes from path to text to stream; each
 * line is then classified, and a record is parsed into the next free slot of the current section's
 * table. It stops at the first record that fails, and checks references between the tables only
 * once the whole file is read. Sector slot 0 is reserved, so the sector count starts at 1 and an
 * empty map has a count of 1.
 */
#include "map/map.h"

#include "files/input_file.h"
#include "map/float_text.h"
#include "map/reader.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace map_reader {

// In the order the parsers convert the values, because a failed record gives its field as an index
// in this order.
const char* const SECTOR_FIELDS[] = {"id", "first_wall", "wall_count", "floor_height",
                                     "ceiling_height"};
const char* const WALL_FIELDS[] = {"start.x", "start.y", "end.x", "end.y", "portal"};

namespace {

// Also the number of conversions a whole record must reach, so a name added above without a
// matching conversion makes every record fail.
constexpr int SECTOR_VALUES = static_cast<int>(std::size(SECTOR_FIELDS));
constexpr int WALL_VALUES = static_cast<int>(std::size(WALL_FIELDS));

} // namespace

FILE* open_text(const std::string& text) {
    // fmemopen takes no empty buffer on every C library.
    static char empty[1];
    // The stream reads the string's own buffer, so the string must outlive it and stay unchanged;
    // the caller closes the stream. Mode "r" never writes, which is what makes the const_cast
    // acceptable.
    return fmemopen(text.empty() ? empty : const_cast<char*>(text.data()), text.size(), "r");
}

// A line longer than the buffer comes out in several pieces with the same line number. The text of
// a piece points into the buffer and lasts only until the next call.
bool LineReader::next(Piece& piece) {
    // Cleared first, so that the newline is found even behind a NUL byte of
    // the line: the number of the lines after it stays right.
    std::memset(buffer_, 0, sizeof buffer_);
    if (std::fgets(buffer_, sizeof buffer_, file_) == nullptr) {
        // Kept at once, before another call can change errno. At a plain end of file it holds no
        // reason, so it counts only when the stream has failed.
        error_ = errno;
        return false;
    }
    const char* newline = static_cast<const char*>(std::memchr(buffer_, '\n', sizeof buffer_ - 1));
    piece.line = next_line_;
    piece.continues = in_line_;
    piece.ends_line = newline != nullptr || std::feof(file_);
    if (newline != nullptr) {
        piece.length = static_cast<std::size_t>(newline - buffer_) + 1;
        // Only a newline moves the number on, which keeps it the same for all pieces of one line.
        ++next_line_;
    } else if (!std::feof(file_)) {
        piece.length = sizeof buffer_ - 1; // fgets stops early only at a newline or the end
    } else {
        piece.length = std::strlen(buffer_);
    }
    in_line_ = !piece.ends_line;
    const char* p = buffer_;
    // The newline is white space too, so a line of nothing but blanks ends up as an empty string,
    // which classify takes as Blank. The cast is needed because isspace is undefined for negative
    // char values.
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    piece.text = p;
    return true;
}

LineKind classify(const char* text) {
    // Only the first character decides, so leading white space must be gone already, as LineReader
    // leaves it.
    switch (*text) {
    case '\0':
        return LineKind::Blank;
    case '#':
        return LineKind::Comment;
    case '[':
        return LineKind::Section;
    default:
        return LineKind::Record;
    }
}

bool select_section(const char* text, Section& section) {
    if (std::strstr(text, "[SECTOR]") != nullptr) {
        section = SECTOR_SECTION;
    } else if (std::strstr(text, "[WALL]") != nullptr) {
        section = WALL_SECTION;
    } else {
        // An unknown heading leaves the section as it was: a loader that ignores this result goes
        // on filling the previous table.
        return false;
    }
    return true;
}

namespace {

// sscanf's count of conversions is the index of the first value it missed.
int first_missed(int converted) {
    // sscanf returns a negative EOF when the text ends before the first conversion, which means
    // value 0 was missed.
    return converted < 0 ? 0 : converted;
}

} // namespace

// A record with a non-finite height or point fails like a short one: it would
// turn the eye or the mesh into NaN.
Record parse_sector(const char* text, Sector& s) {
    int end = 0; // "%n" is no conversion: set only once every value is
    // "%zu" accepts a minus sign and wraps the number: -1 becomes the largest size_t, which
    // walls_fit then turns down.
    const int converted = std::sscanf(text, "%d %zu %zu %f %f%n", &s.id, &s.first_wall,
                                      &s.wall_count, &s.floor_height, &s.ceiling_height, &end);
    const std::size_t consumed = static_cast<std::size_t>(end);
    // Values converted before the miss are already stored in s. "3 4 x" converts two, so the field
    // is 2, wall_count, while id 3 and first_wall 4 stay in the slot.
    if (converted != SECTOR_VALUES) {
        return {RecordResult::Unconverted, 0, first_missed(converted), 0};
    }
    // "%f" converts "inf" and "nan" without complaint, so a full count of conversions does not
    // prove the heights finite.
    if (!std::isfinite(s.floor_height)) {
        return {RecordResult::NotFinite, 0, 3, consumed};
    }
    if (!std::isfinite(s.ceiling_height)) {
        return {RecordResult::NotFinite, 0, 4, consumed};
    }
    return {RecordResult::Read, 0, 0, consumed};
}

Record parse_wall(const char* text, Wall& w) {
    int end = 0;
    const int converted = std::sscanf(text, "%f %f %f %f %d%n", &w.start.x, &w.start.y, &w.end.x,
                                      &w.end.y, &w.portal, &end);
    const std::size_t consumed = static_cast<std::size_t>(end);
    if (converted != WALL_VALUES) {
        return {RecordResult::Unconverted, 0, first_missed(converted), 0};
    }
    const float point[4] = {w.start.x, w.start.y, w.end.x, w.end.y};
    // The points come in the order of WALL_FIELDS, so i serves as the field index as well.
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(point[i])) {
            return {RecordResult::NotFinite, 0, i, consumed};
        }
    }
    // "%d" keeps only the low 32 bits of a longer number: 4294967297 would
    // quietly name slot 1. Read wide again, it shows whether it fitted.
    long long portal = 0;
    // Conversions with "*" store nothing and are not counted, so success is 1 here and not 5.
    if (std::sscanf(text, "%*f %*f %*f %*f %lld", &portal) != 1 || portal != w.portal) {
        return {RecordResult::TooLarge, 0, 4, consumed};
    }
    return {RecordResult::Read, 0, 0, consumed};
}

namespace {

void put_float(std::string& out, float value) {
    out += floatText(value);
}

template <typename Integer> void put_integer(std::string& out, Integer value) {
    // A 64-bit integer takes at most 20 characters, sign included. to_chars writes no terminating
    // NUL, hence the append up to result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

} // namespace

// Writes the values in the order parse_sector reads them, without a line break. Floats get the
// shortest text that reads back as the same value, so finite heights survive the round trip
// exactly.
std::string sector_record_text(const Sector& sector) {
    std::string out;
    put_integer(out, sector.id);
    out += ' ';
    put_integer(out, sector.first_wall);
    out += ' ';
    put_integer(out, sector.wall_count);
    out += ' ';
    put_float(out, sector.floor_height);
    out += ' ';
    put_float(out, sector.ceiling_height);
    return out;
}

std::string wall_record_text(const Wall& wall) {
    std::string out;
    for (float v : {wall.start.x, wall.start.y, wall.end.x, wall.end.y}) {
        put_float(out, v);
        out += ' ';
    }
    put_integer(out, wall.portal);
    return out;
}

Record read_sector(MapState& map, const char* text) {
    // Slot 0 counts as used, so a file can fill SECTOR_CAPACITY - 1 sectors. A full table is left
    // unchanged.
    if (map.sectors.count >= SECTOR_CAPACITY) {
        return {RecordResult::TableFull, 0, 0, 0};
    }
    // The slot is claimed before parsing, so a record that fails still takes one and the count
    // includes it.
    const std::size_t slot = map.sectors.count++;
    Record record = parse_sector(text, map.sectors.items[slot]);
    record.slot = slot;
    return record;
}

Record read_wall(MapState& map, const char* text) {
    if (map.walls.count >= WALL_CAPACITY) {
        return {RecordResult::TableFull, 0, 0, 0};
    }
    const std::size_t slot = map.walls.count++;
    Record record = parse_wall(text, map.walls.items[slot]);
    record.slot = slot;
    return record;
}

// Tests against the size of the table, not the number of walls loaded. The subtraction avoids a
// sum that could wrap: first_wall at the largest size_t plus 2 walls would give 1 and seem to fit.
bool walls_fit(const Sector& sector) {
    return sector.wall_count == 0 || (sector.wall_count <= WALL_CAPACITY &&
                                      sector.first_wall <= WALL_CAPACITY - sector.wall_count);
}

void describe(const MapState& map, const ReferenceProblem& problem, char* text, std::size_t size) {
    if (problem.kind == ReferenceProblem::PORTAL_OUT_OF_RANGE) {
        std::snprintf(text, size, "wall portal %d names no sector slot",
                      map.walls.items[problem.wall].portal);
        return;
    }
    const Sector& sector = map.sectors.items[problem.sector];
    // Checks that the last index can be computed without wrapping: 10 with 4 walls prints 10..13.
    // The sector must have walls, since wall_count - 1 would wrap at 0; walls_fit passes such
    // sectors, so they are no problem to describe.
    if (sector.first_wall <= SIZE_MAX - (sector.wall_count - 1)) {
        std::snprintf(text, size, "sector walls %zu..%zu run past the wall table",
                      sector.first_wall, sector.first_wall + (sector.wall_count - 1));
    } else {
        std::snprintf(text, size, "sector walls %zu.. (%zu of them) run past the wall table",
                      sector.first_wall, sector.wall_count);
    }
}

// Even-odd rule with a ray towards +x. The strict comparisons put an endpoint
// lying on the ray's line below it, so no crossing counts twice.
bool sector_contains(const MapState& map, const Sector& sector, float x, float z) {
    // The walls are indexed unchecked, so the sector must pass walls_fit first. The map's y is
    // compared with the z given here.
    bool inside = false;
    for (std::size_t i = 0; i < sector.wall_count; ++i) {
        const Wall& wall = map.walls.items[sector.first_wall + i];
        const float x1 = wall.start.x, y1 = wall.start.y;
        const float x2 = wall.end.x, y2 = wall.end.y;
        // Both ends on one side means no crossing. This also drops level walls, so y2 - y1 below
        // is never 0.
        if ((y1 > z) == (y2 > z)) {
            continue;
        }
        float t = (z - y1) * (x2 - x1);
        t = t / (y2 - y1);
        const float xc = t + x1;
        // Strict, so in a square from 0 to 4 a point on the edge x = 0 is inside and one on x = 4
        // is outside; two squares sharing that edge do not both claim it.
        if (x < xc) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace map_reader

namespace {

// "PATH:LINE: TEXT", the loader's words on a record.
std::string line_message(const char* path, long line, const char* text) {
    return std::string(path) + ":" + std::to_string(line) + ": " + text;
}

// File lines of the records, for the messages of the checks that run after
// the whole file is read.
struct RecordLines {
    // Indexed by slot like the tables; sector[0] is never set, as no record gets slot 0.
    long sector[SECTOR_CAPACITY];
    long wall[WALL_CAPACITY];
};

} // namespace

bool load_map(MapState& map, const char* path, std::string& message) {
    message.clear();
    std::string text;
    ReadFailure failure;
    if (!readMapFile(path, text, failure)) {
        // A failed read still leaves an empty map, not the old counts, so get_sector_at answers
        // -1.
        map.sectors.count = 1;
        map.walls.count = 0;
        if (failure.kind == ReadFailure::CANNOT_OPEN) {
            message = std::string("Could not open file: ") + path;
        } else {
            message = std::string("Could not read file: ") + path + ": " + failure.reason;
        }
        return false;
    }
    return load_map_text(map, text, path, message);
}

// The path is used only in messages; nothing is opened by it.
bool load_map_text(MapState& map, const std::string& text, const char* path, std::string& message) {
    message.clear();
    FILE* file = map_reader::open_text(text);
    if (file == nullptr) {
        map.sectors.count = 1;
        map.walls.count = 0;
        message = std::string("Could not read file: ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = load_map_stream(map, file, path, message);
    std::fclose(file);
    return ok;
}

// Does not close the file. On failure the map keeps what was read so far. A record with missing
// values or a full table returns false with an empty message; map_failure_report can make a text
// from the counts.
bool load_map_stream(MapState& map, FILE* file, const char* path, std::string& message) {
    using namespace map_reader;
    message.clear();
    map.sectors.count = 1;
    map.walls.count = 0;

    RecordLines lines{};
    Section section = NO_SECTION;
    LineReader reader(file);
    Piece piece;
    while (reader.next(piece)) {
        const LineKind kind = classify(piece.text);
        if (kind == LineKind::Section) {
            select_section(piece.text, section);
        }
        // Records before the first known heading are skipped without an error.
        if (kind != LineKind::Record || section == NO_SECTION) {
            continue;
        }
        const bool sectors = section == SECTOR_SECTION;
        const Record record = sectors ? read_sector(map, piece.text) : read_wall(map, piece.text);
        // No slot was claimed, so the 0 in record.slot must not be used to store a line.
        if (record.result == RecordResult::TableFull) {
            return false;
        }
        (sectors ? lines.sector : lines.wall)[record.slot] = piece.line;
        if (record.result == RecordResult::NotFinite) {
            message = line_message(path, piece.line,
                                   sectors ? "sector height is not a finite number"
                                           : "wall point is not a finite number");
        } else if (record.result == RecordResult::TooLarge) {
            // Only parse_wall gives TooLarge, so the text can speak of a wall without asking the
            // section.
            message = line_message(path, piece.line, "wall portal does not fit a 32-bit integer");
        }
        if (record.result != RecordResult::Read) {
            return false;
        }
    }
    // fgets answers a read error (a directory, a failing disk) as it answers
    // the end of the file: without this the map would load cut short.
    if (reader.failed()) {
        message =
            std::string("Could not read file: ") + path + ": " + std::strerror(reader.error());
        return false;
    }
    bool fits = true;
    // Has to wait for the last record, because a wall may name a sector, and a sector may claim
    // walls, that come later in the file.
    find_reference_problems(map, [&](const ReferenceProblem& problem) {
        char text[160];
        describe(map, problem, text, sizeof text);
        // Walls in a range past the loaded ones are zero-filled, so a wall
        // with a bad portal has a line.
        const long line = problem.kind == ReferenceProblem::WALLS_PAST_TABLE
                              ? lines.sector[problem.sector]
                              : lines.wall[problem.wall];
        message = line_message(path, line, text);
        fits = false;
        return false;
    });
    return fits;
}

std::string map_failure_report(const MapState& map) {
    // No line break after the counts: the viewer has always run the two together.
    return "loaded " + std::to_string(map.sectors.count) + " sectors and " +
           std::to_string(map.walls.count) + " walls" + "Failed to parse map file!\n";
}

// Where sectors overlap, the lowest slot wins. Wall ranges are not checked here, so the map must
// have passed the loader's reference check.
int get_sector_at(const MapState& map, float x, float z) {
    if (map.sectors.count < 2) {
        return -1;
    }
    for (std::size_t s = 1; s < map.sectors.count; ++s) {
        const Sector& sector = map.sectors.items[s];
        if (sector.wall_count != 0 && map_reader::sector_contains(map, sector, x, z)) {
            return static_cast<int>(s);
        }
    }
    return -1;
}

bool same_tables(const MapState& a, const MapState& b) {
    // Equal counts come first, so the loops can index both tables by one bound. Records are
    // compared slot by slot: the same ones in another order make different tables.
    if (a.sectors.count != b.sectors.count || a.walls.count != b.walls.count) {
        return false;
    }
    // Slot 0 holds no record and is left out of the comparison.
    for (std::size_t i = 1; i < a.sectors.count; ++i) {
        const Sector& x = a.sectors.items[i];
        const Sector& y = b.sectors.items[i];
        if (x.id != y.id || x.floor_height != y.floor_height ||
            x.ceiling_height != y.ceiling_height || x.first_wall != y.first_wall ||
            x.wall_count != y.wall_count) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.walls.count; ++i) {
        const Wall& x = a.walls.items[i];
        const Wall& y = b.walls.items[i];
        if (x.start != y.start || x.end != y.end || x.portal != y.portal) {
            return false;
        }
    }
    return true;
}
