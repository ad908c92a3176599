/*
 * Checks the map checker against the viewer's own loader. A table pairs map texts with the
 * diagnostics each must give; one parameterised test writes a text to a scratch file, runs
 * check_map on it, compares the diagnostics in order, then runs load_map on the same file and
 * requires errors exactly when the load is refused. Small builders make the expected entries, with
 * a position or a run of lines added where a case needs them. The remaining tests cover the
 * bundled map, files that cannot be opened or read, a MapCheck used twice, and the wording of
 * diagnostic and summary lines.
 */
#include "map/check.h"
#include "map/map.h"
#include "scratch_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

// One expected diagnostic. The first three members are filled by position in error() and
// warning(), so their order matters; the rest keep their defaults unless at() or on_lines()
// changes them on a copy.
struct Expect {
    Severity severity;
    // Counted from 1 in the case's text, section and comment lines included.
    long line;
    std::string text; // a distinctive part of the diagnostic
    int times = 1;    // one each on this line and the ones after it
    // While this is false the test compares no position, so a case that leaves it out says nothing
    // about whether the checker gave one.
    bool placed = false;
    glm::vec2 where{0.0f, 0.0f};

    // Returns a changed copy, so it can be chained onto the temporary that error() or warning()
    // returns inside the table. It also sets placed; setting where alone would leave the position
    // unchecked.
    Expect at(float x, float y) const {
        Expect e = *this;
        e.placed = true;
        e.where = {x, y};
        return e;
    }
    Expect on_lines(int n) const {
        Expect e = *this;
        e.times = n;
        return e;
    }
};

// An error is a diagnostic for which load_map must refuse the file: a single error in a case
// obliges the load to fail. The result expects one diagnostic and no position until it is chained
// further.
Expect error(long line, std::string text) {
    return {Severity::Error, line, std::move(text)};
}
// A warning must not go with a refusal by itself: a case that lists only warnings also requires
// load_map to accept the text.
Expect warning(long line, std::string text) {
    return {Severity::Warning, line, std::move(text)};
}

struct CheckCase {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    std::vector<Expect> diagnostics; // in check's order
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it, it
// would fall back to dumping the object's bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// Fills the tables up to and past their limits. One sector and 32 repeated records make 33: the
// first 31 fit, and the last two are those the diagnostic counts as not fitting.
std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// Every \n becomes \r\n and nothing else changes, so line numbers stay the same. The case that
// uses it expects the converted text to be as free of diagnostics as the plain one.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? "\r\n"s : std::string(1, c);
    }
    return out;
}

// Lines 1 to 7: one room around the start point, walls 0 to 3.
const std::string ROOM_SECTOR = "[SECTOR]\n1 0 4 0 3\n";
const std::string ROOM_WALLS = "[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n";
// These strings are built at start-up in the order they are defined, and CASES copies from them
// while it is being built, so they must stay above it.
const std::string ROOM = ROOM_SECTOR + ROOM_WALLS;

const std::string TWO_ROOMS = "# two rooms and the opening between them\n"
                              "[SECTOR]\n"
                              "1 0 4 0 3\n"
                              "2 4 4 0.5 2.5\n"
                              "[WALL]\n"
                              "0 0 4 0 0\n"
                              "4 0 4 4 2\n"
                              "4 4 0 4 0\n"
                              "0 4 0 0 0\n"
                              "4 0 8 0 0\n"
                              "8 0 8 4 0\n"
                              "8 4 4 4 0\n"
                              "4 4 4 0 1\n";

