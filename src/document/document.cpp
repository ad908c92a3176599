// Opening a map text into a document, the canonical writer, and the compile
// to the loader's tables.
//
// Opening reads the file twice: through the checker, which reads exactly as
// the loader does (its errors are the loader's refusals, its tables the
// loader's tables), and line by line here, for what the tables do not hold:
// comments, blank lines and the text after a record's values. The lines are
// cut where the loader's reads cut them (1023 characters), so a long line's
// pieces are classified here as the loader classifies them.
#include "document/document.h"

#include "files/input_file.h"
#include "files/output_file.h"
#include "map/reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace doc {

namespace {

using map_reader::LineKind;

constexpr std::size_t PIECE = map_reader::LINE_BUFFER - 1; // characters one read takes

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string rstrip(std::string text) {
    while (!text.empty() && is_space(text.back())) {
        text.pop_back();
    }
    return text;
}

struct Line {
    long number;     // physical line, 1-based
    std::string raw; // the piece's bytes without its newline
    bool continues;  // a later piece of its physical line
};

// The pieces the loader reads, in order.
std::vector<Line> pieces(const std::string& text) {
    std::vector<Line> out;
    long number = 1;
    bool continues = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t line_end = newline == std::string::npos ? text.size() : newline + 1;
        const std::size_t end = std::min(line_end, at + PIECE);
        std::string raw = text.substr(at, end - at);
        const bool ends = end == line_end;
        if (!raw.empty() && raw.back() == '\n') {
            raw.pop_back();
        }
        // The line end of a piece that filled a read: written back, the
        // piece keeps its own line, so it is no line of the document.
        if (!(continues && raw.empty() && ends && newline != std::string::npos)) {
            out.push_back({number, raw, continues});
        }
        continues = !ends;
        if (ends && newline != std::string::npos) {
            ++number;
        }
        at = end;
    }
    return out;
}

// The piece as the reader sees it: from its first non-whitespace character
// up to the first NUL.
std::string reader_text(const std::string& raw) {
    const std::string upto_nul(raw.c_str());
    std::size_t i = 0;
    while (i < upto_nul.size() && is_space(upto_nul[i])) {
        ++i;
    }
    return upto_nul.substr(i);
}

// What follows a record's five values on its piece.
std::string after_values(const std::string& raw, bool sector) {
    const std::string upto_nul(raw.c_str());
    std::size_t lead = 0;
    while (lead < upto_nul.size() && is_space(upto_nul[lead])) {
        ++lead;
    }
    int consumed = -1;
    int i1;
    std::size_t z1, z2;
    float f1, f2, f3, f4;
    if (sector) {
        std::sscanf(upto_nul.c_str() + lead, "%d %zu %zu %f %f%n", &i1, &z1, &z2, &f1, &f2,
                    &consumed);
    } else {
        std::sscanf(upto_nul.c_str() + lead, "%f %f %f %f %d%n", &f1, &f2, &f3, &f4, &i1,
                    &consumed);
    }
    if (consumed < 0) {
        return "";
    }
    // Two spaces between the values and what follows them: no number of the
    // record runs into it, and the gap is the same on every line.
    const std::string after = rstrip(raw.substr(lead + static_cast<std::size_t>(consumed)));
    std::size_t text = 0;
    while (text < after.size() && is_space(after[text])) {
        ++text;
    }
    return text == after.size() ? "" : "  " + after.substr(text);
}

// Splits the text before a section's first record: the section's heading up
// to its last blank line, the record's own comments after it.
void split_heading(const std::string& pending, std::string& heading, std::string& own) {
    std::size_t cut = 0;
    std::size_t at = 0;
    while (at < pending.size()) {
        const std::size_t end = pending.find('\n', at);
        if (end == at) {
            cut = end + 1;
        }
        at = end + 1;
    }
    heading = pending.substr(0, cut);
    own = pending.substr(cut);
}

std::string range_text(std::size_t first, std::size_t count) {
    return count == 1 ? std::to_string(first)
                      : std::to_string(first) + ".." + std::to_string(first + count - 1);
}

struct RawWall {
    Notes notes;
    long line = 0;
};

} // namespace

