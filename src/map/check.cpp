// The checker's entry points, and its reading of the file (checker.h).
#include "map/check.h"

#include "checker.h"

#include "files/input_file.h"
#include "map/float_text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace map_check {

// Runs each piece of the file through read_piece and counts the pieces of a line in pieces_ and
// length_ as it goes. False comes back only when the stream fails, with the cause in reason; by
// then check_ already holds whatever was read before the failure.
bool Checker::read(FILE* file, const char* path, std::string& reason) {
    // Sector records fill slots from 1, so a count of 1 means no sector at all. Slot 0 stays out
    // of use because a wall's portal of 0 or less stands for no neighbour. Walls have no such gap
    // and start at 0.
    map_.sectors.count = 1;
    map_.walls.count = 0;
    LineReader reader(file);
    Piece piece;
    while (reader.next(piece)) {
        if (!piece.continues) {
            pieces_ = 0;
            length_ = 0;
            // The line starts here but does not end in this piece, so it may be too long. Whether
            // it is can't be known before its last piece, so an empty diagnostic holds the place
            // and end_line fills it in through the index kept in long_line_.
            if (!piece.ends_line) {
                // Kept ahead of what the line's pieces give, which it explains.
                long_line_ = report(Severity::Warning, piece.line, "");
                check_.diagnostics[long_line_].line_length = true;
            }
        }
        ++pieces_;
        length_ += piece.length;
        read_piece(piece);
        if (piece.ends_line) {
            end_line();
        }
    }
    // The loop ends alike at the end of the file and on a read error, so the two are told apart
    // here, before any closing work is done.
    if (reader.failed()) {
        reason = std::string("cannot read ") + path + ": " + std::strerror(reader.error());
        return false;
    }
    // A last line without a newline may leave its diagnostic pending, as no piece with ends_line
    // came to settle it.
    end_line();

    // Fills in the diagnostic that read_record left empty at the first record that found the table
    // full. The number of records left out is not known until the whole file has been read.
    auto too_many = [&](std::size_t diagnostic, std::size_t left_out, const char* what,
                        std::size_t capacity) {
        if (diagnostic == NONE) {
            return;
        }
        std::string text = std::string("too many ") + what + ": the table holds " +
                           number(capacity) + "; this record ";
        // left_out counts the reported record too: 1 gives "does not fit", 4 gives "and the 3
        // after it do not fit".
        text += left_out == 1 ? "does not fit"
                              : "and the " + number(left_out - 1) + " after it do not fit";
        check_.diagnostics[diagnostic].text = text;
    };
    // One less than the capacity, because slot 0 takes no record.
    too_many(sectors_full_, sectors_left_out_, "sectors", SECTOR_CAPACITY - 1);
    too_many(walls_full_, walls_left_out_, "walls", WALL_CAPACITY);
    auto& all = check_.diagnostics;
    // This has to come last. long_line_, sectors_full_ and walls_full_ are positions in this
    // vector, and removing an entry earlier would make them point at the wrong diagnostic.
    all.erase(
        std::remove_if(all.begin(), all.end(), [](const Diagnostic& d) { return d.text.empty(); }),
        all.end());
    return true;
}

// Settles the pending diagnostic of a line that began with an unfinished piece, and does nothing
// for other lines. A line of 2500 characters comes in pieces of 1023, 1023 and 454, so the text
// says 2500 characters in 3 pieces.
void Checker::end_line() {
    if (long_line_ == NONE) {
        return;
    }
    if (pieces_ > 1) {
        check_.diagnostics[long_line_].text =
            "line of " + number(length_) + " characters (its line end included) is read in " +
            number(pieces_) + " pieces of at most 1023, each handled as a line of its own";
    }
    // Otherwise 1023 characters ended the file without a newline: one piece
    // after all, and the diagnostic, left empty, is dropped.
    long_line_ = NONE;
}