// A sector record is id, first wall, wall count, floor and ceiling: "2 4 4 0.5 2.5" has id 2 and
// walls 4 to 7. Diagnostics name walls from 0 and sectors by slot from 1, not by id, so the fourth
// record is sector 4 whatever its id says. List them in ascending line order, as they are compared
// one by one. An overlap's place is the middle of the shared ground: rooms over x 0 to 4 and 3 to
// 7, both 4 deep, share 1 x 4 = 4, at (3.5, 2).
const std::vector<CheckCase> CASES = {
    {"clean_two_rooms_with_twin_portals", TWO_ROOMS, {}},
    {"clean_with_crlf_line_ends", crlf(TWO_ROOMS), {}},
    {"empty_file", "", {warning(1, "the map has no sector: the viewer shows nothing").at(1, 1)}},
    {"walls_but_no_sector",
     "[WALL]\n0 0 4 0 0\n",
     {warning(1, "the map has no sector").at(1, 1), warning(2, "wall 0 is in no sector's range")}},

    // Records that do not parse; the failed ones keep their slots.
    {"sector_fields",
     "[SECTOR]\n"
     "x 0 4 0 3\n"
     "1 0 4 low 3\n"
     "1 0 0 0\n"
     "2 0 0 3 3\n" +
         ROOM_WALLS,
     {error(2, "sector record: id is missing or not a number"),
      error(3, "sector record: floor_height is missing or not a number"),
      error(4, "sector record: ceiling_height is missing or not a number"),
      warning(5, "sector 4 has no walls"),
      warning(5, "sector 4's ceiling 3 is at or below its floor 3")}},
    {"wall_fields",
     ROOM_SECTOR + "[WALL]\n0 0 4 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 zero 0\n",
     {error(4, "wall record: portal is missing or not a number"),
      error(7, "wall record: end.y is missing or not a number")}},
    {"numbers_not_finite",
     "[SECTOR]\n1 0 4 0 3\n2 0 0 nan 3\n2 0 0 0 inf\n"
     "[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 1e39 0\n",
     {error(3, "sector record: floor_height is not a finite number"),
      error(4, "sector record: ceiling_height is not a finite number"),
      error(9, "wall record: end.y is not a finite number")}},
    {"portal_wrapping_around",
     "[SECTOR]\n1 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 4294967296\n0 4 0 0 0\n",
     {error(6, "wall record: portal does not fit a 32-bit integer")}},
    {"too_many_sectors",
     ROOM_SECTOR + repeat("2 0 0 0 3\n", 32) + ROOM_WALLS,
     {warning(3, "has no walls").on_lines(30),
      error(33, "too many sectors: the table holds 31; this record and the 1 after it do not "
                "fit")}},
    {"too_many_walls",
     ROOM + repeat("9 9 9 8 0\n", 125),
     {warning(8, "is in no sector's range").on_lines(124),
      error(132, "too many walls: the table holds 128; this record does not fit")}},

    // References that leave the tables.
    {"sector_walls_past_the_table",
     "[SECTOR]\n1 0 4 0 3\n2 126 4 0 3\n3 5 -1 0 3\n" + ROOM_WALLS,
     {error(3, "sector walls 126..129 run past the wall table"),
      error(4, "sector walls 5.. (18446744073709551615 of them) run past the wall table")}},
    // The loader looks only at the portals of walls in some sector's range.
    {"portals_outside_the_sector_table",
     ROOM_SECTOR + "[WALL]\n0 0 4 0 0\n4 0 4 4 32\n4 4 0 4 -1\n0 4 0 0 0\n5 5 6 6 99\n",
     {error(5, "wall portal 32 names no sector slot").at(4, 2),
      error(6, "wall portal -1 names no sector slot"),
      warning(8, "wall 4 is in no sector's range").at(5.5f, 5.5f)}},

    // Outlines.
    {"outline_not_closed",
     ROOM_SECTOR + "[WALL]\n0 0 4 0 0\n4 0 4 5 0\n4 4 0 4 0\n0 4 0 1 0\n",
     {warning(5, "wall 1 ends at (4, 5), but the next wall of sector 1 starts at (4, 4)").at(4, 5),
      warning(7, "wall 3 ends at (0, 1), but the first wall of sector 1 starts at (0, 0)")}},
    {"fewer_than_three_walls",
     "[SECTOR]\n1 0 4 0 3\n2 4 2 0 3\n3 0 0 0 3\n" + ROOM_WALLS + "10 0 14 0 0\n14 0 10 0 0\n",
     {warning(3, "sector 2 has only 2 walls: it gets no floor or ceiling").at(12, 0),
      warning(4, "sector 3 has no walls")}},
    {"zero_length_wall",
     "[SECTOR]\n1 0 5 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
     {warning(5, "wall 1 has zero length").at(4, 0)}},
    {"concave_outline",
     "[SECTOR]\n1 0 6 0 3\n[WALL]\n"
     "0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 0 0\n",
     {warning(2, "sector 1's outline is not convex at (2, 2), but the floor and ceiling fan from "
                 "its first corner (0, 0) still covers it exactly")
          .at(2, 2)}},
    // The same L from (4, 2): the fan's first triangle lies in the notch.
    {"concave_outline_fanned_wrongly",
     "[SECTOR]\n1 0 6 0 3\n[WALL]\n"
     "4 2 2 2 0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 0 0\n0 0 4 0 0\n4 0 4 2 0\n",
     {warning(2, "sector 1's outline is not convex at (2, 2): the floor and ceiling fan from its "
                 "first corner (4, 2) covers it wrongly")
          .at(2, 2)}},
    {"self_crossing_outline",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n" + ROOM_WALLS +
         "10 0 14 0 0\n14 0 10 4 0\n10 4 14 4 0\n14 4 10 0 0\n",
     {warning(3, "sector 2's outline crosses itself at (12, 2)").at(12, 2)}},
    {"outline_round_twice",
     "[SECTOR]\n1 0 8 0 3\n" + ROOM_WALLS + "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
     // The even-odd lookup finds the point inside twice, so outside.
     {warning(1, "the start point (1, 1) is in no sector"),
      warning(2, "sector 1's outline runs round more than once")}},
    {"ceiling_below_the_eye",
     "[SECTOR]\n1 0 4 0.5 1.25\n" + ROOM_WALLS,
     {warning(2, "sector 1's ceiling 1.25 is only 0.75 above its floor 0.5: the eye, 1 above the "
                 "floor, ends up 0.25 above the ceiling")
          .at(2, 2)}},
    {"ceiling_at_the_eye", "[SECTOR]\n1 0 4 0.5 1.5\n" + ROOM_WALLS, {}},
    // A wall added to sector 1 without moving the later sectors' first walls:
    // sector 1's outline stays open and its last wall is in no range, and the
    // rest is one hint instead of open outlines and stray walls in every
    // later sector.
    {"later_sectors_off_by_one_wall",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n"
     "0 0 4 0 0\n4 0 4 4 0\n4 4 2 5 0\n2 5 0 4 0\n0 4 0 0 0\n"
     "10 0 14 0 0\n14 0 14 4 0\n14 4 10 4 0\n10 4 10 0 0\n"
     "20 0 24 0 0\n24 0 24 4 0\n24 4 20 4 0\n20 4 20 0 0\n",
     {warning(3, "sector 2's walls start at 5? its first wall 4 does not join its outline, and "
                 "sector 3 is off by one wall too: the rest of this report reads their walls one "
                 "later")
          .at(0, 2),
      warning(9, "wall 3 ends at (0, 4), but the first wall of sector 1 starts at (0, 0)"),
      warning(10, "wall 4 is in no sector's range")}},
    // A wall left out of sector 1: sector 2's range takes in sector 3's first wall.
    {"later_sector_one_wall_early",
     "[SECTOR]\n1 0 3 0 3\n2 4 4 0 3\n[WALL]\n"
     "0 0 4 0 0\n4 0 0 4 0\n0 4 0 0 0\n"
     "10 0 14 0 0\n14 0 14 4 0\n14 4 10 4 0\n10 4 10 0 0\n",
     {warning(3, "sector 2's walls start at 3? its outline closes from wall 3 on, not from 4: "
                 "the rest of this report reads its walls one earlier")
          .at(12, 0)}},
    {"ceiling_below_floor",
     "[SECTOR]\n1 0 4 2.5 1\n" + ROOM_WALLS,
     {warning(2, "sector 1's ceiling 1 is at or below its floor 2.5").at(2, 2)}},

    // Portals.
    {"portal_onto_unfilled_slot_and_own_sector",
     ROOM_SECTOR + "[WALL]\n0 0 4 0 0\n4 0 4 4 5\n4 4 0 4 1\n0 4 0 0 0\n",
     {warning(5, "wall 1 is a portal onto slot 5, which no sector record fills").at(4, 2),
      warning(6, "wall 2 is a portal onto its own sector 1").at(2, 4)}},
    {"portal_without_twin",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n"
     "0 0 4 0 0\n4 0 4 4 2\n4 4 0 4 0\n0 4 0 0 0\n"
     "4 0 8 0 0\n8 0 8 4 0\n8 4 4 4 0\n4 4 4 0 0\n",
     {warning(6, "wall 1 is a portal from sector 1 to sector 2, but no wall of sector 2 runs "
                 "back from (4, 4) to (4, 0) with portal 1")
          .at(4, 2)}},

    // Sectors sharing ground or walls.
    {"overlap_corner_inside",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n" + ROOM_WALLS +
         "2 2 6 2 0\n6 2 6 6 0\n6 6 2 6 0\n2 6 2 2 0\n",
     {warning(3, "sector 2 overlaps sector 1 over an area of 4: the lower slot, 1, wins")
          .at(3, 3)}},
    // No corner of either lies strictly inside the other.
    {"overlap_by_a_strip",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n" + ROOM_WALLS +
         "3 0 7 0 0\n7 0 7 4 0\n7 4 3 4 0\n3 4 3 0 0\n",
     {warning(3, "sector 2 overlaps sector 1 over an area of 4").at(3.5f, 2)}},
    {"touching_at_a_corner",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n" + ROOM_WALLS +
         "4 4 8 4 0\n8 4 8 8 0\n8 8 4 8 0\n4 8 4 4 0\n",
     {}},
    {"overlap_crossing_walls_only",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n"
     "0 -2 2 -2 0\n2 -2 2 4 0\n2 4 0 4 0\n0 4 0 -2 0\n"
     "-2 0 4 0 0\n4 0 4 2 0\n4 2 -2 2 0\n-2 2 -2 0 0\n",
     {warning(3, "sector 2 overlaps sector 1 over an area of 4").at(1, 1)}},
    {"overlap_equal_outlines",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n" + ROOM_WALLS +
         "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
     {warning(3, "sector 2 overlaps sector 1 over an area of 16").at(2, 2)}},
    {"walls_shared_or_unused",
     "[SECTOR]\n1 0 4 0 3\n2 0 4 0 3\n" + ROOM_WALLS + "9 9 9 8 0\n",
     {warning(3, "sector 2 overlaps sector 1"),
      warning(5, "is in the ranges of sectors 1 and 2").on_lines(4),
      warning(9, "wall 4 is in no sector's range").at(9, 8.5f)}},
    {"walls_of_unfilled_slots",
     "[SECTOR]\n1 0 4 0 3\n2 10 3 0 3\n" + ROOM_WALLS,
     {warning(3, "sector 2 uses walls 10..12, but the file gives 4 wall records")}},
    {"start_point_outside",
     "[SECTOR]\n1 0 4 0 3\n[WALL]\n2 2 6 2 0\n6 2 6 6 0\n6 6 2 6 0\n2 6 2 2 0\n",
     {warning(1, "the start point (1, 1) is in no sector").at(1, 1)}},

    // Lines the viewer skips or splits.
    {"lines_skipped_or_split",
     "[FOO]\n"
     "1 0 4 0 3\n"
     "[SECTOR]\n"
     "1 0 4 0 3\n"
     "[SECTORS]\n"
     "[WALL]\n"
     "0 0 4 0 0" +
         std::string(1100, ' ') +
         "\n"
         "4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n"
         "#" +
         std::string(1500, 'x') + "\n",
     {warning(1, "section line names neither [SECTOR] nor [WALL]: the records after it are "
                 "still skipped"),
      warning(2, "record line before any section: the viewer skips it"),
      warning(5, "the records after it are still read as sectors"),
      warning(7, "line of 1110 characters (its line end included) is read in 2 pieces"),
      warning(11, "line of 1502 characters (its line end included) is read in 2 pieces"),
      error(11, "wall record: start.x is missing or not a number")}},
    // An id the loader's 32 bits do not hold: it keeps the low ones.
    {"id_wider_than_32_bits",
     "[SECTOR]\n99999999999 0 4 0 3\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n",
     {warning(2, "sector 1's id 99999999999 does not fit a 32-bit integer: the viewer reads it "
                 "as 1215752191, and uses no id")}},
    // Past 2^24 floats lie 2 apart: the first such value of a record is told.
    {"coordinates_past_2_24",
     "[SECTOR]\n1 0 4 0 3\n2 4 3 0 -20000000\n[WALL]\n0 0 20000000 0 0\n20000000 0 20000000 4 0\n"
     "20000000 4 0 4 0\n0 4 0 0 0\n0 10 1 10 0\n1 10 1 11 0\n1 11 0 10 0\n",
     {warning(3, "sector 2's ceiling -2e+07 is past 16777216 (2^24), where floats lie 2 or more "
                 "apart: positions there are not exact"),
      warning(3, "sector 2's ceiling -2e+07 is at or below its floor 0"),
      warning(5, "wall 0's end.x 2e+07 is past 16777216 (2^24)"),
      warning(6, "wall 1's start.x 2e+07 is past 16777216 (2^24)"),
      warning(7, "wall 2's start.x 2e+07 is past 16777216 (2^24)")}},
    // A room of +-1e30, twice: squares and areas beyond the float range.
    {"squares_past_the_float_range",
     "[SECTOR]\n1 0 4 0 3\n2 0 4 0 3\n[WALL]\n-1e30 -1e30 1e30 -1e30 0\n1e30 -1e30 1e30 1e30 0\n"
     "1e30 1e30 -1e30 1e30 0\n-1e30 1e30 -1e30 -1e30 0\n",
     {warning(3, "sector 2 overlaps sector 1 over an area of more than 3.4028235e+38: the lower "
                 "slot, 1, wins"),
      warning(5, "wall 0's start.x -1e+30 is past 16777216 (2^24)"),
      warning(5, "wall 0's squared length overflows a float: its texture coordinates are "
                 "infinite"),
      warning(5, "wall 0 is in the ranges of sectors 1 and 2"),
      warning(6, "wall 1's start.x 1e+30 is past 16777216 (2^24)"),
      warning(6, "wall 1's squared length overflows a float"),
      warning(6, "wall 1 is in the ranges of sectors 1 and 2"),
      warning(7, "wall 2's start.x 1e+30 is past 16777216 (2^24)"),
      warning(7, "wall 2's squared length overflows a float"),
      warning(7, "wall 2 is in the ranges of sectors 1 and 2"),
      warning(8, "wall 3's start.x -1e+30 is past 16777216 (2^24)"),
      warning(8, "wall 3's squared length overflows a float"),
      warning(8, "wall 3 is in the ranges of sectors 1 and 2")}},
    // Two rooms side by side, their facing walls 0.005 apart: solid, they
    // are told once, from the lower slot, at the wall's start.
    {"solid_walls_nearly_coinciding",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
     "2.005 0 4 0 0\n4 0 4 2 0\n4 2 2.005 2 0\n2.005 2 2.005 0 0\n",
     {warning(6, "wall 1 nearly coincides with wall 7 but does not meet it: they are no portal "
                 "pair")
          .at(2, 0)}},
    // 0.02 apart is two walls; an exact twin elsewhere settles it; a portal
    // pair is no near coincidence.
    {"walls_apart_or_met_exactly_are_not_near",
     "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n"
     "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
     "2.02 0 4 0 0\n4 0 4 2 0\n4 2 2.02 2 0\n2.02 2 2.02 0 0\n"
     "0 2 2 2 0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 2 0\n",
     {}},
    // The line after a NUL byte still has its own number.
    {"nul_byte_keeps_line_numbers",
     "[SECTOR]\n1 0 4 0 3\0junk\n[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0\n"s,
     {error(7, "wall record: portal is missing or not a number")}},
};

