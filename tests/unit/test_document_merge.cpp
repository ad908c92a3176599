// Comparing and merging maps as rooms: the differences' words, the merge's
// cases, and the properties every merge keeps.
#include "operation_table.h"

#include "document/differences.h"
#include "document/merge.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace operation_table;

// The three rooms are 2 by 2 squares: ROOM and EAST share the wall x = 2, ROOM and NORTH share y =
// 2. Cases that move or remove one of them therefore change portals as well as corners, and the
// expected texts below depend on these exact coordinates.
const std::vector<glm::vec2> ROOM = square(0, 0);  // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0);  // beside ROOM
const std::vector<glm::vec2> NORTH = square(0, 2); // above ROOM

// The changes as "LINE_A LINE_B TEXT" lines.
std::string told(const Document& a, const Document& b) {
    // One line for each difference, in the order doc::differences gives them, so a test also fixes
    // that order. A line number of 0 means the record has no place on that side: "0 4" for an
    // added sector, "3 0" for a removed one.
    std::string out;
    for (const doc::Difference& d : doc::differences(a, b)) {
        out += std::to_string(d.line_a) + " " + std::to_string(d.line_b) + " " + d.text + "\n";
    }
    return out;
}

// Written and opened again: the form a file of it has.
Document canonical(const Document& d) {
    // Merge and difference tests compare documents after this round trip, because a document fresh
    // from an operation need not equal the one its own text opens as.
    return open_text(doc::write_document(d));
}

const char* const TWO_ROOMS = "[SECTOR]\n"
                              "1 0 4 0 4\n"
                              "2 4 4 0 4\n"
                              "[WALL]\n"
                              "0 0 2 0 0\n"
                              "2 0 2 2 2\n"
                              "2 2 0 2 0\n"
                              "0 2 0 0 0\n"
                              "2 0 4 0 0\n"
                              "4 0 4 2 0\n"
                              "4 2 2 2 0\n"
                              "2 2 2 0 1\n";

TEST(DocumentDifferences, SaysWhatChangedInRooms) {
    // The edit gets a copy of the base and returns its Result, so an edit that was refused fails
    // the case by itself instead of showing up as a missing difference.
    struct Case {
        const char* name;
        std::function<Result(Document&)> edit;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Document&) { Result r; r.ok = true; return r; }, ""},
        {"a floor and a ceiling",
         [](Document& d) { return doc::set_heights(d, {1}, 0.5f, 3.0f); },
         "3 3 sector 2: floor 0 -> 0.5\n3 3 sector 2: ceiling 4 -> 3\n"},
        {"an id", [](Document& d) { return doc::set_sector_id(d, 0, 9); },
         "2 2 sector 1: id 1 -> 9\n"},
        {"a room added beside another",
         [](Document& d) { return doc::draw_sector(d, square(4, 0)); },
         "10 11 sector 2: portal made at wall 5 onto sector 3\n"
         "0 4 sector 3 added: 4 corners, floor 0, ceiling 4\n"},
        {"a room removed",
         [](Document& d) { return doc::delete_sectors(d, {1}); },
         "6 5 sector 1: portal closed at wall 1 (it opened onto sector 2)\n"
         "3 0 sector 2 removed\n"},
        {"a room moved away",
         [](Document& d) { return doc::move_sectors(d, {1}, {1, 0}); },
         "6 6 sector 1: portal closed at wall 1 (it opened onto sector 2)\n"
         "3 3 sector 2: moved by (1, 0)\n"},
        {"a wall split",
         [](Document& d) { return doc::split_wall(d, {0, 0}, {1, 0}); },
         "5 6 sector 1: wall 0 split at (1, 0)\n"},
        {"a room reshaped",
         [](Document& d) { return doc::place_point(d, {1, 1}, {5, 0}); },
         "3 3 sector 2: reshaped: 4 corners -> 4 corners\n"},
        {"a portal sealed",
         [](Document& d) { return doc::set_sealed(d, {0, 1}, true); },
         "6 6 sector 1: portal closed at wall 1 (it opened onto sector 2)\n"},
        {"the whole map moved",
         [](Document& d) { return doc::move_sectors(d, {0, 1}, {-1, 0}); },
         "2 2 the whole map moved by (-1, 0), so the start's view changed\n"},
    };
    const Document base = open_text(TWO_ROOMS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so no edit builds on the one before it.
        Document b = base;
        const Result r = c.edit(b);
        ASSERT_TRUE(r.ok) << r.reason;
        // Only the edited side needs canonical, since the base was itself opened from text.
        EXPECT_EQ(told(base, canonical(b)), c.expected);
    }
}