bool Document::operator==(const Document& o) const {
    auto same_notes = [](const Notes& a, const Notes& b) {
        return a.before == b.before && a.after == b.after;
    };
    if (sectors.size() != o.sectors.size() || loose_walls.size() != o.loose_walls.size() ||
        header != o.header || sector_section != o.sector_section ||
        wall_section != o.wall_section || sector_heading != o.sector_heading ||
        wall_heading != o.wall_heading || before_walls != o.before_walls || tail != o.tail) {
        return false;
    }
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        const DocSector& a = sectors[s];
        const DocSector& b = o.sectors[s];
        if (a.points != b.points || a.open_ends != b.open_ends ||
            a.walls.size() != b.walls.size() || a.floor != b.floor || a.ceiling != b.ceiling ||
            a.id != b.id || !same_notes(a.notes, b.notes)) {
            return false;
        }
        for (std::size_t k = 0; k < a.walls.size(); ++k) {
            const DocWall& x = a.walls[k];
            const DocWall& y = b.walls[k];
            if (x.portal != y.portal || x.sealed != y.sealed || !same_notes(x.notes, y.notes)) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < loose_walls.size(); ++i) {
        const LooseWall& a = loose_walls[i];
        const LooseWall& b = o.loose_walls[i];
        if (a.start != b.start || a.end != b.end || a.portal != b.portal ||
            !same_notes(a.notes, b.notes)) {
            return false;
        }
    }
    return true;
}

