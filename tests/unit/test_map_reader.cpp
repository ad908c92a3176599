// The record reading every reader shares, and the loader's message, which it
// returns and never prints.
#include "map/map.h"
#include "map/reader.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using map_reader::RecordResult;

// One line of text and what parsing it must give. The field counts from 0 and names the value at
// fault; it is 0 after a full read. The end lies right after the last value, before blanks or a
// trailing comment, so the hall row gives 15. NotFinite and TooLarge still report the end of the
// whole record: nan as field 3 gives 11, not 9. Unconverted leaves 0.
struct ParseCase {
    const char* text;
    bool sector;
    RecordResult result;
    int field;
    std::size_t end; // where the kept text begins
};

TEST(RecordParse, GivesTheValuesAndWhereTheyEnd) {
    // 4294967297 is 2^32 + 1, which would turn into portal 1 if it were merely cut to 32 bits.
    const ParseCase cases[] = {
        {"1 0 4 0 4", true, RecordResult::Read, 0, 9},
        {"1 0 4 -0.5 3.25  # hall", true, RecordResult::Read, 0, 15},
        {"1 0 4 0 4#x", true, RecordResult::Read, 0, 9},
        {"1 0 4 0", true, RecordResult::Unconverted, 4, 0},
        {"1 0 4 nan 4 # kept", true, RecordResult::NotFinite, 3, 11},
        {"0 0 2 0 0 a wall", false, RecordResult::Read, 0, 9},
        {"0 0 2 0 4294967297", false, RecordResult::TooLarge, 4, 18},
        {"0 inf 2 0 0", false, RecordResult::NotFinite, 1, 11},
        {"x", false, RecordResult::Unconverted, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        Sector sector{};
        Wall wall{};
        const map_reader::Record r = c.sector ? map_reader::parse_sector(c.text, sector)
                                              : map_reader::parse_wall(c.text, wall);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.end, c.end);
    }
    // The five values all differ, so two swapped members would show. -0.5 and 3.25 are exact in
    // binary and need no tolerance.
    Sector sector{};
    map_reader::parse_sector("7 3 4 -0.5 3.25", sector);
    EXPECT_EQ(sector.id, 7);
    EXPECT_EQ(sector.first_wall, 3u);
    EXPECT_EQ(sector.wall_count, 4u);
    EXPECT_EQ(sector.floor_height, -0.5f);
    EXPECT_EQ(sector.ceiling_height, 3.25f);
}

struct MessageCase {
    const char* text;
    bool loads;
    const char* message;
};

TEST(MapLoad, ReturnsItsMessageAndPrintsNothing) {
    const MessageCase cases[] = {
        {"[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n", true, ""},
        {"[SECTOR]\n1 0 0 0 inf\n", false, "m.txt:2: sector height is not a finite number"},
        {"[WALL]\n0 0 1 0 4294967297\n", false,
         "m.txt:2: wall portal does not fit a 32-bit integer"},
        {"[SECTOR]\n1 0 200 0 4\n", false, "m.txt:2: sector walls 0..199 run past the wall table"},
        // A short record stops the load with no line of its own.
        {"[SECTOR]\n1 0 3 x 4\n", false, ""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.text);
        MapState map{};
        // Filled beforehand, so a load that leaves the message alone fails the rows that expect it
        // empty.
        std::string message = "left over";
        testing::internal::CaptureStdout();
        const bool loaded = load_map_text(map, c.text, "m.txt", message);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(message, c.message);
    }
    MapState map{};
    std::string message;
    EXPECT_FALSE(load_map(map, "/nonexistent/m.txt", message));
    EXPECT_EQ(message, "Could not open file: /nonexistent/m.txt");
    EXPECT_EQ(map_failure_report(map), "loaded 1 sectors and 0 wallsFailed to parse map file!\n");
}

} // namespace