TEST(DocumentDifferences, RenumberedOrReorderedSaysThatAlone) {
    const Document a = open_text(TWO_ROOMS);
    // The two rooms trade places with their ids, and both portals are renumbered to match. Only
    // the new sector numbers may be reported: a portal that still leads to the same room is no
    // change, although its number in the file differs.
    const Document swapped = open_text("[SECTOR]\n"
                                       "2 0 4 0 4\n"
                                       "1 4 4 0 4\n"
                                       "[WALL]\n"
                                       "2 0 4 0 0\n"
                                       "4 0 4 2 0\n"
                                       "4 2 2 2 0\n"
                                       "2 2 2 0 2\n"
                                       "0 0 2 0 0\n"
                                       "2 0 2 2 1\n"
                                       "2 2 0 2 0\n"
                                       "0 2 0 0 0\n");
    EXPECT_EQ(told(a, swapped), "3 2 sector 2 is now sector 1\n2 3 sector 1 is now sector 2\n");
    // Sector 1 now starts at (2, 0), so its portal is wall 0 where it was wall 1. Comparing walls
    // by index would report a portal closed and another made.
    const Document rotated = open_text("[SECTOR]\n"
                                       "1 0 4 0 4\n"
                                       "2 4 4 0 4\n"
                                       "[WALL]\n"
                                       "2 0 2 2 2\n"
                                       "2 2 0 2 0\n"
                                       "0 2 0 0 0\n"
                                       "0 0 2 0 0\n"
                                       "2 0 4 0 0\n"
                                       "4 0 4 2 0\n"
                                       "4 2 2 2 0\n"
                                       "2 2 2 0 1\n");
    EXPECT_EQ(told(a, rotated), "2 2 sector 1: walls listed from another corner\n");
}

TEST(DocumentDifferences, MatchesByOutlineThenByOverlap) {
    // A room drawn again a little larger is the same room reshaped; one
    // drawn elsewhere is another room.
    const Document a = drawn({ROOM, NORTH});
    // The shared edge from (0, 2) to (2, 2) stays, so the portal is not mentioned; only the far
    // side moves from y = 4 to y = 5.
    const Document grown = drawn({ROOM, {{0, 2}, {2, 2}, {2, 5}, {0, 5}}});
    EXPECT_EQ(told(a, grown), "3 3 sector 2: reshaped: 4 corners -> 4 corners\n");
    // This square has no area in common with NORTH, so it cannot be matched to it: the old room
    // counts as removed, the new one as added, and ROOM loses its portal.
    const Document elsewhere = drawn({ROOM, square(5, 5)});
    EXPECT_EQ(told(a, elsewhere), "7 7 sector 1: portal closed at wall 2 (it opened onto sector 2)\n"
                                  "0 3 sector 2 added: 4 corners, floor 0, ceiling 4\n"
                                  "3 0 sector 2 removed\n");
    // The first room now covers 3 to 5 on both axes and leaves the start point (1, 1) uncovered.
    // Other differences are told too, so the test looks for this one sentence within them.
    const Document moved_start = drawn({square(3, 3), NORTH});
    EXPECT_NE(told(a, moved_start).find("the start is now in no sector (it was in sector 1)"),
              std::string::npos);
}

// The walls whose pairing is not the editor's: "S.K" for wall K of sector S
// (a portal or a sealed wall with no twin, or a shared edge left solid).
std::string unpaired(const Document& d) {
    // Empty means that every wall is paired as it should be. Sectors are written from 1 and walls
    // from 0 within their sector, each followed by a space, such as "1.1 " for the east wall of
    // ROOM.
    std::string out;
    for (std::size_t s = 0; s < d.sectors.size(); ++s) {
        for (std::size_t k = 0; k < d.sectors[s].walls.size(); ++k) {
            const doc::DocWall& w = d.sectors[s].walls[k];
            // The twin is looked up from the geometry, not from the portal number, so a portal
            // that leads to the wrong sector is caught as well. With a twin, the wall must be
            // sealed or hold the twin's sector plus 1; without one it must be neither sealed nor a
            // portal.
            const auto twin = doc::twin_of(d, {s, k});
            const bool paired = twin
                                    ? w.sealed || w.portal == static_cast<int32_t>(twin->sector + 1)
                                    : !w.sealed && w.portal == 0;
            if (!paired) {
                out += std::to_string(s + 1) + "." + std::to_string(k) + " ";
            }
        }
    }
    return out;
}