bool open_document(const std::string& text, const std::string& path, Document& out,
                   std::string& reason) {
    static char empty[1];
    FILE* file = fmemopen(text.empty() ? empty : const_cast<char*>(text.data()), text.size(), "r");
    if (file == nullptr) {
        reason = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    MapCheck check;
    const bool read = check_map_stream(file, path.c_str(), check, reason);
    std::fclose(file);
    if (!read) {
        return false;
    }
    for (const Diagnostic& d : check.diagnostics) {
        if (d.severity == Severity::Error) {
            reason = format_diagnostic(path.c_str(), d);
            return false;
        }
    }
    const MapState& map = check.map;

    Document doc;
    std::vector<OpenNote> report;
    std::vector<Notes> sector_notes;
    std::vector<RawWall> wall_records;
    std::string pending;
    map_reader::Section section = map_reader::NO_SECTION;
    bool seen_section[2] = {false, false};
    bool first_record[2] = {true, true};
    bool told_pieces = false;
    if (text.find('\r') != std::string::npos) {
        report.push_back({1, "carriage returns at line ends are left out: the file is saved with "
                             "plain newlines"});
    }

    for (const Line& line : pieces(text)) {
        if (line.continues && !told_pieces) {
            told_pieces = true;
            report.push_back({line.number, "line " + std::to_string(line.number) +
                                               " is longer than 1023 characters and the viewer "
                                               "reads it in pieces: each piece is saved on a "
                                               "line of its own"});
        }
        const std::string t = reader_text(line.raw);
        const LineKind kind = map_reader::classify(t.c_str());
        if (kind == LineKind::Section) {
            map_reader::Section selected = section;
            if (map_reader::select_section(t.c_str(), selected)) {
                const int which = selected == map_reader::SECTOR_SECTION ? 0 : 1;
                section = selected;
                if (!seen_section[which]) {
                    seen_section[which] = true;
                    (which == 0 ? doc.sector_section : doc.wall_section) = rstrip(line.raw);
                    if (which == 0) {
                        // Before the sector section: the header, at the top.
                        doc.header += pending;
                    } else {
                        doc.before_walls += pending;
                    }
                    pending.clear();
                } else {
                    report.push_back({line.number, "the section line is repeated: its records "
                                                   "are saved in the one section of their kind, "
                                                   "and the repeated line is left out"});
                }
                continue;
            }
        }
        if (kind != LineKind::Record || section == map_reader::NO_SECTION) {
            // Blank, comment, a section line naming neither section, or a
            // record before any section, which the viewer skips: kept as
            // written where it stands.
            if (section == map_reader::NO_SECTION && !seen_section[0] && !seen_section[1]) {
                doc.header += rstrip(line.raw) + "\n";
            } else {
                pending += rstrip(line.raw) + "\n";
            }
            continue;
        }
        const int which = section == map_reader::SECTOR_SECTION ? 0 : 1;
        Notes notes;
        if (first_record[which]) {
            first_record[which] = false;
            split_heading(pending, which == 0 ? doc.sector_heading : doc.wall_heading,
                          notes.before);
        } else {
            notes.before = pending;
        }
        pending.clear();
        notes.after = after_values(line.raw, which == 0);
        if (which == 0) {
            sector_notes.push_back(std::move(notes));
        } else {
            wall_records.push_back({std::move(notes), line.number});
        }
    }
    doc.tail = pending;

    // The sectors, from the tables.
    std::vector<std::vector<std::size_t>> users(map.walls.count);
    for (std::size_t slot = 1; slot < map.sectors.count; ++slot) {
        const Sector& s = map.sectors.items[slot];
        DocSector sector;
        sector.id = s.id;
        sector.floor = s.floor_height;
        sector.ceiling = s.ceiling_height;
        if (slot - 1 < sector_notes.size()) {
            sector.notes = sector_notes[slot - 1];
        }
        const long line = check.sector_line[slot];
        bool open = false;
        for (std::size_t k = 0; k < s.wall_count; ++k) {
            const std::size_t i = s.first_wall + k;
            const Wall& w = map.walls.items[i]; // zero past the records, as the loader has it
            sector.points.push_back(w.start);
            DocWall wall;
            wall.portal = w.portal;
            if (i < map.walls.count) {
                if (users[i].empty() && i < wall_records.size()) {
                    wall.notes = wall_records[i].notes;
                }
                users[i].push_back(slot);
            }
            sector.walls.push_back(std::move(wall));
            const Wall& next = map.walls.items[k + 1 < s.wall_count ? i + 1 : s.first_wall];
            open = open || w.end != next.start;
        }
        if (open) {
            for (std::size_t k = 0; k < s.wall_count; ++k) {
                sector.open_ends.push_back(map.walls.items[s.first_wall + k].end);
            }
            report.push_back({line, "sector " + std::to_string(slot) +
                                        "'s outline does not close: its walls are kept as the "
                                        "file gives them until the sector is edited"});
        }
        if (s.wall_count > 0 && s.first_wall + s.wall_count > map.walls.count) {
            report.push_back({line, "sector " + std::to_string(slot) + " uses walls " +
                                        range_text(s.first_wall, s.wall_count) +
                                        ", past the wall records: they read as zero and are "
                                        "saved as zero walls"});
        }
        doc.sectors.push_back(std::move(sector));
    }

    // Walls in several ranges: each sector gets its own copy.
    for (std::size_t i = 0; i < map.walls.count; ++i) {
        if (users[i].size() > 1 && (i == 0 || users[i - 1] != users[i])) {
            std::size_t n = 1;
            while (i + n < map.walls.count && users[i + n] == users[i]) {
                ++n;
            }
            std::string who;
            for (std::size_t u = 0; u < users[i].size(); ++u) {
                who += (u == 0                     ? ""
                        : u + 1 == users[i].size() ? " and "
                                                   : ", ") +
                       std::to_string(users[i][u]);
            }
            report.push_back({wall_records[i].line,
                              "walls " + range_text(i, n) + " are in the ranges of sectors " + who +
                                  ": each sector is saved with its own copy of them, "
                                  "the comments staying with the first"});
        }
    }
    // Walls in no range: kept, after the sectors' walls.
    for (std::size_t i = 0; i < map.walls.count; ++i) {
        if (!users[i].empty()) {
            continue;
        }
        if (i == 0 || !users[i - 1].empty()) {
            std::size_t n = 1;
            while (i + n < map.walls.count && users[i + n].empty()) {
                ++n;
            }
            report.push_back({wall_records[i].line,
                              "walls " + range_text(i, n) +
                                  " are in no sector's range (the viewer ignores them): they are "
                                  "kept as they are and saved after the sectors' walls"});
        }
        const Wall& w = map.walls.items[i];
        doc.loose_walls.push_back({w.start, w.end, w.portal, wall_records[i].notes});
    }

    // A shared edge solid on both sides is a pair the author sealed.
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        DocSector& a = doc.sectors[s];
        if (!a.open_ends.empty()) {
            continue;
        }
        for (std::size_t k = 0; k < a.walls.size(); ++k) {
            if (a.walls[k].portal != 0 || a.walls[k].sealed) {
                continue;
            }
            const glm::vec2 p = a.points[k], q = wall_end(a, k);
            for (std::size_t t = 0; t < doc.sectors.size() && !a.walls[k].sealed; ++t) {
                DocSector& b = doc.sectors[t];
                if (t == s || !b.open_ends.empty()) {
                    continue;
                }
                for (std::size_t j = 0; j < b.walls.size(); ++j) {
                    if (b.points[j] == q && wall_end(b, j) == p && b.walls[j].portal == 0 &&
                        p != q) {
                        a.walls[k].sealed = true;
                        b.walls[j].sealed = true;
                        break;
                    }
                }
            }
        }
    }
    if (wall_total(doc) > MAX_WALLS) {
        report.push_back({1, "with a copy of the shared walls for each sector the map has " +
                                 std::to_string(wall_total(doc)) + " walls, and the table holds " +
                                 std::to_string(MAX_WALLS) +
                                 ": it cannot be saved until sectors are deleted"});
    }
    // The walls are written in slot order, which need not be the file's.
    settle_notes(doc);
    doc.open_report = std::move(report);
    out = std::move(doc);
    return true;
}

