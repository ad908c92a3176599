// Opening a map text into a document.
//
// Opening reads the file twice: through the checker, which reads exactly as
// the loader does (its errors are the loader's refusals, its tables the
// loader's tables), and line by line here, for what the tables do not hold:
// comments, blank lines and the text after a record's values. The lines are
// cut where the loader's reads cut them (1023 characters), so a long line's
// pieces are classified here as the loader classifies them.
#include "document/document.h"

#include "text_layout.h"

#include "files/input_file.h"
#include "map/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace doc {

using namespace layout;

namespace {

using map_reader::LineKind;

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
    // Found once a line: searched again from each piece, a long line costs
    // its length once a piece.
    std::size_t newline = text.find('\n');
    while (at < text.size()) {
        if (newline != std::string::npos && newline < at) {
            newline = text.find('\n', at);
        }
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
    Sector sector_values;
    Wall wall_values;
    const char* text = upto_nul.c_str() + lead;
    const std::size_t end = (sector ? map_reader::parse_sector(text, sector_values)
                                    : map_reader::parse_wall(text, wall_values))
                                .end;
    if (end == 0) {
        return "";
    }
    // Two spaces between the values and what follows them: no number of the
    // record runs into it, and the gap is the same on every line.
    const std::string after = rstrip(raw.substr(lead + end));
    std::size_t gap = 0;
    while (gap < after.size() && is_space(after[gap])) {
        ++gap;
    }
    return gap == after.size() ? "" : "  " + after.substr(gap);
}

// A section line's text but for its section's name, trimmed.
std::string without_name(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(name);
    std::string rest =
        at == std::string::npos ? line : line.substr(0, at) + line.substr(at + name.size());
    std::size_t lead = 0;
    while (lead < rest.size() && is_space(rest[lead])) {
        ++lead;
    }
    return rstrip(rest.substr(lead));
}

std::string range_text(std::size_t first, std::size_t count) {
    return count == 1 ? std::to_string(first)
                      : std::to_string(first) + ".." + std::to_string(first + count - 1);
}

struct RawWall {
    Notes notes;
    long line = 0;
};

// What the records' lines hold besides the tables' values, by their order
// in the file.
struct RecordsText {
    std::vector<Notes> sector_notes;
    std::vector<long long> sector_ids; // read wide: the loader keeps an id's low 32 bits
    std::vector<RawWall> wall_records;
};

// The text's layout around the records: the header, the section lines,
// the comments and blank lines before each record and the text after its
// values (by the records' order in the file), and what of it is not kept.
void read_layout(const std::string& text, Document& doc, std::vector<OpenNote>& report,
                 RecordsText& records) {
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
                    // The line is layout; what else the author wrote on it stays.
                    const std::string rest =
                        without_name(rstrip(line.raw), which == 0 ? "[SECTOR]" : "[WALL]");
                    if (!rest.empty()) {
                        pending += (rest[0] == '#' ? "" : "# ") + rest + "\n";
                    }
                    report.push_back(
                        {line.number,
                         std::string("the section line is repeated: its records are saved in "
                                     "the one section of their kind, and the repeated line is "
                                     "left out") +
                             (rest.empty() ? "" : ", the rest of it kept as a comment line")});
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
            long long id = 0;
            records.sector_ids.push_back(std::sscanf(t.c_str(), "%lld", &id) == 1 ? id : 0);
            records.sector_notes.push_back(std::move(notes));
        } else {
            records.wall_records.push_back({std::move(notes), line.number});
        }
    }
    doc.tail = pending;
}

// The sectors, from the tables, with their records' text; by wall slot, the
// sectors whose ranges hold each wall.
std::vector<std::vector<std::size_t>> sectors_from_tables(const MapCheck& check,
                                                          const RecordsText& records, Document& doc,
                                                          std::vector<OpenNote>& report) {
    const MapState& map = check.map;
    const std::vector<Notes>& sector_notes = records.sector_notes;
    const std::vector<long long>& sector_ids = records.sector_ids;
    const std::vector<RawWall>& wall_records = records.wall_records;
    std::vector<std::vector<std::size_t>> users(map.walls.count);
    for (std::size_t slot = 1; slot < map.sectors.count; ++slot) {
        const Sector& s = map.sectors.items[slot];
        DocSector sector;
        set_record_values(sector, s);
        if (slot - 1 < sector_ids.size() && static_cast<int32_t>(sector_ids[slot - 1]) == s.id) {
            sector.id = sector_ids[slot - 1];
        }
        if (slot - 1 < sector_notes.size()) {
            sector.notes = sector_notes[slot - 1];
        }
        const long line = check.sector_line[slot];
        sector.source = Source{slot, line};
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
                wall.source = Source{i, check.wall_line[i]};
            }
            const Wall& next = map.walls.items[k + 1 < s.wall_count ? i + 1 : s.first_wall];
            open = open || w.end != next.start;
            if (!same_bits(w.end, next.start)) {
                wall.end_as_written = w.end;
            }
            sector.walls.push_back(std::move(wall));
        }
        if (open) {
            for (DocWall& wall : sector.walls) {
                wall.end_as_written.reset();
            }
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
    return users;
}

// Walls in several ranges: each sector gets its own copy, which is said.
void tell_shared_walls(const std::vector<std::vector<std::size_t>>& users,
                       const std::vector<RawWall>& wall_records, std::vector<OpenNote>& report) {
    for (std::size_t i = 0; i < users.size(); ++i) {
        if (users[i].size() > 1 && (i == 0 || users[i - 1] != users[i])) {
            std::size_t n = 1;
            while (i + n < users.size() && users[i + n] == users[i]) {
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
}

// Walls in no range: kept, after the sectors' walls.
void keep_loose_walls(const MapCheck& check, const std::vector<std::vector<std::size_t>>& users,
                      const std::vector<RawWall>& wall_records, Document& doc,
                      std::vector<OpenNote>& report) {
    const MapState& map = check.map;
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
        doc.loose_walls.push_back(
            {w.start, w.end, w.portal, wall_records[i].notes, Source{i, check.wall_line[i]}});
    }
}

// A shared edge solid on both sides is a pair the author sealed.
void mark_sealed_pairs(Document& doc) {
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
}

} // namespace

bool open_document(const std::string& text, const std::string& path, Document& out,
                   std::string& reason) {
    MapCheck check;
    if (!check_map_text(text, path.c_str(), check, reason)) {
        return false;
    }
    for (const Diagnostic& d : check.diagnostics) {
        if (d.severity == Severity::Error) {
            reason = format_diagnostic(path.c_str(), d);
            return false;
        }
    }
    Document doc;
    std::vector<OpenNote> report;
    RecordsText records;
    read_layout(text, doc, report, records);
    const std::vector<std::vector<std::size_t>> users =
        sectors_from_tables(check, records, doc, report);
    tell_shared_walls(users, records.wall_records, report);
    keep_loose_walls(check, users, records.wall_records, doc, report);
    mark_sealed_pairs(doc);
    if (wall_total(doc) > MAX_WALLS) {
        report.push_back({1, "with a copy of the shared walls for each sector the map has " +
                                 std::to_string(wall_total(doc)) + " walls, and the table holds " +
                                 std::to_string(MAX_WALLS) +
                                 ": it cannot be saved until sectors are deleted"});
    }
    tell_moved_text(doc, report);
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

} // namespace doc