// Each case edits copies of one base into OURS and THEIRS.
struct MergeCase {
    // Shown when a case fails, through SCOPED_TRACE.
    const char* name;
    std::function<Result(Document&)> ours;
    std::function<Result(Document&)> theirs;
    // One line for each sector: its number, its corners, then after the bar the portal of each
    // wall in the same order, with 0 for solid.
    const char* layout;  // the merged document's
    // Floor and ceiling of each sector as "0.5/4", separated by spaces.
    const char* heights; // "" when not checked
    // The full texts in order; an empty list also demands that the written map has no conflict
    // comment.
    std::vector<const char*> conflicts;
};

void run_merges(const std::vector<std::vector<glm::vec2>>& rooms,
                const std::vector<MergeCase>& cases) {
    // The rooms are drawn once and both sides start from copies, so whatever the two do not edit
    // is the same in all three documents given to the merge.
    const Document base = drawn(rooms);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Document ours = base, theirs = base;
        ASSERT_TRUE(c.ours(ours).ok);
        ASSERT_TRUE(c.theirs(theirs).ok);
        const doc::MergeResult m =
            doc::merge(canonical(base), canonical(ours), canonical(theirs));
        EXPECT_EQ(layout(m.merged), c.layout);
        // An empty string skips the heights check for cases that are about walls and rooms.
        if (*c.heights != '\0') {
            EXPECT_EQ(heights(m.merged), c.heights);
        }
        std::vector<std::string> conflicts;
        for (const doc::Conflict& conflict : m.conflicts) {
            conflicts.push_back(conflict.text);
        }
        // The expected pointers are turned into strings, because comparing const char* would
        // compare addresses.
        EXPECT_EQ(conflicts, std::vector<std::string>(c.conflicts.begin(), c.conflicts.end()));
        // A conflict is no excuse for a broken map: the next checks hold for every case, with or
        // without conflicts.
        EXPECT_EQ(doc::check_document(m.merged).count(Severity::Error), 0u);
        EXPECT_EQ(unpaired(m.merged), "");
        const std::string text = doc::write_document(m.merged);
        // This works in both directions: a conflict must leave its comment in the file, and a
        // merge without one must not leave any.
        EXPECT_EQ(text.find("# merge conflict: ") != std::string::npos, !c.conflicts.empty())
            << text;
        // The merged document must already be in the form its own text opens as, or saving and
        // opening it would change the map.
        EXPECT_TRUE(canonical(m.merged) == m.merged) << text;
    }
}

