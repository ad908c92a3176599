// The canonical writer, the save, and the compile to the loader's tables.
#include "document/document.h"

#include "text_layout.h"

#include "files/output_file.h"
#include "map/reader.h"

#include <algorithm>
#include <cstring>

namespace doc {

using namespace layout;

namespace {

// `first`: the slot of the sector's first wall, as the walls are written.
std::string sector_values(const DocSector& sector, std::size_t first) {
    const std::string text = map_reader::sector_record_text(sector_record(sector, first));
    // An id that the loader's 32 bits do not hold, as the file had it.
    if (sector.id == static_cast<int32_t>(sector.id)) {
        return text;
    }
    return std::to_string(sector.id) + text.substr(text.find(' '));
}

std::string wall_values(glm::vec2 a, glm::vec2 b, int32_t portal) {
    return map_reader::wall_record_text({a, b, portal});
}

// The text of a record's `after`, without the gap before it.
std::string after_text(const std::string& after) {
    std::size_t text = 0;
    while (text < after.size() && is_space(after[text])) {
        ++text;
    }
    return after.substr(text);
}

// One read of the loader takes PIECE characters of a line, its newline
// included: a record line must fit, or the rest would be read as a line of
// its own. What follows the values on the line, the gap narrowed as far as
// that needs; false when the text does not fit even without one.
bool fitted_after(std::size_t values, const std::string& after, std::string& fitted) {
    const std::string text = after_text(after);
    const char* const gaps[] = {"  ", " ", ""};
    for (const char* gap : gaps) {
        // With no gap only a comment is sure to stay apart from the last number.
        const bool apart = *gap != '\0' || text.empty() || text[0] == '#';
        if (apart && values + std::strlen(gap) + text.size() + 1 <= PIECE) {
            fitted = text.empty() ? "" : gap + text;
            return true;
        }
    }
    return false;
}

// A record's text that its line cannot take, as comment lines that each fit.
std::string comment_lines(const std::string& after) {
    std::string text = after_text(after);
    if (text.empty() || text[0] != '#') {
        text = "# " + text;
    }
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t n = std::min(text.size() - at, PIECE - 1 - (at == 0 ? 0 : 2));
        out += (at == 0 ? "" : "# ") + text.substr(at, n) + "\n";
        at += n;
    }
    return out;
}

// The writer, and the compile's count of lines, walk the document in the
// same order so that the lines agree: `out` null counts only.
void walk(const Document& doc, std::string* out, Compiled* compiled) {
    long line = 1;
    auto put = [&](const std::string& text) {
        if (out != nullptr) {
            *out += text;
        }
        line += static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    };
    // A record's comments and its line; the number of its line.
    auto record = [&](const Notes& notes, std::string values) {
        std::string fitted;
        const bool fits = fitted_after(values.size(), notes.after, fitted);
        put(notes.before);
        if (!fits) {
            put(comment_lines(notes.after));
        }
        const long at = line;
        put(values + fitted + "\n");
        return at;
    };
    put(doc.header);
    put(doc.sector_section);
    put("\n");
    put(doc.sector_heading);
    std::size_t first = 0;
    for (std::size_t s = 0; s < doc.sectors.size(); ++s) {
        const DocSector& sector = doc.sectors[s];
        const long at = record(sector.notes, sector_values(sector, first));
        if (compiled != nullptr && s + 1 < SECTOR_CAPACITY) {
            compiled->sector_line[s + 1] = at;
        }
        first += sector.points.size();
    }
    put(doc.before_walls);
    put(doc.wall_section);
    put("\n");
    put(doc.wall_heading);
    std::size_t slot = 0;
    auto wall = [&](glm::vec2 a, glm::vec2 b, int32_t portal, const Notes& notes,
                    Compiled::Owner owner) {
        const long at = record(notes, wall_values(a, b, portal));
        if (compiled != nullptr && slot < WALL_CAPACITY) {
            compiled->wall_line[slot] = at;
            compiled->wall_owner[slot] = owner;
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

// The text after a record's values that its line cannot take goes before it.
bool fit_on_line(std::size_t values, Notes& notes) {
    std::string fitted;
    if (fitted_after(values, notes.after, fitted)) {
        return true;
    }
    notes.before += comment_lines(notes.after);
    notes.after.clear();
    return false;
}

} // namespace

namespace layout {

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

// Fits the records of an opened file, saying which text moves.
void tell_moved_text(Document& doc, std::vector<OpenNote>& report) {
    // Only a record with text after its values can run past its line.
    auto fit = [&](Notes& notes, const std::optional<Source>& source, const char* what,
                   auto values) {
        if (!notes.after.empty() && !fit_on_line(values().size(), notes)) {
            report.push_back({source ? source->line : 1,
                              std::string("the text after the ") + what +
                                  "'s values does not fit its line with the numbers in their "
                                  "shortest form: it is saved on a comment line before it"});
        }
    };
    std::size_t first = 0;
    for (DocSector& s : doc.sectors) {
        fit(s.notes, s.source, "sector record", [&] { return sector_values(s, first); });
        first += s.points.size();
    }
    for (DocSector& s : doc.sectors) {
        for (std::size_t k = 0; k < s.walls.size() && k < s.points.size(); ++k) {
            DocWall& w = s.walls[k];
            fit(w.notes, w.source, "wall record",
                [&] { return wall_values(s.points[k], wall_end(s, k), w.portal); });
        }
    }
    for (LooseWall& w : doc.loose_walls) {
        fit(w.notes, w.source, "wall record",
            [&] { return wall_values(w.start, w.end, w.portal); });
    }
}

} // namespace layout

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
        map.sectors.items[s + 1] = sector_record(sector, slot);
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

void settle_notes(Document& doc) {
    std::vector<OpenNote> unused;
    tell_moved_text(doc, unused);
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