// Formats the diagnostics one to a line, under the fixed name "map" in place of the scratch path.
// It is empty when there are none, so tests compare it with "" to require a clean map and see what
// was found when that fails.
std::string listing(const MapCheck& check) {
    std::string text;
    for (const Diagnostic& d : check.diagnostics) {
        text += "  " + format_diagnostic("map", d) + "\n";
    }
    return text;
}

class MapFileCheck : public ScratchFile {
  protected:
    // Loads the file at path, the same one check_map was given, and reports only whether that
    // worked. The loader's message is dropped, since the tests compare the verdict and not the
    // wording.
    bool viewer_loads() {
        MapState map{}; // zero-filled, as the viewer starts
        std::string message;
        return load_map(map, path.c_str(), message);
    }
};

// The fixture already brings in testing::Test, so only WithParamInterface is added for GetParam();
// TestWithParam would bring in a second Test base.
class Checked : public MapFileCheck, public testing::WithParamInterface<CheckCase> {};

// Two independent checks on one text: the diagnostics must match the case one for one, and the
// presence of errors must agree with load_map. The second holds the checker to the loader even
// where a case's own expectations are mistaken.
TEST_P(Checked, GivesTheseDiagnosticsAndErrorsExactlyWhenTheViewerRefuses) {
    const CheckCase& c = GetParam();
    write(c.text);
    MapCheck check;
    std::string reason;
    // check_map returns true for a map full of errors, as those are diagnostics. False means that
    // the file itself could not be read, and the rest of the test would then have nothing to
    // judge.
    ASSERT_TRUE(check_map(path.c_str(), check, reason)) << reason;

    // Spreads entries made with on_lines() into one entry per line, so that expected and actual
    // diagnostics can be matched by index.
    std::vector<Expect> expected;
    for (const Expect& e : c.diagnostics) {
        for (int i = 0; i < e.times; ++i) {
            Expect one = e;
            one.line += i;
            expected.push_back(one);
        }
    }
    // Must stop the test on a mismatch, because the loop below uses one index for both lists. It
    // also catches diagnostics that no case entry mentions, and prints the whole list, since one
    // extra entry near the top shifts all that follow.
    ASSERT_EQ(check.diagnostics.size(), expected.size()) << listing(check);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Diagnostic& d = check.diagnostics[i];
        const Expect& e = expected[i];
        SCOPED_TRACE(format_diagnostic("map", d));
        EXPECT_EQ(d.severity, e.severity);
        EXPECT_EQ(d.line, e.line);
        // A fragment is enough, so a case can quote just the telling part, and one fragment can
        // serve a run of lines whose texts differ in the wall or sector number.
        EXPECT_NE(d.text.find(e.text), std::string::npos) << "expected: " << e.text;
        if (e.placed) {
            EXPECT_TRUE(d.placed);
            // Compared exactly, without a tolerance. The places in the table are whole or half
            // units, such as (5.5, 5.5), which a float holds exactly; keep to such values in new
            // cases.
            EXPECT_EQ(d.where, e.where);
        }
    }
    // Works in both directions: an error on a map the viewer loads fails, and so does a refused
    // map for which the checker gives only warnings or nothing. A new reason for load_map to
    // refuse therefore needs a matching error in the checker.
    EXPECT_EQ(check.count(Severity::Error) > 0, !viewer_loads()) << listing(check);
}

