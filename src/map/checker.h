// The checker reads the file through the loader's own reader (map_reader.h),
// so errors are what the loader refuses, and then looks at the tables as the
// viewer's lookup and mesh builder will use them. Unlike the loader it reads
// on after a failure, to find every problem.
//
// Choices of the report:
// - A record that fails still claims its slot, as it does in the loader, so
//   the slot numbers in the messages are those the file gives. The failed
//   slot keeps whatever its conversions stored; no warning is drawn from it.
// - Warnings about a sector's shape skip a sector whose record or one of
//   whose wall records failed, whose walls leave the table, or whose walls lie
//   past the wall records (they read as zero); references that leave the
//   tables are never followed.
// - Two sectors overlap when their outlines (the walls' start points in wall
//   order) share area: touching, or sharing an edge, is no overlap. The area
//   is exact for outlines that do not cross themselves, convex or not
//   (shared_area); one that does is warned about on its own. The warning is
//   placed at the centre of the shared area, inside both when both are
//   convex. Sectors with fewer than 3 walls are left out.
// - A sector whose outline does not close, but would if its walls started
//   one later (or one earlier), is told once, with the later sectors that are
//   off by the same wall: one wall inserted or removed further up shifts them
//   all. The rest of the report reads those sectors' walls where they close,
//   so the shift gives no cascade of unclosed outlines, missing portals back
//   and unused walls.
// - A solid wall nearly coincides with a wall of another sector when that
//   one runs back along it within NEAR_DISTANCE at both ends without meeting
//   it exactly, and no wall anywhere runs exactly back along it: the first
//   such wall in slot order is named, at the wall's start, once each pair
//   (from the lower slot). Only sectors whose outlines close are looked at.
// - The problems of the whole map, no sector at all or the start point in no
//   sector, are given line 1.
#pragma once

#include "map/check.h"
#include "map/geometry.h"
#include "map/reader.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace map_check {

using namespace map_reader;

constexpr std::size_t NONE = static_cast<std::size_t>(-1);

inline std::string number(std::size_t n) {
    return std::to_string(n);
}

class Checker {
  public:
    explicit Checker(MapCheck& check) : check_(check), map_(check.map) {}

    bool read(FILE* file, const char* path, std::string& reason);
    void analyse();

  private:
    std::size_t report(Severity severity, long line, std::string text) {
        check_.diagnostics.push_back({severity, line, std::move(text)});
        return check_.diagnostics.size() - 1;
    }
    void report_at(Severity severity, long line, std::string text, glm::vec2 where) {
        check_.diagnostics.push_back({severity, line, std::move(text), true, where});
    }
    void warn(long line, std::string text) { report(Severity::Warning, line, std::move(text)); }
    void warn_at(long line, std::string text, glm::vec2 where) {
        report_at(Severity::Warning, line, std::move(text), where);
    }

    void read_piece(const Piece& piece);
    void read_record(long line, const char* text);
    void sector_values(std::size_t slot, long line, const char* text);
    void wall_values(std::size_t slot, long line);
    void end_line();

    void references();
    void find_shifts();
    void tell_shift(std::size_t s);
    void sector(std::size_t s);
    void outline_shape(std::size_t s);
    void portals(std::size_t s);
    void overlaps();
    void near_walls();
    bool closed_usable(std::size_t s) const;
    void wall_use();
    void start_point();

    const Wall& wall(std::size_t i) const { return map_.walls.items[i]; }
    // The sector as the report reads it: its walls moved where a shift says.
    const Sector& range(std::size_t s) const { return ranges_[s]; }
    bool walls_read(std::size_t first, std::size_t n) const;
    bool closes(std::size_t first, std::size_t n) const;
    glm::vec2 centre(const Sector& sector) const;
    Outline outline(const Sector& sector) const;
    bool boxes_share_area(const Sector& a, const Sector& b) const;

    MapCheck& check_;
    MapState& map_;
    Section section_ = NO_SECTION;
    bool sector_read_[SECTOR_CAPACITY] = {}; // the record read whole, its numbers finite
    bool wall_read_[WALL_CAPACITY] = {};
    bool usable_[SECTOR_CAPACITY] = {}; // its outline can be looked at
    Sector ranges_[SECTOR_CAPACITY] = {};
    int shift_[SECTOR_CAPACITY] = {}; // +1: its walls start one later; -1: one earlier
    bool zero_length_told_[WALL_CAPACITY] = {};

    // The line being read in pieces: its diagnostic, written when it ends.
    std::size_t long_line_ = NONE;
    std::size_t pieces_ = 0;
    std::size_t length_ = 0;

    // Records past a full table: the first one's diagnostic, and how many.
    std::size_t sectors_full_ = NONE;
    std::size_t sectors_left_out_ = 0;
    std::size_t walls_full_ = NONE;
    std::size_t walls_left_out_ = 0;
};

} // namespace map_check