// Each piece is classified by itself, so the tail of a long line can count as a record, a comment
// or a section line of its own.
void Checker::read_piece(const Piece& piece) {
    switch (classify(piece.text)) {
    case LineKind::Blank:
    case LineKind::Comment:
        return;
    case LineKind::Section:
        if (!select_section(piece.text, section_)) {
            // Worded from section_ as it stands after the failed call, since that is what decides
            // how the following records are read.
            const char* after = section_ == SECTOR_SECTION ? "are still read as sectors"
                                : section_ == WALL_SECTION ? "are still read as walls"
                                                           : "are still skipped";
            warn(piece.line,
                 std::string("section line names neither [SECTOR] nor [WALL]: the records after "
                             "it ") +
                     after);
        }
        return;
    case LineKind::Record:
        if (section_ == NO_SECTION) {
            warn(piece.line, "record line before any section: the viewer skips it");
            return;
        }
        read_record(piece.line, piece.text);
        return;
    }
}

void Checker::read_record(long line, const char* text) {
    const bool sectors = section_ == SECTOR_SECTION;
    const Record record = sectors ? read_sector(map_, text) : read_wall(map_, text);
    // A record that finds no room is dealt with before record.slot is used as an index below.
    if (record.result == RecordResult::TableFull) {
        std::size_t& left_out = sectors ? sectors_left_out_ : walls_left_out_;
        // Only the first record left out gets a diagnostic, empty until read() knows the total;
        // later ones just raise the count.
        if (left_out++ == 0) {
            (sectors ? sectors_full_ : walls_full_) = report(Severity::Error, line, "");
        }
        return;
    }
    (sectors ? check_.sector_line : check_.wall_line)[record.slot] = line;
    const std::string field = std::string(sectors ? "sector record: " : "wall record: ") +
                              (sectors ? SECTOR_FIELDS : WALL_FIELDS)[record.field];
    // The line number was stored above for a failed record as well, so later checks can still
    // point at it. The read flag is set for Read alone, and sector() and walls_read() go by that
    // flag.
    switch (record.result) {
    case RecordResult::Read:
        (sectors ? sector_read_ : wall_read_)[record.slot] = true;
        if (sectors) {
            sector_values(record.slot, line, text);
        } else {
            wall_values(record.slot, line);
        }
        return;
    case RecordResult::Unconverted:
        report(Severity::Error, line, field + " is missing or not a number");
        return;
    case RecordResult::NotFinite:
        report(Severity::Error, line, field + " is not a finite number");
        return;
    case RecordResult::TooLarge:
        report(Severity::Error, line, field + " does not fit a 32-bit integer");
        return;
    case RecordResult::TableFull:
        return;
    }
}

namespace {

// Floats past 2^24 lie 2 or more apart: a map's points there are coarse.
constexpr float EXACT_LIMIT = 16777216.0f;

std::string coarse(const std::string& what, float value) {
    return what + " " + floatText(value) +
           " is past 16777216 (2^24), where floats lie 2 or more apart: positions there are "
           "not exact";
}

} // namespace

// Runs only for a record that was read in full, so the heights in the slot are finite.
void Checker::sector_values(std::size_t slot, long line, const char* text) {
    const Sector& s = map_.sectors.items[slot];
    // "%d" keeps only the low bits of a longer id; the viewer uses no id,
    // and the editor and fmt keep it as written.
    long long id = 0;
    // The id is read a second time in a wider type and compared with the stored one. An id of
    // 4294967297, which is 2^32 + 1, keeps the low bits 1 in the table, so the two differ and the
    // warning shows both.
    if (std::sscanf(text, "%lld", &id) == 1 && id != s.id) {
        warn(line, "sector " + number(slot) + "'s id " + std::string(text, std::strcspn(text, " \t")) +
                       " does not fit a 32-bit integer: the viewer reads it as " +
                       std::to_string(s.id) + ", and uses no id");
    }
    for (const auto& [name, value] : {std::pair{"floor", s.floor_height},
                                      std::pair{"ceiling", s.ceiling_height}}) {
        // The limit itself passes; 16777218, the next float after it, is the first to be told. The
        // break keeps it to one warning a sector, even when both heights are past the limit.
        if (std::fabs(value) > EXACT_LIMIT) {
            warn(line, coarse("sector " + number(slot) + "'s " + name, value));
            break;
        }
    }
}