// Names each instance after its case instead of its index, so adding a case in the middle of the
// table does not rename the later ones.
INSTANTIATE_TEST_SUITE_P(Maps, Checked, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MapFileCheck, TheBundledMapIsClean) {
    MapCheck check;
    std::string reason;
    // Reads the map from the source tree, so the result does not depend on the working directory.
    // The macro must expand to a string literal, as it is joined to the file name at compile time.
    ASSERT_TRUE(check_map(SECTORWALK_SOURCE_DIR "/map.txt", check, reason)) << reason;
    EXPECT_EQ(listing(check), "");
    EXPECT_EQ(format_summary(check), "0 errors, 0 warnings");
}

TEST_F(MapFileCheck, MissingFileIsAReasonNotADiagnostic) {
    // Changes the fixture's path to a name that this test creates nothing under, so opening it
    // fails.
    path += ".missing";
    MapCheck check;
    std::string reason;
    EXPECT_FALSE(check_map(path.c_str(), check, reason));
    // The reason is the path followed by the system's own error text, so this expects the English
    // wording for a missing file.
    EXPECT_EQ(reason, "cannot open " + path + ": No such file or directory");
}

// A directory opens and then fails every read.
TEST_F(MapFileCheck, ReadErrorIsAReasonNotAnEmptyMap) {
    path += ".dir";
    // Has to succeed, or the check below would meet a missing file and give the "cannot open"
    // reason instead of the read failure wanted here.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    MapCheck check;
    std::string reason;
    // The result is kept and judged only after rmdir, so the directory is gone whether or not the
    // check behaved.
    const bool ok = check_map(path.c_str(), check, reason);
    rmdir(path.c_str());
    EXPECT_FALSE(ok);
    // "cannot read", where a missing file gives "cannot open": the two failures stay distinct.
    // Taking the failed read for the end of the file would have returned an empty map and a
    // warning about having no sector.
    EXPECT_EQ(reason, "cannot read " + path + ": Is a directory");
}