bool read_map_file(const std::string& path, std::string& bytes, std::string& reason) {
    ReadFailure failure;
    if (!readMapFile(path, bytes, failure)) {
        reason = failure.message(path);
        return false;
    }
    return true;
}

bool open_document_file(const std::string& path, Document& out, std::string& reason) {
    std::string bytes;
    return read_map_file(path, bytes, reason) && open_document(bytes, path, out, reason);
}

namespace {

// One read of the loader takes this much of a line, its newline included:
// a record line must fit, or the rest would be read as a line of its own.
void put_record(std::string& out, std::size_t start, const std::string& after) {
    const std::size_t values = out.size() - start;
    if (values + after.size() + 1 <= PIECE) {
        out += after;
    } else {
        std::size_t text = 0;
        while (text < after.size() && is_space(after[text])) {
            ++text;
        }
        out += ' ';
        out.append(after, text, std::string::npos);
        if (out.size() - start + 1 > PIECE) {
            out.resize(start + PIECE - 1);
            while (out.size() > start && is_space(out.back())) {
                out.pop_back();
            }
        }
    }
    out += '\n';
}

void put_float(std::string& out, float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

template <typename Integer> void put_integer(std::string& out, Integer value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

long lines_in(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// The writer, and the compile's count of lines, walk the document in the
// same order so that the lines agree: `out` null counts only.
void walk(const Document& doc, std::string* out, Compiled* compiled) {
    long line = 1;
    auto put = [&](const std::string& text) {
        if (out != nullptr) {
            *out += text;
        } else {
            line += lines_in(text);
        }
    };
    put(doc.header);
    put(doc.sector_section);
    put("\n");
    put(doc.sector_heading);
    std::size_t first = 0;
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        const DocSector& sector = doc.sectors[s];
        put(sector.notes.before);
        const std::size_t n = sector.points.size();
        if (out != nullptr) {
            const std::size_t start = out->size();
            put_integer(*out, sector.id);
            *out += ' ';
            put_integer(*out, n == 0 ? 0 : first);
            *out += ' ';
            put_integer(*out, n);
            *out += ' ';
            put_float(*out, sector.floor);
            *out += ' ';
            put_float(*out, sector.ceiling);
            put_record(*out, start, sector.notes.after);
        } else {
            if (s + 1 < SECTOR_CAPACITY) {
                compiled->sector_line[s + 1] = line;
            }
            ++line;
        }
        first += n;
    }
    put(doc.before_walls);
    put(doc.wall_section);
    put("\n");
    put(doc.wall_heading);
    std::size_t slot = 0;
    auto wall = [&](glm::vec2 a, glm::vec2 b, int32_t portal, const Notes& notes,
                    Compiled::Owner owner) {
        put(notes.before);
        if (out != nullptr) {
            const std::size_t start = out->size();
            for (float v : {a.x, a.y, b.x, b.y}) {
                put_float(*out, v);
                *out += ' ';
            }
            put_integer(*out, portal);
            put_record(*out, start, notes.after);
        } else {
            if (slot < WALL_CAPACITY) {
                compiled->wall_line[slot] = line;
                compiled->wall_owner[slot] = owner;
            }
            ++line;
        }
        ++slot;
    };
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        const DocSector& sector = doc.sectors[s];
        for (std::size_t k = 0; k < sector.points.size(); ++k) {
            wall(sector.points[k], wall_end(sector, k), sector.walls[k].portal,
                 sector.walls[k].notes, {s, k});
        }
    }
    for (std::size_t i = 0; i < doc.loose_walls.size(); ++i) {
        const LooseWall& w = doc.loose_walls[i];
        wall(w.start, w.end, w.portal, w.notes, {Compiled::NO_SECTOR, i});
    }
    put(doc.tail);
}

} // namespace

std::string write_document(const Document& doc) {
    std::string text;
    text.reserve(64 * (wall_total(doc) + doc.sectors.size()) + doc.header.size() + 256);
    walk(doc, &text, nullptr);
    return text;
}

bool save_document(const Document& doc, const std::string& path, std::string& reason,
                   std::string& warning) {
    Compiled compiled;
    warning.clear();
    if (!compile_document(doc, compiled, reason)) {
        reason = "cannot save " + path + ": " + reason;
        return false;
    }
    return writeFileAtomically(path, write_document(doc), Link::WriteThrough, reason, warning);
}

std::size_t wall_total(const Document& doc) {
    std::size_t n = doc.loose_walls.size();
    for (const DocSector& s : doc.sectors) {
        n += s.points.size();
    }
    return n;
}

bool compile_document(const Document& doc, Compiled& out, std::string& reason) {
    if (doc.sectors.size() > MAX_SECTORS) {
        reason = "too many sectors: the map has " + std::to_string(doc.sectors.size()) +
                 ", and the table holds " + std::to_string(MAX_SECTORS);
        return false;
    }
    if (wall_total(doc) > MAX_WALLS) {
        reason = "too many walls: the map has " + std::to_string(wall_total(doc)) +
                 ", and the table holds " + std::to_string(MAX_WALLS);
        return false;
    }
    out = Compiled{};
    walk(doc, nullptr, &out);
    MapState& map = out.map;
    map.sectors.count = 1 + doc.sectors.size();
    std::size_t slot = 0;
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        const DocSector& sector = doc.sectors[s];
        const std::size_t n = sector.points.size();
        map.sectors.items[s + 1] = {sector.id, sector.floor, sector.ceiling, n == 0 ? 0 : slot, n};
        for (std::size_t k = 0; k < n; ++k) {
            map.walls.items[slot++] = {sector.points[k], wall_end(sector, k),
                                       sector.walls[k].portal};
        }
    }
    for (const LooseWall& w : doc.loose_walls) {
        map.walls.items[slot++] = {w.start, w.end, w.portal};
    }
    map.walls.count = slot;
    return true;
}

