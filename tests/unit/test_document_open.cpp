// What opening keeps of a file that the document cannot hold as it is, what
// the open report says about it, and what a save writes.
#include "document_support.h"

#include "document/operations.h"
#include "map/map.h"

#include <gtest/gtest.h>

namespace {

// A file's text and what opening and saving make of it. The saved text must be canonical itself,
// because the test opens it again and expects the same bytes back.
struct OpenCase {
    std::string name;
    std::string file;
    std::string report; // a part of the open report's only line, or "" for none
    std::string saved;  // the canonical text
};

// A closed outline, counter-clockwise, with each wall ending where the next starts and no portals.
// It ends in a newline, so more lines can follow directly.
const char* const ROOM_WALLS = "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";

// Joins the texts as they are: `before` has to end with the [WALL] line, or with whole lines after
// it, for the four walls to be read as walls.
std::string with_walls(const std::string& before, const std::string& after = "") {
    return before + ROOM_WALLS + after;
}

TEST(DocumentOpen, WhatTheDocumentCannotHoldIsKeptAndReported) {
    // A sector record holds its number, first wall, wall count, floor and ceiling. This one takes
    // walls 0 to 3, which leaves the last two to no sector.
    const std::string loose_file = with_walls("# loose\n[SECTOR]\n1 0 4 0 4\n[WALL]\n",
                                              "# spare walls\n5 5 6 6 0\n6 6 7 7 0\n");
    // Both records start at wall 0 with 4 walls. In the saved text the second starts at wall 4,
    // where its own copy follows.
    const std::string shared_file = with_walls("[SECTOR]\n1 0 4 0 4\n2 0 4 1 5\n[WALL]\n");
    const std::string shared_saved =
        with_walls("[SECTOR]\n1 0 4 0 4\n2 4 4 1 5\n[WALL]\n", ROOM_WALLS);
    // Wall 0 ends at (2, 0) but wall 1 starts at (2, 2), so the outline is broken although each
    // wall is a valid record.
    const std::string open_file = "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 2 2 0 0\n2 2 0 2 "
                                  "0\n0 2 0 0 0\n";
    // Sector 1's east wall leads to sector 2, but the wall on the same line in sector 2 has portal
    // 0. Opening must neither complete the pair nor remove its one side.
    const std::string half_file = "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 "
                                  "2\n2 2 0 2 0\n0 2 0 0 0\n"
                                  "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n";
    // Sector 1 uses walls 4 to 7 and sector 2 walls 0 to 3. Saving writes walls in sector order,
    // so the first-wall numbers change places and each comment moves with the record below it.
    const std::string reordered_file =
        "# rooms\n\n[SECTOR]\n# the west room\n1 4 4 0 4 # west\n\n# the east room\n2 0 4 0 "
        "4\n[WALL]\n# east walls first\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n# west "
        "walls\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0 trailing words\n# the end\n";
    // Text after a record gets a gap of two spaces where there is room, and the comment after the
    // last record stays at the end.
    const std::string reordered_saved =
        "# rooms\n\n[SECTOR]\n# the west room\n1 0 4 0 4  # west\n\n# the east room\n2 4 4 0 "
        "4\n[WALL]\n# west walls\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0  trailing words\n# "
        "east walls first\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n# the end\n";
    // The viewer reads 1023 characters at a time: the rest is a comment of its own.
    const std::string long_comment = "# " + std::string(1021, 'x') + "# continued\n";
    const std::string long_file = "[SECTOR]\n" + long_comment + "1 0 4 0 4\n[WALL]\n" + ROOM_WALLS;
    // The first piece is "# " and 1021 letters, 1023 characters in all. The save ends it with a
    // newline of its own, and the second piece starts with "#", so it is still a comment.
    const std::string long_saved = "[SECTOR]\n" + long_comment.substr(0, 1023) + "\n" +
                                   long_comment.substr(1023) + "1 0 4 0 4\n[WALL]\n" + ROOM_WALLS;
    // A record line of 1022 characters and its newline fits one read; with the
    // numbers in their shortest form the text after them keeps a gap only as
    // far as the line still fits, and goes on a line of its own where it cannot.
    const std::string comment = "#" + std::string(1009, 'c') + "END";
    // The record's 9 characters and the comment's 1 + 1009 + 3 = 1013 make 1022. There is no room
    // for even one space, so the text must stay right against the number.
    const std::string long_record =
        "[SECTOR]\n1 0 4 0 3" + comment + "\n[WALL]\n" + std::string(ROOM_WALLS);
    // One letter fewer makes room for one space: 10 + 1 + 1011 = 1022. The usual gap of two would
    // pass the limit, so one is kept.
    const std::string spaced_record =
        "[SECTOR]\n1 0 4 0 3 #" + comment.substr(2) + "\n[WALL]\n" + std::string(ROOM_WALLS);
    // "1e9" is written as "1e+09", two characters longer, so the line would grow from 1022 to
    // 1024. The text here starts with a letter, not "#", so the line it moves to needs "# " in
    // front to be a comment.
    const std::string longer_numbers =
        "[SECTOR]\n1 0 4 0 1e9" + comment.substr(2) + "\n[WALL]\n" + std::string(ROOM_WALLS);
    const std::string longer_numbers_saved =
        "[SECTOR]\n# " + comment.substr(2) + "\n1 0 4 0 1e+09\n[WALL]\n" + std::string(ROOM_WALLS);
    // Each report text is only a part of the message, with a line number where that matters. In
    // the case of the signed zeros, -0 equals 0 as a float, so the outline counts as closed and
    // nothing is reported, yet the signs are kept and "-0.0" is written as "-0". Where a repeated
    // section line has words around it, only the name is cut out, which leaves two spaces in "#
    // [x]  again".
    const std::vector<OpenCase> cases = {
        {"a record's long comment", long_record, "", long_record},
        {"a record's long comment after one space", spaced_record, "", spaced_record},
        {"a record's text that the shortest numbers leave no room for", longer_numbers,
         "test.map:2: the text after the sector record's values does not fit its line with the "
         "numbers in their shortest form: it is saved on a comment line before it",
         longer_numbers_saved},
        {"a repeated section line with more on it",
         with_walls("[SECTOR]\n1 0 4 0 4\n[WALL]\n  [WALL] # the alcove\n"),
         "the repeated line is left out, the rest of it kept as a comment line",
         with_walls("[SECTOR]\n1 0 4 0 4\n[WALL]\n# the alcove\n")},
        {"a repeated section line with words around its name",
         with_walls("[SECTOR]\n1 0 4 0 4\n[WALL]\n[x] [WALL] again\n"),
         "the rest of it kept as a comment line",
         with_walls("[SECTOR]\n1 0 4 0 4\n[WALL]\n# [x]  again\n")},
        {"an end that is the next start but for the sign of a zero",
         "[SECTOR]\n1 0 4 0 3\n[WALL]\n2 0 2 2 0\n2 2 -2 2 0\n-2 2 0 -0 0\n-0.0 0 2 -0 0\n", "",
         "[SECTOR]\n1 0 4 0 3\n[WALL]\n2 0 2 2 0\n2 2 -2 2 0\n-2 2 0 -0 0\n-0 0 2 -0 0\n"},
        {"walls no sector uses", loose_file,
         "walls 4..5 are in no sector's range (the viewer ignores them): they are kept as they "
         "are and saved after the sectors' walls",
         loose_file},
        {"two sectors sharing one range of walls", shared_file,
         "walls 0..3 are in the ranges of sectors 1 and 2: each sector is saved with its own copy",
         shared_saved},
        {"an open outline", open_file,
         "sector 1's outline does not close: its walls are kept as the file gives them", open_file},
        {"a half-made portal, kept as it is", half_file, "", half_file},
        {"walls out of order: comments and trailing text go with their records", reordered_file, "",
         reordered_saved},
        {"walls out of order, a blank line before the ones written first",
         "[SECTOR]\n1 4 4 0 4\n2 0 4 0 4\n[WALL]\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 "
         "0\n\n# west\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n",
         "",
         "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n\n# west\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 "
         "0\n0 2 0 0 0\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"},
        {"carriage returns",
         "[SECTOR]\r\n1 0 4 0 4 # a\r\n[WALL]\r\n0 0 2 0 0\r\n2 0 2 2 0\r\n2 2 0 2 0\r\n0 2 0 0 "
         "0\r\n",
         "carriage returns at line ends are left out",
         "[SECTOR]\n1 0 4 0 4  # a\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"},
        {"a repeated section line", with_walls("[SECTOR]\n1 0 4 0 4\n[SECTOR]\n[WALL]\n"),
         "the section line is repeated", with_walls("[SECTOR]\n1 0 4 0 4\n[WALL]\n")},
        {"lines the viewer skips before any section",
         with_walls("stray 1 2 3\n[FOO]\n[SECTOR] sectors\n1 0 4 0 4\n[WALL]\n"), "",
         with_walls("stray 1 2 3\n[FOO]\n[SECTOR] sectors\n1 0 4 0 4\n[WALL]\n")},
        {"a line read in pieces", long_file, "is longer than 1023 characters", long_saved},
        {"sections in the other order",
         with_walls("# walls first\n[WALL]\n", "[SECTOR]\n1 0 4 0 4\n"), "",
         with_walls("# walls first\n[SECTOR]\n1 0 4 0 4\n[WALL]\n")},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document d = open_text(c.file);
        if (c.report.empty()) {
            // The first entry is read only when the check fails, and then the report has at least
            // one.
            EXPECT_TRUE(d.open_report.empty()) << d.open_report[0].text;
        } else {
            // Exactly one entry is allowed, so a second, unexpected report fails too. The
            // assertion ends the whole test, and the cases after it do not run.
            ASSERT_EQ(d.open_report.size(), 1u);
            // Puts the file name and line number in front of the text, so that a case can also
            // check which line is reported.
            const std::string told =
                "test.map:" + std::to_string(d.open_report[0].line) + ": " + d.open_report[0].text;
            EXPECT_NE(told.find(c.report), std::string::npos) << told;
        }
        const std::string saved = doc::write_document(d);
        EXPECT_EQ(saved, c.saved);
        // The save loads as the viewer loaded the file, up to the order of the walls.
        const doc::Document again = open_text(saved);
        // The report is about the file as it was: the text saved from a file with carriage returns
        // has none left to tell of, and the documents must still be equal.
        EXPECT_TRUE(again == d);
        EXPECT_EQ(doc::write_document(again), saved);
    }
}

TEST(DocumentOpen, AnOpenOutlineIsClosedByTheFirstEditOfItsSector) {
    // Wall 3 ends at (0, 0.5) while wall 0 starts at (0, 0), a gap of half a unit.
    doc::Document d =
        open_text("[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0.5 0\n");
    ASSERT_FALSE(d.sectors[0].open_ends.empty());
    // Moves the third corner of the first sector from (2, 2) to (2.5, 2). That corner is not at
    // the gap, so this shows that an edit anywhere in the sector closes its outline: the last wall
    // then ends at 0 0.
    ASSERT_TRUE(doc::move_points(d, {{0, 2}}, {0.5f, 0}).ok);
    EXPECT_TRUE(d.sectors[0].open_ends.empty());
    EXPECT_EQ(doc::write_document(d),
              "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2.5 2 0\n2.5 2 0 2 0\n0 2 0 0 0\n");
}

// Wall 3 ends at (0, -0) where wall 0 starts at (0, 0).
TEST(DocumentOpen, AnEndSignedOtherwiseThanTheNextStartIsKeptUntilTheSectorIsEdited) {
    doc::Document d =
        open_text("[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 -0 0\n");
    // A sector drawn beside it splits the wall; the piece at the end keeps it.
    ASSERT_TRUE(doc::draw_sector(d, {{-2, 0.5f}, {0, 0.5f}, {0, 1.5f}, {-2, 1.5f}}).ok);
    // The new sector's right side covers x = 0 from 0.5 to 1.5, so the wall from (0, 2) down to
    // (0, -0) becomes three, with the middle one leading to sector 2. Sector 1 grows from 4 walls
    // to 6, and sector 2 therefore starts at wall 6.
    const std::string start =
        "[SECTOR]\n1 0 6 0 4\n2 6 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 "
        "0\n0 2 0 1.5 0\n0 1.5 0 0.5 2\n0 0.5 0 -0 0\n";
    // Only the beginning is compared; the walls of the drawn sector come after it and are not the
    // subject here.
    EXPECT_EQ(doc::write_document(d).substr(0, start.size()), start);
    // A move by nothing still counts as an edit of the sector, and the last wall then takes its
    // end from the first corner, 0 0 without the sign.
    ASSERT_TRUE(doc::move_points(d, {{0, 0}}, {0, 0}).ok);
    EXPECT_NE(doc::write_document(d).find("0 0.5 0 0 0\n"), std::string::npos);
}

TEST(DocumentOpen, SharedWallsThatDoNotFitTheTableTwiceOpenButCannotBeSaved) {
    // The 70 walls run in a straight line from x = 0 to x = 70 and fit the table once. With a copy
    // for each sector they make 140, over the 128 it holds.
    std::string file = "[SECTOR]\n1 0 70 0 4\n2 0 70 0 4\n[WALL]\n";
    for (int i = 0; i < 70; ++i) {
        file += std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0 0\n";
    }
    const doc::Document d = open_text(file);
    // Open outlines (a line of walls), walls in two ranges, and the limit.
    ASSERT_EQ(d.open_report.size(), 4u);
    // The limit is reported last, after the two open outlines and the shared range.
    EXPECT_EQ(d.open_report.back().text,
              "with a copy of the shared walls for each sector the map has 140 walls, and the "
              "table holds 128: it cannot be saved until sectors are deleted");
    doc::Compiled compiled;
    std::string reason;
    EXPECT_FALSE(doc::compile_document(d, compiled, reason));
    EXPECT_EQ(reason, "too many walls: the map has 140, and the table holds 128");
    const std::vector<doc::Problem> problems = doc::find_problems(d);
    // The open outlines add no problems of their own here: one error is all that is expected.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].severity, Severity::Error);
    // Deleting a sector makes it fit.
    doc::Document fewer = d;
    // Index 1 is sector 2. Its copy goes with it, which leaves 70 walls, well within the table.
    ASSERT_TRUE(doc::delete_sectors(fewer, {1}).ok);
    EXPECT_TRUE(doc::compile_document(fewer, compiled, reason));
}

TEST(DocumentOpen, MapsTheViewerRefusesDoNotOpen) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"[SECTOR]\n1 0 4 0\n",
         "test.map:2: error: sector record: ceiling_height is missing or not a number"},
        {"[SECTOR]\n1 126 4 0 4\n",
         "test.map:2: error: sector walls 126..129 run past the wall table"},
        {"[WALL]\n0 0 1 1 40\n[SECTOR]\n1 0 1 0 4\n",
         "test.map:2: error: wall portal 40 names no sector slot"},
    };
    for (const auto& c : cases) {
        doc::Document d;
        std::string reason;
        // The whole reason is compared, line number included. In the second case walls 126 to 129
        // are asked for, while the last slot of a table of 128 is 127.
        EXPECT_FALSE(doc::open_document(c.file, "test.map", d, reason));
        EXPECT_EQ(reason, c.reason);
    }
    doc::Document d;
    std::string reason;
    // Nothing has been read from a file that cannot be opened, so this reason gives the path and
    // the system's error text but no line number.
    EXPECT_FALSE(doc::open_document_file("/nonexistent/map.txt", d, reason));
    EXPECT_EQ(reason, "cannot open /nonexistent/map.txt: No such file or directory");
}

} // namespace
