/*
 * Pins down which map texts load_map accepts, what ends up in the global tables and exactly what
 * is printed. A case's text goes to a scratch file, is loaded with stdout captured, and the
 * result, the printed text and the table counts are compared. Most cases are rows of two
 * parameterised suites, one for loads that succeed silently and one for failures with their
 * message. The tables are zeroed before a load so that whole states can be compared byte by byte.
 * Sector slot 0 is reserved, so an empty map already counts one sector.
 */
#include "map/map.h"
#include "scratch_file.h"
#include "viewer/globals.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// Each case writes its map text to a file of its own and loads it from there.
class MapFile : public ScratchFile {
  protected:
    void SetUp() override {
        // The tables are global, so records of an earlier test would otherwise still lie in the
        // slots this test leaves unfilled.
        std::memset(&state, 0, sizeof state);
        ScratchFile::SetUp();
    }

    // Loads `text`; on failure also prints what the viewer prints after a
    // failed load. Returns the load's result; `output` holds all that was printed.
    bool load(const std::string& text) {
        // The text is written before the capture starts, so the captured output covers just the
        // load and the failure report.
        write(text);
        testing::internal::CaptureStdout();
        const bool ok = load_map(path.c_str());
        if (!ok) {
            report_map_failure();
        }
        // The capture works on the file descriptor, so text still in stdio's buffer has to be
        // pushed out before the capture ends.
        std::fflush(stdout);
        output = testing::internal::GetCapturedStdout();
        return ok;
    }

    // The text after a failed load, with the slots in use at that moment. There is no break
    // between the counts and the sentence: failure(1, 0) is "loaded 1 sectors and 0 wallsFailed to
    // parse map file!" and a newline.
    std::string failure(std::size_t sectors, std::size_t walls) const {
        return "loaded " + std::to_string(sectors) + " sectors and " + std::to_string(walls) +
               " walls" + "Failed to parse map file!\n";
    }
    // The form of a reason tied to a map line, with the scratch file's own path in front. Lines
    // are counted from 1, blank ones and comments included.
    std::string at_line(int line, const std::string& problem) const {
        return path + ":" + std::to_string(line) + ": " + problem + "\n";
    }

    // Replaced by each call of load(); tests that call load_map directly capture for themselves
    // and leave it alone.
    std::string output;
};

// Joins the copies without a separator, so `line` must bring its own newline.
std::string repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// A text that must load. The name becomes part of the test's name, so it has to be unique within
// its instantiation and made of letters, digits and underscores.
struct AcceptCase {
    const char* name;
    std::string text;
    std::size_t sectors; // slots in use, slot 0 included
    std::size_t walls;
};

class Accepted : public MapFile, public testing::WithParamInterface<AcceptCase> {};

TEST_P(Accepted, LoadsSilentlyWithTheseCounts) {
    const AcceptCase& c = GetParam();
    EXPECT_TRUE(load(c.text));
    // Success must also be silent: a warning on stdout fails the case even when the counts are
    // right.
    EXPECT_EQ(output, "");
    EXPECT_EQ(state.sectors.count, c.sectors);
    EXPECT_EQ(state.walls.count, c.walls);
}

