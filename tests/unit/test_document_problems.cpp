// The problems of a document mapped back to what they concern, the fixes as
// operations, fixing everything for `sectormap fix`, and the history.
#include "document_support.h"

#include "document/history.h"
#include "document/operations.h"

#include <gtest/gtest.h>

namespace {

using doc::Fix;
using doc::Problem;

const char* const TWO_ROOMS_HEAD = "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n";
// A 2 x 2 room walked from (0, 0) along its south side, all four walls solid. Wall 1, from (2, 0)
// to (2, 2), is the one that faces the east room.
const char* const WEST_ROOM = "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";

// West comes first, so its walls are numbered 0 to 3 and those of east 4 to 7. An east room that
// lists the wall facing west last therefore has it as wall 7, the number the expected messages
// use.
std::string two_rooms(const std::string& west, const std::string& east) {
    return TWO_ROOMS_HEAD + west + east;
}

TEST(DocumentProblems, DiagnosticsAreMappedToTheirRecordsAndSavedLines) {
    // Walls out of order in the file: the saved lines differ from the file's.
    const doc::Document d = open_text("[SECTOR]\n1 4 4 0 4\n2 0 4 0 -0.5\n[WALL]\n"
                                      "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"
                                      "0 0 2 0 0\n2 0 2 2 3\n2 2 0 2 0\n0 2 0 0 0\n");
    // Exactly two are expected: the inverted heights of sector 2 and the portal to slot 3, of
    // which there is none. The solid wall running back from (2, 2) to (2, 0) gets no problem of
    // its own.
    const std::vector<Problem> problems = doc::find_problems(d);
    ASSERT_EQ(problems.size(), 2u) << check_text(d);
    EXPECT_EQ(problems[0].target, Problem::Sector);
    EXPECT_EQ(problems[0].sector, 1u);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_NE(problems[0].text.find("ceiling -0.5 is at or below its floor 0"), std::string::npos);
    EXPECT_EQ(problems[1].target, Problem::Wall);
    EXPECT_EQ(problems[1].sector, 0u);
    EXPECT_EQ(problems[1].wall, 1u);
    EXPECT_EQ(problems[1].line, 6); // wall 1 of sector 1 is saved as the second wall record
    ASSERT_TRUE(problems[1].fix.has_value());
    // Slot 3 is no sector, but sector 2 runs the wall back: that is the twin.
    EXPECT_EQ(problems[1].fix->kind, Fix::CompletePortal);
}

// The rooms face each other across a gap of 0.005, from x = 2 to x = 2.005. Two walls take part,
// yet one problem must come out, with the checker's own text and a fix attached to it.
TEST(DocumentProblems, NearlyCoincidingWallsAreTheCheckersOneWarningWithItsFix) {
    const doc::Document d =
        open_text(two_rooms(WEST_ROOM, "2.005 0 4 0 0\n4 0 4 2 0\n4 2 2.005 2 0\n"
                                       "2.005 2 2.005 0 0\n"));
    const MapCheck check = doc::check_document(d);
    ASSERT_EQ(check.diagnostics.size(), 1u) << check_text(d);
    const std::vector<Problem> problems = doc::find_problems(d);
    ASSERT_EQ(problems.size(), 1u) << check_text(d);
    // Comparing with the checker's text as well as with the literal below keeps the two reports
    // from drifting apart in wording.
    EXPECT_EQ(problems[0].text, check.diagnostics[0].text);
    EXPECT_EQ(problems[0].text,
              "wall 1 nearly coincides with wall 7 but does not meet it: they are no portal pair");
    EXPECT_EQ(problems[0].severity, Severity::Warning);
    EXPECT_EQ(problems[0].line, 6);
    ASSERT_TRUE(problems[0].fix.has_value());
    // The fix is named after both walls, and linking them turns two solid walls into an opening.
    // It is offered here for someone to choose; fixing everything leaves the same pair alone, as a
    // case further down expects.
    EXPECT_EQ(problems[0].fix->kind, Fix::SnapAndLink);
    EXPECT_EQ(problems[0].fix->name, "snap wall 1 onto wall 7 and link them");
}

// One map with a fault, the fix expected for it and the exact text saved afterwards. The text is
// compared whole, so a change to a wall the fix has no business with fails the case too.
struct FixCase {
    const char* name;
    std::string file;
    Fix::Kind kind; // the fix offered for the first problem that has one
    const char* fix_name;
    std::string after; // the saved text after the fix
};

// Each case must end with a map that has no diagnostics left, so the input may hold no fault
// beyond what its one fix cures.
TEST(DocumentProblems, MechanicalFixesAreOperations) {
    // Wall 1 is stored from (2, 2) to (2, 0), against the direction of its neighbours. Swapping
    // its ends joins it to wall 0's end at (2, 0) and wall 2's start at (2, 2).
    const std::string open =
        "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 2 2 0 0\n2 2 0 2 0\n0 2 0 0 0\n";
    // Wall 3 stops at (0, 0.5), short of the start of wall 0 at (0, 0). Closing moves that end by
    // 0.5 and adds no wall, so the count stays 4.
    const std::string gap =
        "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0.5 0\n";
    // Wall 1 begins and ends at (2, 0). Dropping it must also lower the sector's wall count from 5
    // to 4, or the range would run past the last wall.
    const std::string zero =
        "[SECTOR]\n1 0 5 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
    // An L-shaped room whose inward corner is (2, 2). The cut from there to (0, 0) leaves two
    // pieces of four walls: the six old ones and one new portal on either side.
    const std::string concave = "[SECTOR]\n1 0 6 0 4\n[WALL]\n0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 "
                                "0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 0 0\n";
    // The cases that cut walls also check the bookkeeping in the sector table. When wall 1 is
    // split at (2, 1), sector 1 grows from 4 walls to 5, and sector 2 must then start at wall 5
    // instead of 4.
    const std::vector<FixCase> cases = {
        {"a wall the wrong way round", open, Fix::ReverseWall, "reverse wall 1",
         "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"},
        {"an outline with a gap", gap, Fix::CloseOutline, "close sector 1's outline",
         "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"},
        {"a zero-length wall", zero, Fix::DropZeroWall, "drop zero-length wall 1",
         "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"},
        {"a concave sector", concave, Fix::SplitConcave, "split sector 1 into convex sectors",
         // Two pieces joined by a portal along the diagonal (0, 0)-(2, 2); the
         // copy keeps the id.
         "[SECTOR]\n1 0 4 0 4\n1 4 4 0 4\n[WALL]\n0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 0 0 "
         "2\n0 4 0 0 0\n0 0 2 2 1\n2 2 2 4 0\n2 4 0 4 0\n"},
        {"a portal whose twin is solid",
         two_rooms(WEST_ROOM, "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n"), Fix::CompletePortal,
         "complete the portal pair of wall 7",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n")},
        {"a portal whose twin names another slot",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 3\n"),
         Fix::CompletePortal, "complete the portal pair of wall 1",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n")},
        {"a portal against part of a longer wall",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 -2 4 -2 0\n4 -2 4 4 0\n4 4 2 4 0\n2 4 2 -2 0\n"),
         Fix::CompletePortal, "split the wall running back and complete the pair of wall 1",
         "[SECTOR]\n1 0 4 0 4\n2 4 6 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 "
         "0\n2 -2 4 -2 0\n4 -2 4 4 0\n4 4 2 4 0\n2 4 2 2 0\n2 2 2 0 1\n2 0 2 -2 0\n"},
        {"a portal along several walls running back",
         "[SECTOR]\n1 0 4 0 4\n2 4 5 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 "
         "0\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 1 0\n2 1 2 0 0\n",
         Fix::CompletePortal, "split wall 1 where the walls running back meet it and link them",
         "[SECTOR]\n1 0 5 0 4\n2 5 5 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 1 2\n2 1 2 2 2\n2 2 0 2 "
         "0\n0 2 0 0 0\n2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 1 1\n2 1 2 0 1\n"},
        {"walls that nearly coincide",
         two_rooms("0 0 2 0 0\n2 0 2 2.005 0\n2 2.005 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"),
         Fix::SnapAndLink, "snap wall 1 onto wall 7 and link them",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n")},
    };
    // The steps are the same for all cases: find the problems, apply the first fix on offer,
    // compare the saved text, then undo.
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = open_text(c.file);
        // The fix edits the document in place, so the copy is needed as the starting point of the
        // history and as the text undo must bring back.
        const doc::Document before = d;
        const std::vector<Problem> problems = doc::find_problems(d);
        // Points into the vector of problems, which stays untouched until the end of the pass, so
        // the fix can still be read while the document is being changed.
        const Problem* with_fix = nullptr;
        for (const Problem& p : problems) {
            // The null test keeps the first match although the loop runs on. Problems without a
            // fix may come earlier and are passed over.
            if (p.fix && with_fix == nullptr) {
                with_fix = &p;
            }
        }
        // Has to stop the test here, since the next lines read through the pointer. On failure the
        // checker's report shows what was found instead.
        ASSERT_NE(with_fix, nullptr) << check_text(d);
        EXPECT_EQ(with_fix->fix->kind, c.kind);
        EXPECT_EQ(with_fix->fix->name, c.fix_name);
        const doc::Result r = doc::apply_fix(d, *with_fix->fix);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(doc::write_document(d), c.after);
        // An empty report means the fix cured its fault without causing another, which the text
        // comparison alone would not tell if the expected text were itself faulty.
        EXPECT_EQ(check_text(d), "");
        // One step of undo, like any other.
        doc::History history(before);
        // However many walls the fix touched, it is committed once under the step name the
        // operation returned, so a single undo must restore the whole map.
        history.commit(d, {}, r.step);
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(doc::write_document(history.document()), doc::write_document(before));
    }
}

// Two faults, one curable. Wall 1 is a portal along part of wall 7, which can be split to fit;
// sector 3 has its ceiling at -1 under a floor at 0, and no value for it follows from the map, so
// it must be reported as left.
TEST(DocumentProblems, FixEverythingSaysWhatItChangedAndWhatItLeft) {
    doc::Document d = open_text("[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n3 8 4 0 -1\n[WALL]\n"
                                "0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n"
                                "2 -2 4 -2 0\n4 -2 4 4 0\n4 4 2 4 0\n2 4 2 -2 0\n"
                                "10 0 12 0 0\n12 0 12 2 0\n12 2 10 2 0\n10 2 10 0 0\n");
    const doc::FixReport report = doc::fix_everything(d);
    // Wall 7 runs from (2, 4) down to (2, -2), against wall 1, so the cuts are named in the order
    // (2, 2), (2, 0). The second message adds the end points because wall 7 is three pieces by
    // then and the number alone would not say which one took the portal.
    EXPECT_EQ(report.changes,
              (std::vector<std::string>{
                  "split wall 7 at (2, 2) and (2, 0) for the portal pair of wall 1",
                  "wall 7 (the piece from (2, 2) to (2, 0)): portal 0 -> 1, twin of wall 1"}));
    ASSERT_EQ(report.left.size(), 1u);
    EXPECT_EQ(report.left[0].target, Problem::Sector);
    EXPECT_EQ(report.left[0].sector, 2u);
    EXPECT_NE(report.left[0].text.find("ceiling -1 is at or below its floor 0"), std::string::npos);
}

// The messages are compared in order and in full: what was changed, what was left, and the text
// saved in the end. Nothing may be altered without a line in the changes.
struct FixEverythingCase {
    const char* name;
    std::string file;
    std::vector<std::string> changes;
    std::vector<std::string> left; // "LINE: TEXT", the line the file's
    std::string fixed;             // the saved text; "" for the file's canonical text
};

// The map file page's two rooms: a 4 x 4 room, a raised alcove to the north.
const char* const README_ROOMS = "[SECTOR]\n1 0 4 0 3\n2 4 4 0.5 2.5\n[WALL]\n"
                                 "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 2\n0 4 0 0 0\n"
                                 "0 4 4 4 1\n4 4 4 6 0\n4 6 0 6 0\n0 6 0 4 0\n";

// Replaces the first occurrence only, so the text searched for must not turn up earlier in the
// map. If it is missing, the test is marked as failed and the text comes back unchanged. EXPECT is
// used since ASSERT returns without a value and cannot stand in a function returning a string.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Several cases expect no change at all: where two repairs are equally good, or one would open a
// way between rooms, the map stays as it is and the problem is listed.
TEST(DocumentProblems, FixEverythingChangesOnlyWhatItCanJustifyAndSaysSo) {
    // Three rooms, the middle one 0.005 thick, every wall solid: each wall has
    // an exact twin, and one beside it across the thin room.
    const std::string thin_west = "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
    // Here the east room begins at x = 2.005. With the thin room present its last wall has an
    // exact twin there; without it, the nearest wall is the west room's at x = 2, and the near
    // miss is reported.
    const std::string thin_east = "2.005 0 4 0 0\n4 0 4 2 0\n4 2 2.005 2 0\n2.005 2 2.005 0 0\n";
    // Its wall at x = 2.005 runs back along the east room's and its wall at x = 2 along the west
    // room's. Snapping across the 0.005 between them would crush this room, so both orders of the
    // sectors expect silence.
    const std::string thin = "2 0 2.005 0 0\n2.005 0 2.005 2 0\n2.005 2 2 2 0\n2 2 2 0 0\n";
    const std::string three = "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n";
    // Wall and line numbers in the messages count from the file as opened. In the shifted range
    // case the extra wall pushes the last one to number 8, outside sector 2's walls 4 to 7, yet
    // the sector table is expected to stay as written.
    const std::vector<FixEverythingCase> cases = {
        {"a thin room between two, west first", three + thin_west + thin_east + thin, {}, {}, ""},
        {"a thin room between two, the thin one first",
         three + thin + thin_west + thin_east,
         {},
         {},
         ""},
        {"two solid walls 0.005 apart: linking them would open a way",
         "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n[WALL]\n" + thin_west + thin_east,
         {},
         {"6: wall 1 nearly coincides with wall 7 but does not meet it: they are no portal pair"},
         ""},
        // Sector 3 uses sector 1's walls: its copy of wall 2 claims wall 4 as
        // its twin as much as sector 1's does. Completing either pair undoes the other.
        {"two sectors claiming one twin",
         replaced(README_ROOMS, "2 4 4 0.5 2.5\n", "2 4 4 0.5 2.5\n3 0 4 0 3\n"),
         {},
         {"4: sector 3 overlaps sector 1 over an area of 16: the lower slot, 1, wins where they "
          "overlap",
          "8: wall 2 is a portal from sector 3 to sector 2, but no wall of sector 2 runs back from "
          "(0, 4) to (4, 4) with portal 3"},
         ""},
        // Wall 3 starts at (0, 3): closing from wall 2's end keeps its portal pair.
        {"a gap beside a portal",
         replaced(README_ROOMS, "0 4 0 0 0\n", "0 3 0 0 0\n"),
         {"close sector 1's outline", "wall 3: (0, 3) to (0, 0) -> (0, 4) to (0, 0)"},
         {},
         README_ROOMS},
        // Both walls at the gap run along walls of other sectors: closing
        // cannot keep both, and the pair lost is told from both sides.
        {"a gap between two portals",
         "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n"
         "0 0 4 0 0\n4 0 4 4 0\n4 4 0 4 2\n0 3 0 0 3\n"
         "0 4 4 4 1\n4 4 4 6 0\n4 6 0 6 0\n0 6 0 4 0\n"
         "0 0 0 3 1\n0 3 -2 3 0\n-2 3 -2 0 0\n-2 0 0 0 0\n",
         {"close sector 1's outline", "wall 2: (4, 4) to (0, 4) -> (4, 4) to (0, 3)",
          "wall 2: portal 2 -> 0, no wall runs back", "wall 4: portal 1 -> 0, no wall runs back"},
         {},
         "[SECTOR]\n1 0 4 0 3\n2 4 4 0 3\n3 8 4 0 3\n[WALL]\n"
         "0 0 4 0 0\n4 0 4 4 0\n4 4 0 3 0\n0 3 0 0 3\n"
         "0 4 4 4 0\n4 4 4 6 0\n4 6 0 6 0\n0 6 0 4 0\n"
         "0 0 0 3 1\n0 3 -2 3 0\n-2 3 -2 0 0\n-2 0 0 0 0\n"},
        // A wall inserted in sector 1 shifts sector 2's: which walls are
        // whose is the author's to say.
        {"a shifted range",
         replaced(README_ROOMS, "0 0 4 0 0\n", "0 0 2 0 0\n2 0 4 0 0\n"),
         {},
         {"3: sector 2's walls start at 5? its first wall 4 does not join its outline: the rest "
          "of this report reads its walls one later",
          "8: wall 3 ends at (0, 4), but the first wall of sector 1 starts at (0, 0): the outline "
          "is not closed",
          "9: wall 4 is in no sector's range: the viewer ignores it"},
         ""},
        // The snap moves the corner the portal ends at, and wall 2 with it.
        {"a portal nearly meeting the wall it names",
         two_rooms("0 0 2 0 0\n2 0 2 2.005 2\n2 2.005 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"),
         {"snap wall 1 onto the wall beside it and link them",
          "wall 2: (2, 2.005) to (0, 2) -> (2, 2) to (0, 2)",
          "wall 7: portal 0 -> 1, twin of wall 1"},
         {},
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n")},
        // The piece that takes the portal is a new sector: the wall facing it follows.
        {"a concave sector with a portal",
         "[SECTOR]\n1 0 6 0 4\n2 6 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 4 2 0\n4 2 4 4 "
         "2\n4 4 0 4 0\n0 4 0 0 0\n4 2 6 2 0\n6 2 6 4 0\n6 4 4 4 0\n4 4 4 2 1\n",
         {"split sector 1 into convex sectors 1 and 3", "wall 9: portal 1 -> 3, twin of wall 3"},
         {},
         "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n1 8 4 0 4\n[WALL]\n0 4 0 0 0\n0 0 2 0 0\n2 0 2 2 "
         "0\n2 2 0 4 3\n4 2 6 2 0\n6 2 6 4 0\n6 4 4 4 0\n4 4 4 2 3\n0 4 2 2 1\n2 2 4 2 0\n4 2 4 "
         "4 2\n4 4 0 4 0\n"},
        // Sector 1's walls come second in the file: the messages give the
        // file's wall numbers and lines, not the saved text's.
        {"walls out of slot order",
         "[SECTOR]\n1 4 4 0 4\n2 0 4 0 4\n[WALL]\n"
         "2 0 4 0 0\n4 0 4 2 1\n4 2 2 2 0\n2 2 2 0 0\n"
         "0 0 2 0 0\n2 0 2 2 3\n2 2 0 2 0\n0 2 0 0 0\n",
         {"wall 5: portal 3 -> 2, twin of wall 3", "wall 3: portal 0 -> 1, twin of wall 5"},
         {"6: wall 1 is a portal from sector 2 to sector 1, but no wall of sector 1 runs back "
          "from (4, 2) to (4, 0) with portal 2"},
         "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n"
         "0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n"
         "2 0 4 0 0\n4 0 4 2 1\n4 2 2 2 0\n2 2 2 0 1\n"},
    };
    for (const FixEverythingCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = open_text(c.file);
        // Taken before fixing, because the document is changed in place. Saving can reorder walls,
        // so an untouched document is compared with this and not with the text of the file.
        const std::string canonical = doc::write_document(d);
        const doc::FixReport report = doc::fix_everything(d);
        EXPECT_EQ(report.changes, c.changes);
        std::vector<std::string> left;
        for (const Problem& p : report.left) {
            // Line and text are joined so that one comparison covers both, along with the number
            // and order of the problems left.
            left.push_back(std::to_string(p.line) + ": " + p.text);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(doc::write_document(d), c.fixed.empty() ? canonical : c.fixed);
    }
}

// A fix may be applied to a document that has changed since it was offered, so it is tested again
// when applied. Here the outline has no gap to close.
TEST(DocumentProblems, AFixThatCannotHoldIsRefused) {
    doc::Document d = open_text("[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 "
                                "0\n0 2 0 0 0\n");
    const doc::Document before = d;
    Fix fix{Fix::CloseOutline, 0, 0, "close"};
    const doc::Result r = doc::apply_fix(d, fix);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "sector 1's outline is closed already");
    // A refusal must leave no trace: the document equals the copy taken before, not merely one
    // that saves to the same text.
    EXPECT_TRUE(d == before);
    // Index 4 is past the one sector there is. The reason speaks of sector 5, since messages count
    // from one.
    fix.sector = 4;
    EXPECT_EQ(doc::apply_fix(d, fix).reason, "sector 5 does not exist");
}

// Three sectors are drawn, one step apiece, and the saved text is kept after each. Entry n of
// texts is then the document at step n, with entry 0 the empty start.
TEST(DocumentHistory, UndoRedoAndGoingToAStep) {
    doc::Document d;
    doc::History history(d);
    std::vector<std::string> texts = {doc::write_document(d)};
    for (int i = 0; i < 3; ++i) {
        const doc::Result r = doc::draw_sector(d, square(static_cast<float>(3 * i), 0));
        ASSERT_TRUE(r.ok);
        // The third list of the selection holds sector indices. Step 1 is committed with sector 0
        // selected, step 2 with sector 1 and step 3 with sector 2, which is how the checks below
        // tell the snapshots apart.
        history.commit(d, {{}, {}, {static_cast<std::size_t>(i)}}, r.step);
        texts.push_back(doc::write_document(d));
    }
    // The starting document counts as step 0, so three commits make four steps and the first
    // drawing is at index 1.
    EXPECT_EQ(history.steps().size(), 4u);
    EXPECT_EQ(history.steps()[1].name, "draw sector");
    EXPECT_TRUE(history.edited());

    // Selecting is no step, but is kept with the snapshot.
    history.select({{}, {}, {0, 1, 2}});
    EXPECT_EQ(history.steps().size(), 4u);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(doc::write_document(history.document()), texts[2]);
    // Undo goes back to step 2 and brings the selection committed there, sector 1, not the three
    // sectors selected since.
    EXPECT_EQ(history.selection().sectors, std::vector<std::size_t>{1});
    ASSERT_TRUE(history.redo());
    // The selection made after step 3 has replaced the one committed with it, so redo returns all
    // three sectors.
    EXPECT_EQ(history.selection().sectors, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_FALSE(history.redo());

    // Steps 0 to 3 exist. At step 0 there is nothing to undo, and step 4 is refused because it is
    // one past the end.
    ASSERT_TRUE(history.go_to(0));
    EXPECT_EQ(doc::write_document(history.document()), texts[0]);
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.go_to(4));
    // The saved mark is set on step 0 while three later steps still exist, so being edited depends
    // on where the history stands and not on whether it has steps.
    history.mark_saved();
    EXPECT_FALSE(history.edited());

    // A new step after undoing drops the steps undone.
    ASSERT_TRUE(history.go_to(1));
    // A copy, so changing the id leaves the snapshot of step 1 as it was until the commit adds the
    // result as a step of its own.
    doc::Document other = history.document();
    ASSERT_TRUE(doc::set_sector_id(other, 0, 9).ok);
    history.commit(other, {}, "set id");
    // Steps 2 and 3 are dropped and the new one takes their place, leaving steps 0, 1 and 2 with
    // nothing to redo.
    EXPECT_EQ(history.steps().size(), 3u);
    EXPECT_FALSE(history.can_redo());
    EXPECT_TRUE(history.edited());
    ASSERT_TRUE(history.go_to(0));
    // Going back to the step marked as saved clears the edited state without saving again, even
    // though the steps after it have been replaced.
    EXPECT_FALSE(history.edited());
}

} // namespace