TEST(DocumentMerge, ChangesToDifferentRoomsMerge) {
    // Where both sides add a room, each calls its own sector 3. OURS keeps that number and
    // THEIRS's becomes 4, so its portals must be renumbered. The two new rooms also meet along x =
    // 2, an edge neither side had, and the merge has to make that portal pair itself: sector 3's
    // wall 1 holds 4 and sector 4's wall 3 holds 3.
    run_merges(
        {ROOM, EAST},
        {
            {"a floor here, a ceiling there",
             [](Document& d) { return doc::set_heights(d, {0}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::set_heights(d, {1}, std::nullopt, 3.0f); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "0.5/4 0/3", {}},
            {"floor and ceiling of one room, one each",
             [](Document& d) { return doc::set_heights(d, {0}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::set_heights(d, {0}, std::nullopt, 3.0f); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "0.5/3 0/4", {}},
            {"the same change on both sides is made once",
             [](Document& d) { return doc::set_heights(d, {1}, 1.0f, std::nullopt); },
             [](Document& d) { return doc::set_heights(d, {1}, 1.0f, std::nullopt); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "0/4 1/4", {}},
            {"rooms added on both sides are joined where they meet",
             [](Document& d) { return doc::draw_sector(d, NORTH); },
             [](Document& d) { return doc::draw_sector(d, square(2, 2)); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 3 0\n2: 2,0 4,0 4,2 2,2 | 0 0 4 1\n"
             "3: 0,2 2,2 2,4 0,4 | 1 4 0 0\n4: 2,2 4,2 4,4 2,4 | 2 0 0 3\n",
             "", {}},
            {"the same room added on both sides is kept once",
             [](Document& d) { return doc::draw_sector(d, NORTH); },
             [](Document& d) { return doc::draw_sector(d, NORTH); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 3 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n"
             "3: 0,2 2,2 2,4 0,4 | 1 0 0 0\n",
             "", {}},
            {"a room removed there, a floor changed here",
             [](Document& d) { return doc::set_heights(d, {0}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::delete_sectors(d, {1}); },
             "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n", "0.5/4", {}},
            {"a wall moved there, a floor here",
             [](Document& d) { return doc::set_heights(d, {0}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::place_point(d, {1, 1}, {5, 0}); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 5,0 4,2 2,2 | 0 0 0 1\n", "0.5/4 0/4", {}},
        });
}

TEST(DocumentMerge, ConflictsKeepOursAndTheirsAsComments) {
    // OURS's value stands in each case and THEIRS's is only told. A floor of 3.5 and a ceiling of
    // 3 are each valid against the base's 0 and 4 but not together, so the ceiling stays 4. When a
    // room is missing from OURS or could not be added, the text uses THEIRS's number for it: its
    // sector 3 would have become sector 4 here.
    run_merges(
        {ROOM, EAST},
        {
            {"one floor changed differently",
             [](Document& d) { return doc::set_heights(d, {0}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::set_heights(d, {0}, 0.25f, std::nullopt); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "0.5/4 0/4",
             {"sector 1: both sides changed its floor (ours 0.5, theirs 0.25)"}},
            {"the two rooms added overlap",
             [](Document& d) { return doc::draw_sector(d, NORTH); },
             [](Document& d) { return doc::draw_sector(d, square(1, 2)); },
             // THEIRS's splits of the walls the room it added met merged.
             "1: 0,0 2,0 2,2 1,2 0,2 | 0 2 3 3 0\n2: 2,0 4,0 4,2 3,2 2,2 | 0 0 0 0 1\n"
             "3: 0,2 1,2 2,2 2,4 0,4 | 1 1 0 0 0\n",
             "", {"THEIRS's sector 3: THEIRS added it: sector 4 would overlap sector 3"}},
            {"a floor above the other side's ceiling",
             [](Document& d) { return doc::set_heights(d, {0}, 3.5f, std::nullopt); },
             [](Document& d) { return doc::set_heights(d, {0}, std::nullopt, 3.0f); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "3.5/4 0/4",
             {"sector 1: THEIRS's change of its ceiling does not hold with OURS: its ceiling "
              "would be at or below its floor"}},
            {"removed there, changed here",
             [](Document& d) { return doc::set_heights(d, {1}, 0.5f, std::nullopt); },
             [](Document& d) { return doc::delete_sectors(d, {1}); },
             "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n", "0/4 0.5/4",
             {"sector 2: THEIRS removed it, OURS changed it"}},
            {"changed there, removed here",
             [](Document& d) { return doc::delete_sectors(d, {1}); },
             [](Document& d) { return doc::set_heights(d, {1}, 0.5f, std::nullopt); },
             "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n", "0/4",
             {"THEIRS's sector 2: OURS removed it, THEIRS changed it"}},
        });
}

TEST(DocumentMerge, WallsFacingARemovedRoomArePairedAgain) {
    // THEIRS removed both rooms; OURS's changed one is kept as a conflict,
    // its wall sealed against the other no longer sealed against anything.
    Document base = drawn({ROOM, EAST});
    // Sealing acts on the pair, so both ROOM's wall 1 and EAST's wall facing it are sealed before
    // the sides part.
    ASSERT_TRUE(doc::set_sealed(base, {0, 1}, true).ok);
    Document ours = base, theirs = base;
    ASSERT_TRUE(doc::set_heights(ours, {0}, 0.5f, std::nullopt).ok);
    ASSERT_TRUE(doc::delete_sectors(theirs, {0, 1}).ok);
    const doc::MergeResult m = doc::merge(canonical(base), canonical(ours), canonical(theirs));
    // The last wall column shows 0 and not s: EAST is gone, and a sealed wall without a twin would
    // break the pairing rule.
    EXPECT_EQ(layout(m.merged), "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n");
    EXPECT_EQ(heights(m.merged), "0.5/4");
    // Only one conflict is expected, since OURS never touched EAST and its removal merges quietly.
    // The assert also guards the index on the next line.
    ASSERT_EQ(m.conflicts.size(), 1u);
    EXPECT_EQ(m.conflicts[0].text, "sector 1: THEIRS removed it, OURS changed it");
    EXPECT_EQ(unpaired(m.merged), "");
    EXPECT_EQ(doc::check_document(m.merged).count(Severity::Error), 0u);
}

TEST(DocumentMerge, TheirsSideIsCommentLinesBeforeTheRecord) {
    // Only the floors differ, so the written text has one comment block, placed right above the
    // record it concerns. The record itself holds OURS's floor 1, and the comment gives THEIRS's
    // whole version of the sector, corners included.
    Document base = drawn({ROOM});
    Document ours = base, theirs = base;
    ASSERT_TRUE(doc::set_heights(ours, {0}, 1.0f, std::nullopt).ok);
    ASSERT_TRUE(doc::set_heights(theirs, {0}, 2.0f, std::nullopt).ok);
    const doc::MergeResult m = doc::merge(base, ours, theirs);
    EXPECT_EQ(doc::write_document(m.merged),
              "[SECTOR]\n"
              "# merge conflict: THEIRS has sector 1 as floor 2, ceiling 4, id 1 (both sides "
              "changed its floor (ours 1, theirs 2))\n"
              "#   corners: 0 0, 2 0, 2 2, 0 2\n"
              "1 0 4 1 4\n"
              "[WALL]\n"
              "0 0 2 0 0\n"
              "2 0 2 2 0\n"
              "2 2 0 2 0\n"
              "0 2 0 0 0\n");
}

// Random edits of one base: the merge of any two is a map the viewer
// loads, and the trivial merges give back the side that changed.
TEST(DocumentMerge, Properties) {
    // The fixed seed repeats the same edits on every run with one standard library, so a failing
    // round can be run again.
    std::mt19937 random(30);
    auto edit = [&](Document& d) {
        // One to four edits. Their results are dropped on purpose: random coordinates often ask
        // for overlaps, and a refused edit simply leaves the document as it is.
        for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) {
            const std::size_t count = d.sectors.size();
            // With no sector, count - 1 would wrap round to the largest size, so the range is not
            // asked for.
            const std::size_t s =
                count == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
            // Both numbers are drawn before the switch, whether or not the chosen edit uses them.
            const float x = static_cast<float>(std::uniform_int_distribution<int>(-4, 8)(random));
            const float y = static_cast<float>(std::uniform_int_distribution<int>(-4, 8)(random));
            switch (std::uniform_int_distribution<int>(0, 4)(random)) {
            case 0:
                doc::draw_sector(d, square(x, y));
                break;
            case 1:
                // The last room is never deleted, so each document keeps at least one.
                if (count > 1) {
                    doc::delete_sectors(d, {s});
                }
                break;
            case 2:
                if (count > 0) {
                    // This gives floors from -1 to 2 in quarters, all below the ceiling of 4 that
                    // drawn rooms get.
                    doc::set_heights(d, {s}, x / 4.0f, std::nullopt);
                }
                break;
            case 3:
                if (count > 0) {
                    doc::move_sectors(d, {s}, {x, y});
                }
                break;
            default:
                if (count > 0) {
                    // Corner 0 moves by -0.5 to 1 in eighths, which floats hold exactly, small
                    // enough that many of the moves leave a valid outline.
                    doc::move_points(d, {{s, 0}}, {x / 8.0f, y / 8.0f});
                }
                break;
            }
        }
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Document b = drawn({ROOM, EAST, NORTH});
        // The base is edited too, so rounds differ in their starting map and not only in the two
        // sides.
        edit(b);
        Document x = b, y = b;
        edit(x);
        edit(y);
        b = canonical(b);
        x = canonical(x);
        y = canonical(y);
        EXPECT_TRUE(doc::differences(x, x).empty());
        // Differences must be empty exactly when the documents are equal: a change that goes
        // untold fails here, and so does one told without cause.
        EXPECT_EQ(doc::differences(b, x).empty(), b == x);
        // If only one side changed, or both made the same change, the merge must give that side
        // back whole. These three run before the real merge, so a failure here points at the
        // simple cases first.
        EXPECT_TRUE(canonical(doc::merge(b, x, b).merged) == x);
        EXPECT_TRUE(canonical(doc::merge(b, b, y).merged) == y);
        EXPECT_TRUE(canonical(doc::merge(b, x, x).merged) == x);
        // Conflicts are allowed here and not counted; what is demanded is that the result has no
        // errors and survives being written and opened.
        const doc::MergeResult m = doc::merge(b, x, y);
        EXPECT_EQ(doc::check_document(m.merged).count(Severity::Error), 0u)
            << doc::write_document(m.merged);
        EXPECT_TRUE(canonical(m.merged) == m.merged);
    }
}

} // namespace