// The capacities are 32 sector slots, of which 31 can be filled, and 128 walls. Ranges are checked
// against the table, not against the walls read: first wall 120 with 8 walls ends at slot 127 and
// passes. A sector with no walls may name any first wall, even 5000. A portal outside the table,
// such as 40, passes as long as no sector's range covers its wall.
INSTANTIATE_TEST_SUITE_P(
    SectionsAndLines, Accepted,
    testing::Values(
        AcceptCase{"empty", "", 1, 0},
        AcceptCase{"only_blanks_comments_sections",
                   "\n   \n\t\n# a comment\n[SECTOR]\n  # indented comment\n[WALL]\n", 1, 0},
        AcceptCase{"records_before_any_section_ignored", "1 0 4 0 3\n0 0 1 0 0\n[WALL]\n", 1, 0},
        AcceptCase{"unknown_section_keeps_previous", "[SECTOR]\n[FOO]\n1 0 4 0 3\n", 2, 0},
        AcceptCase{"near_miss_names_change_nothing",
                   "[WALL]\n[sector]\n[SECTORS]\n[WALLS]\n0 0 1 0 0\n", 1, 1},
        AcceptCase{"indented_section_with_words", "   [WALL] the outer walls\n0 0 1 0 0\n", 1, 1},
        AcceptCase{"sector_wins_when_both_named", "[WALL] [SECTOR]\n1 0 4 0 3\n", 2, 0},
        AcceptCase{"trailing_words_and_comment",
                   "[SECTOR]\n1 0 4 0 3 the hall # and a comment\n[WALL]\n0 0 1 0 0 # solid\n", 2,
                   1},
        AcceptCase{"tabs_and_spaces_separate", "[WALL]\n0\t0   1 \t 0\t0\n", 1, 1},
        AcceptCase{"no_final_newline", "[SECTOR]\n1 0 4 0 3", 2, 0},
        AcceptCase{"repeated_sections_accumulate",
                   "[SECTOR]\n1 0 0 0 3\n[WALL]\n0 0 1 0 0\n[SECTOR]\n2 0 0 0 3\n", 3, 1},
        AcceptCase{"thirty_one_sectors_fill_the_table", "[SECTOR]\n" + repeat("1 0 0 0 3\n", 31),
                   32, 0},
        AcceptCase{"128_walls_fill_the_table", "[WALL]\n" + repeat("0 0 1 0 0\n", 128), 1, 128},
        // A comment of 1022 characters and its newline fit one piece; with
        // 1023 the newline arrives alone, as a blank piece.
        AcceptCase{"long_comment_in_one_piece", "[SECTOR]\n#" + std::string(1021, 'x') + "\n", 1,
                   0},
        AcceptCase{"long_comment_newline_alone", "[SECTOR]\n#" + std::string(1022, 'x') + "\n", 1,
                   0},
        AcceptCase{"long_comment_outside_sections", "#" + std::string(3000, 'x') + "\n", 1, 0},
        // References inside the tables to slots the file did not fill.
        AcceptCase{"walls_of_unfilled_slots", "[SECTOR]\n1 10 3 0 3\n", 2, 0},
        AcceptCase{"portal_to_unfilled_slot", "[SECTOR]\n1 0 1 0 3\n[WALL]\n0 0 1 0 31\n", 2, 1},
        AcceptCase{"last_wall_slot_in_range", "[SECTOR]\n1 120 8 0 3\n", 2, 0},
        AcceptCase{"no_walls_anywhere", "[SECTOR]\n1 5000 0 0 3\n", 2, 0},
        AcceptCase{"bad_portal_outside_every_range",
                   "[SECTOR]\n1 0 1 0 3\n[WALL]\n0 0 1 0 0\n"
                   "0 0 1 0 40\n",
                   2, 2}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// A text that must fail, with the counts at the moment of failure. The slot of the failing record
// is already claimed, so one bad sector line gives 2 sectors: slot 0 and its own.
struct RejectCase {
    const char* name;
    std::string text;
    std::size_t sectors;
    std::size_t walls;
    int line;            // map line named by the reason, or 0 when none is printed
    std::string problem; // the reason printed before the counts
};

class Rejected : public MapFile, public testing::WithParamInterface<RejectCase> {};

TEST_P(Rejected, FailsWithTheseCountsAndMessages) {
    const RejectCase& c = GetParam();
    EXPECT_FALSE(load(c.text));
    const std::string reason = c.line == 0 ? "" : at_line(c.line, c.problem);
    // Compares the whole output, so a missing reason, an extra message or the two in the wrong
    // order fails the case.
    EXPECT_EQ(output, reason + failure(c.sectors, c.walls));
}

// Lines with too few or unreadable numbers fail without a reason; values that parse but cannot be
// used name their line. For 120 and 9 walls the last slot would be 128, one past the table. When
// first + count wraps, as in 5 + (2^64 - 1), there is no last slot to print and the message gives
// the count instead. The bad portal in portal_past_the_table is refused because sector 1 covers
// its wall, and the line named is the wall's, although the sector comes later.
INSTANTIATE_TEST_SUITE_P(
    Failures, Rejected,
    testing::Values(
        // The failed line's slot is counted.
        RejectCase{"sector_with_four_numbers", "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0\n", 4, 0, 0,
                   ""},
        RejectCase{"wall_with_four_numbers", "[WALL]\n0 0 1 0 0\n0 0 1 0\n", 1, 2, 0, ""},
        RejectCase{"words_in_a_record", "[WALL]\nwall one\n", 1, 1, 0, ""},
        RejectCase{"float_where_an_int_goes", "[SECTOR]\n1.5 0 4 0 3\n", 2, 0, 0, ""},
        RejectCase{"stops_at_first_bad_line", "[SECTOR]\nbad\n1 0 4 0 3\n", 2, 0, 0, ""},
        // The second piece of a long comment is a record line of its own.
        RejectCase{"long_comment_split_into_a_record",
                   "[SECTOR]\n#" + std::string(1500, 'x') + "\n", 2, 0, 0, ""},
        // Full tables: nothing is claimed beyond them.
        RejectCase{"32nd_sector", "[SECTOR]\n" + repeat("1 0 0 0 3\n", 32), 32, 0, 0, ""},
        RejectCase{"129th_wall", "[WALL]\n" + repeat("0 0 1 0 0\n", 129), 1, 128, 0, ""},
        RejectCase{"nan_height", "# heights\n[SECTOR]\n1 0 0 nan 3\n", 2, 0, 3,
                   "sector height is not a finite number"},
        RejectCase{"infinite_ceiling", "[SECTOR]\n1 0 0 0 inf\n", 2, 0, 2,
                   "sector height is not a finite number"},
        RejectCase{"infinite_wall_point", "[WALL]\n0 0 1 0 0\n0 -infinity 1 0 0\n", 1, 2, 3,
                   "wall point is not a finite number"},
        RejectCase{"line_numbers_count_long_lines_once",
                   "#" + std::string(2500, 'x') + "\n[WALL]\n0 0 nan 0 0\n", 1, 1, 3,
                   "wall point is not a finite number"},
        RejectCase{"walls_past_the_table", "\n[SECTOR]\n1 0 0 0 3\n1 120 9 0 3\n", 3, 0, 4,
                   "sector walls 120..128 run past the wall table"},
        RejectCase{"first_wall_past_the_table", "[SECTOR]\n1 128 1 0 3\n", 2, 0, 2,
                   "sector walls 128..128 run past the wall table"},
        // "-1" reads as the largest size_t: a naive first + count wraps to a
        // small number and would pass.
        RejectCase{"wall_count_wraps", "[SECTOR]\n1 5 -1 0 3\n", 2, 0, 2,
                   "sector walls 5.. (18446744073709551615 of them) run past the wall table"},
        RejectCase{"first_wall_wraps", "[SECTOR]\n1 -1 2 0 3\n", 2, 0, 2,
                   "sector walls 18446744073709551615.. (2 of them) run past the wall table"},
        RejectCase{"negative_portal", "[SECTOR]\n1 0 2 0 3\n[WALL]\n0 0 1 0 0\n1 0 0 0 -1\n", 2, 2,
                   5, "wall portal -1 names no sector slot"},
        RejectCase{"portal_past_the_table", "[WALL]\n0 0 1 0 32\n[SECTOR]\n1 0 1 0 3\n", 2, 1, 2,
                   "wall portal 32 names no sector slot"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// Files no author would write: each loads as the viewer reads it, or fails
// with the usual messages; none reads or writes outside the tables.
INSTANTIATE_TEST_SUITE_P(
    Hostile, Accepted,
    testing::Values(
        AcceptCase{"hundred_thousand_comment_lines",
                   repeat("# note\n", 100000) + "[SECTOR]\n1 0 0 0 3\n", 2, 0},
        AcceptCase{"only_section_lines", repeat("[SECTOR]\n[WALL]\n", 1000), 1, 0},
        AcceptCase{"megabyte_comment", "#" + std::string(1 << 20, 'x') + "\n[WALL]\n", 1, 0},
        // The pieces after the first are blank and skipped.
        AcceptCase{"megabyte_of_trailing_spaces",
                   "[WALL]\n0 0 1 0 0" + std::string(1 << 20, ' ') + "\n", 1, 1},
        // A NUL ends the text that the line's classification and parse see.
        AcceptCase{"nul_bytes_after_a_record", "[SECTOR]\n1 0 0 0 3\0garbage\n#\0\x01\n"s, 2, 0},
        AcceptCase{"nul_byte_first_on_a_line", "[WALL]\n\0 0 1 0 0\n"s, 1, 0}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// A count clamped to 2^64 - 1 with first wall 0 ends at 2^64 - 2, which still fits, so the message
// keeps its first..last form; so does a first wall clamped to 2^64 - 1 with one wall. A portal too
// wide for 32 bits is refused even where no sector covers its wall, unlike one merely outside the
// table. 1e39 is beyond the largest float, about 3.4e38, and is refused like an infinity.
INSTANTIATE_TEST_SUITE_P(
    Hostile, Rejected,
    testing::Values(
        RejectCase{"binary_garbage_in_a_section", "[SECTOR]\n\x01\x02\xff\xfe\x7f\n", 2, 0, 0, ""},
        RejectCase{"megabyte_number", "[WALL]\n" + std::string(1 << 20, '1') + "\n", 1, 1, 0, ""},
        // The C library clamps a count that does not fit to the largest size_t.
        RejectCase{"count_beyond_size_t", "[SECTOR]\n1 0 99999999999999999999999 0 3\n", 2, 0, 2,
                   "sector walls 0..18446744073709551614 run past the wall table"},
        RejectCase{
            "huge_negative_first_wall", "[SECTOR]\n1 -99999999999999999999 1 0 3\n", 2, 0, 2,
            "sector walls 18446744073709551615..18446744073709551615 run past the wall table"},
        // Kept to 32 bits, these would read as -2147483648, 0 (solid) and 1.
        RejectCase{"portal_beyond_int", "[SECTOR]\n1 0 1 0 3\n[WALL]\n0 0 1 0 2147483648\n", 2, 1,
                   4, "wall portal does not fit a 32-bit integer"},
        RejectCase{"portal_wrapping_to_solid", "[WALL]\n0 0 1 0 4294967296\n", 1, 1, 2,
                   "wall portal does not fit a 32-bit integer"},
        RejectCase{"portal_wrapping_to_a_slot", "[WALL]\n0 0 1 0 -4294967295\n", 1, 1, 2,
                   "wall portal does not fit a 32-bit integer"},
        RejectCase{"huge_height", "[SECTOR]\n1 0 0 0 1e39\n", 2, 0, 2,
                   "sector height is not a finite number"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST_F(MapFile, MissingFileIsReportedWithItsPath) {
    // Names a file that was not written. The test calls load_map itself because load() would first
    // create the file at `path`.
    path += ".missing";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_map(path.c_str()));
    report_map_failure();
    std::fflush(stdout);
    // Even with nothing read the count is 1 sector, the reserved slot 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not open file: " + path + "\n" + failure(1, 0));
}

// A directory opens for reading on Linux and then fails every read; it must
// not load as an empty map.
TEST_F(MapFile, UnreadableFileIsAFailureNotAnEmptyMap) {
    path += ".dir";
    // Stops the test if the folder cannot be made, since the load would then fail for another
    // reason and print another message.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_map(path.c_str()));
    report_map_failure();
    std::fflush(stdout);
    // Removed before the comparison, once the load and the report are done with it; the failed
    // EXPECT_FALSE above would not return early, so this line is reached either way.
    rmdir(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not read file: " + path + ": Is a directory\n" + failure(1, 0));
}

TEST_F(MapFile, RecordsFillTheirSlotsInFileOrder) {
    // The ids 7 and 9 differ from the slots on purpose. The first sector's range 2..4 names walls
    // the file does not have, which loads, and the second covers walls 0 and 1.
    ASSERT_TRUE(load("[SECTOR]\n7 2 3 -0.5 4.25\n9 0 2 1 2\n[WALL]\n1.5 -2 3 4.5 2\n0 0 1 1 0\n"));
    // Sectors fill from slot 1, because portal 0 means a solid wall; walls fill from slot 0.
    const Sector& first = state.sectors.items[1];
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(first.first_wall, 2u);
    EXPECT_EQ(first.wall_count, 3u);
    EXPECT_FLOAT_EQ(first.floor_height, -0.5f);
    EXPECT_FLOAT_EQ(first.ceiling_height, 4.25f);
    EXPECT_EQ(state.sectors.items[2].id, 9);
    const Wall& wall = state.walls.items[0];
    EXPECT_EQ(wall.start, glm::vec2(1.5f, -2.0f));
    EXPECT_EQ(wall.end, glm::vec2(3.0f, 4.5f));
    // Kept as the slot number written in the file: it means the sector in slot 2, whose id is 9.
    EXPECT_EQ(wall.portal, 2);
}

// Compares the tables that different texts load into. memcmp sees each byte, unused slots
// included, so both loads must start from the same zeroed state.
class SameTables : public MapFile {
  protected:
    MapState tables(const std::string& text) {
        // SetUp zeroes the state once per test, but these tests load twice; without this the
        // second result could carry leftovers of the first.
        std::memset(&state, 0, sizeof state);
        EXPECT_TRUE(load(text)) << output;
        // Returns a copy, so the next load does not change the state already taken.
        return state;
    }
};

// A closed 4 by 4 room: one sector in slot 1 whose walls are slots 0 to 3, each ending where the
// next starts.
const std::string square = "# a square room\n[SECTOR]\n1 0 4 0 3\n[WALL]\n"
                           "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n";

TEST_F(SameTables, CrLfLoadsLikeLf) {
    std::string crlf;
    for (char c : square) {
        // Each newline gets a carriage return before it, on the comment and section lines as well
        // as the records.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const MapState plain = tables(square);
    const MapState windows = tables(crlf);
    EXPECT_EQ(std::memcmp(&plain, &windows, sizeof plain), 0);
}

TEST_F(SameTables, WallsBeforeSectorsLoadLikeSectorsFirst) {
    // A sector names its walls by slot number, so it can be read before they exist. The two orders
    // must give the same numbers in the same slots.
    const MapState sectors_first = tables(square);
    const MapState walls_first =
        tables("[WALL]\n0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 0\n0 4 0 0 0\n[SECTOR]\n1 0 4 0 3\n");
    EXPECT_EQ(std::memcmp(&sectors_first, &walls_first, sizeof walls_first), 0);
}

TEST_F(SameTables, IdsDoNotMatterOnlySlots) {
    const std::string walls = "[WALL]\n0 0 1 0 2\n1 0 0 0 3\n";
    MapState plain = tables("[SECTOR]\n1 0 1 0 3\n2 1 1 0 3\n3 0 0 0 3\n" + walls);
    // Id 3 sits in slot 2 here, while a wall's portal 3 means slot 3. A loader that looked portals
    // up by id would store a different number and the comparison would fail.
    MapState odd = tables("[SECTOR]\n7 0 1 0 3\n3 1 1 0 3\n9 0 0 0 3\n" + walls);
    for (std::size_t s = 0; s < SECTOR_CAPACITY; ++s) {
        // The ids are the one difference allowed, so they are cleared in both copies, for unused
        // slots too, before the bytes are compared.
        plain.sectors.items[s].id = odd.sectors.items[s].id = 0;
    }
    EXPECT_EQ(std::memcmp(&plain, &odd, sizeof odd), 0);
}

} // namespace