glm::vec2 wall_end(const DocSector& sector, std::size_t k) {
    if (!sector.open_ends.empty()) {
        return sector.open_ends[k];
    }
    return sector.points[k + 1 < sector.points.size() ? k + 1 : 0];
}

long portal_sector(const Document& doc, int32_t portal) {
    if (portal <= 0 || static_cast<std::size_t>(portal) > doc.sectors.size()) {
        return -1;
    }
    return portal - 1;
}

} // namespace doc

namespace doc {

void settle_notes(Document& doc) {
    auto settle = [](std::string& heading, Notes* first) {
        if (first == nullptr) {
            return;
        }
        std::string extra, own;
        split_heading(first->before, extra, own);
        heading += extra;
        first->before = own;
    };
    settle(doc.sector_heading, doc.sectors.empty() ? nullptr : &doc.sectors[0].notes);
    if (doc.sectors.empty()) {
        doc.before_walls = doc.sector_heading + doc.before_walls;
        doc.sector_heading.clear();
    }
    Notes* first_wall = nullptr;
    for (DocSector& s : doc.sectors) {
        if (!s.walls.empty()) {
            first_wall = &s.walls[0].notes;
            break;
        }
    }
    if (first_wall == nullptr && !doc.loose_walls.empty()) {
        first_wall = &doc.loose_walls[0].notes;
    }
    settle(doc.wall_heading, first_wall);
    if (first_wall == nullptr) {
        doc.tail = doc.wall_heading + doc.tail;
        doc.wall_heading.clear();
    }
}

} // namespace doc