void Checker::wall_values(std::size_t slot, long line) {
    const Wall& w = map_.walls.items[slot];
    // The order must match the first four names in WALL_FIELDS, because i picks both the value and
    // its name.
    const float values[4] = {w.start.x, w.start.y, w.end.x, w.end.y};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(values[i]) > EXACT_LIMIT) {
            warn(line, coarse("wall " + number(slot) + "'s " + WALL_FIELDS[i], values[i]));
            break;
        }
    }
    // As the mesh computes it: its square root is the wall's texture length.
    const float dx = w.end.x - w.start.x;
    const float dy = w.end.y - w.start.y;
    // Finite coordinates can still fail here: a dx of 1e19 squares to 1e38 and fits, while 2e19
    // gives 4e38, above the largest float of about 3.4e38. A difference that overflows by itself
    // ends up infinite here too.
    if (!std::isfinite(dy * dy + dx * dx)) {
        warn(line, "wall " + number(slot) +
                       "'s squared length overflows a float: its texture coordinates are "
                       "infinite");
    }
}

} // namespace map_check

using map_check::Checker;

std::size_t MapCheck::count(Severity severity) const {
    std::size_t n = 0;
    for (const Diagnostic& d : diagnostics) {
        n += d.severity == severity ? 1 : 0;
    }
    return n;
}

// Clears check first, so nothing stays from an earlier map. The analysis needs complete tables and
// is therefore skipped when reading fails. The stream is left open for the caller to close.
bool check_map_stream(FILE* file, const char* path, MapCheck& check, std::string& reason) {
    check = MapCheck{};
    Checker checker(check);
    if (!checker.read(file, path, reason)) {
        return false;
    }
    checker.analyse();
    return true;
}

bool check_map_text(const std::string& text, const char* path, MapCheck& check,
                    std::string& reason) {
    FILE* file = map_reader::open_text(text);
    // No stream means check_map_stream never runs, so check has to be cleared here as well.
    if (file == nullptr) {
        check = MapCheck{};
        reason = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = check_map_stream(file, path, check, reason);
    std::fclose(file);
    return ok;
}

// Loads the whole file into memory and then goes the same way as text that was never on disk, so
// both give the same diagnostics.
bool check_map(const char* path, MapCheck& check, std::string& reason) {
    std::string text;
    ReadFailure failure;
    if (!readMapFile(path, text, failure)) {
        check = MapCheck{};
        reason = failure.message(path);
        return false;
    }
    return check_map_text(text, path, check, reason);
}

// Gives one line without a newline, such as "a.map:12: warning: wall 3 has zero length".
std::string format_diagnostic(const char* path, const Diagnostic& diagnostic) {
    return std::string(path) + ":" + std::to_string(diagnostic.line) +
           (diagnostic.severity == Severity::Error ? ": error: " : ": warning: ") + diagnostic.text;
}

std::string format_summary(const MapCheck& check) {
    const std::size_t errors = check.count(Severity::Error);
    const std::size_t warnings = check.count(Severity::Warning);
    return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
           std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

// The diagnostics appear in the order they are stored, which analyse() has sorted by line. With
// none, the report is just "0 errors, 0 warnings".
std::string format_report(const char* path, const MapCheck& check) {
    std::string report;
    for (const Diagnostic& d : check.diagnostics) {
        report += format_diagnostic(path, d) + "\n";
    }
    return report + format_summary(check) + "\n";
}