// A second check starts afresh.
TEST_F(MapFileCheck, CheckingAgainForgetsTheLastMap) {
    // One object is used for both checks on purpose; a fresh one for the second would prove
    // nothing.
    MapCheck check;
    std::string reason;
    // The record lacks its ceiling height, so the first check leaves an error behind for the
    // second to clear.
    write("[SECTOR]\n1 0 4 0\n");
    ASSERT_TRUE(check_map(path.c_str(), check, reason));
    write(ROOM);
    ASSERT_TRUE(check_map(path.c_str(), check, reason));
    EXPECT_EQ(listing(check), "");
    // Two for a single room, because slot 0 is counted though no record fills it: the first sector
    // record goes into slot 1. Walls have no such slot, so four records count as four.
    EXPECT_EQ(check.map.sectors.count, 2u);
    EXPECT_EQ(check.map.walls.count, 4u);
    EXPECT_EQ(check.sector_line[1], 2);
    EXPECT_EQ(check.wall_line[3], 7);
}

TEST(MapCheckText, DiagnosticAndSummaryLines) {
    // The form is path, line, severity and text, parted by colons. The path is printed as given,
    // folders included, and no position appears in the line.
    EXPECT_EQ(format_diagnostic("maps/a.txt", {Severity::Error, 12, "sector record: id is bad"}),
              "maps/a.txt:12: error: sector record: id is bad");
    EXPECT_EQ(format_diagnostic("a.txt", {Severity::Warning, 1, "the start point"}),
              "a.txt:1: warning: the start point");

    // The three rows cover the plural rule: 1 takes the singular, while 0 and larger counts take
    // the plural, for errors and warnings alike.
    struct Counts {
        int errors;
        int warnings;
        const char* summary;
    };
    for (const Counts& c :
         {Counts{0, 0, "0 errors, 0 warnings"}, Counts{1, 1, "1 error, 1 warning"},
          Counts{2, 5, "2 errors, 5 warnings"}}) {
        // Built by hand with no map behind it, which shows that the summary depends only on the
        // severities in the list; the line and text given here do not matter.
        MapCheck check;
        for (int i = 0; i < c.errors; ++i) {
            check.diagnostics.push_back({Severity::Error, 1, "e"});
        }
        for (int i = 0; i < c.warnings; ++i) {
            check.diagnostics.push_back({Severity::Warning, 1, "w"});
        }
        EXPECT_EQ(format_summary(check), c.summary);
    }
}

} // namespace
