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
const char* const WEST_ROOM = "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";

std::string two_rooms(const std::string& west, const std::string& east) {
    return TWO_ROOMS_HEAD + west + east;
}

TEST(DocumentProblems, DiagnosticsAreMappedToTheirRecordsAndSavedLines) {
    // Walls out of order in the file: the saved lines differ from the file's.
    const doc::Document d = open_text("[SECTOR]\n1 4 4 0 4\n2 0 4 0 -0.5\n[WALL]\n"
                                      "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"
                                      "0 0 2 0 0\n2 0 2 2 3\n2 2 0 2 0\n0 2 0 0 0\n");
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

struct FixCase {
    const char* name;
    std::string file;
    Fix::Kind kind; // the fix offered for the first problem that has one
    const char* fix_name;
    std::string after; // the saved text after the fix
};

TEST(DocumentProblems, MechanicalFixesAreOperations) {
    const std::string open =
        "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 2 2 0 0\n2 2 0 2 0\n0 2 0 0 0\n";
    const std::string gap =
        "[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0.5 0\n";
    const std::string zero =
        "[SECTOR]\n1 0 5 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n";
    const std::string concave = "[SECTOR]\n1 0 6 0 4\n[WALL]\n0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 "
                                "0\n2 2 2 4 0\n2 4 0 4 0\n0 4 0 0 0\n";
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
        {"walls that nearly coincide",
         two_rooms("0 0 2 0 0\n2 0 2 2.005 0\n2 2.005 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 0\n"),
         Fix::SnapAndLink, "snap wall 1 onto wall 7 and link them",
         two_rooms("0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n",
                   "2 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 0 1\n")},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = open_text(c.file);
        const doc::Document before = d;
        const std::vector<Problem> problems = doc::find_problems(d);
        const Problem* with_fix = nullptr;
        for (const Problem& p : problems) {
            if (p.fix && with_fix == nullptr) {
                with_fix = &p;
            }
        }
        ASSERT_NE(with_fix, nullptr) << check_text(d);
        EXPECT_EQ(with_fix->fix->kind, c.kind);
        EXPECT_EQ(with_fix->fix->name, c.fix_name);
        const doc::Result r = doc::apply_fix(d, *with_fix->fix);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(doc::write_document(d), c.after);
        EXPECT_EQ(check_text(d), "");
        // One step of undo, like any other.
        doc::History history(before);
        history.commit(d, {}, r.step);
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(doc::write_document(history.document()), doc::write_document(before));
    }
}

TEST(DocumentProblems, FixEverythingSaysWhatItChangedAndWhatItLeft) {
    doc::Document d = open_text("[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n3 8 4 0 -1\n[WALL]\n"
                                "0 0 2 0 0\n2 0 2 2 2\n2 2 0 2 0\n0 2 0 0 0\n"
                                "2 -2 4 -2 0\n4 -2 4 4 0\n4 4 2 4 0\n2 4 2 -2 0\n"
                                "10 0 12 0 0\n12 0 12 2 0\n12 2 10 2 0\n10 2 10 0 0\n");
    const doc::FixReport report = doc::fix_everything(d);
    EXPECT_EQ(report.changes, (std::vector<std::string>{
                                  "split wall 7 at (2, 2) and (2, 0) for the portal pair of wall 1",
                                  "wall 8: portal 0 -> 1, twin of wall 1"}));
    ASSERT_EQ(report.left.size(), 1u);
    EXPECT_EQ(report.left[0].target, Problem::Sector);
    EXPECT_EQ(report.left[0].sector, 2u);
    EXPECT_NE(report.left[0].text.find("ceiling -1 is at or below its floor 0"), std::string::npos);
}

TEST(DocumentProblems, AFixThatCannotHoldIsRefused) {
    doc::Document d = open_text("[SECTOR]\n1 0 4 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 "
                                "0\n0 2 0 0 0\n");
    const doc::Document before = d;
    Fix fix{Fix::CloseOutline, 0, 0, "close"};
    const doc::Result r = doc::apply_fix(d, fix);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "sector 1's outline is closed already");
    EXPECT_TRUE(d == before);
    fix.sector = 4;
    EXPECT_EQ(doc::apply_fix(d, fix).reason, "sector 5 does not exist");
}

TEST(DocumentHistory, UndoRedoAndGoingToAStep) {
    doc::Document d;
    doc::History history(d);
    std::vector<std::string> texts = {doc::write_document(d)};
    for (int i = 0; i < 3; ++i) {
        const doc::Result r = doc::draw_sector(d, square(static_cast<float>(3 * i), 0));
        ASSERT_TRUE(r.ok);
        history.commit(d, {{}, {}, {static_cast<std::size_t>(i)}}, r.step);
        texts.push_back(doc::write_document(d));
    }
    EXPECT_EQ(history.steps().size(), 4u);
    EXPECT_EQ(history.steps()[1].name, "draw sector");
    EXPECT_TRUE(history.edited());

    // Selecting is no step, but is kept with the snapshot.
    history.select({{}, {}, {0, 1, 2}});
    EXPECT_EQ(history.steps().size(), 4u);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(doc::write_document(history.document()), texts[2]);
    EXPECT_EQ(history.selection().sectors, std::vector<std::size_t>{1});
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(history.selection().sectors, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_FALSE(history.redo());

    ASSERT_TRUE(history.go_to(0));
    EXPECT_EQ(doc::write_document(history.document()), texts[0]);
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.go_to(4));
    history.mark_saved();
    EXPECT_FALSE(history.edited());

    // A new step after undoing drops the steps undone.
    ASSERT_TRUE(history.go_to(1));
    doc::Document other = history.document();
    ASSERT_TRUE(doc::set_sector_id(other, 0, 9).ok);
    history.commit(other, {}, "set id");
    EXPECT_EQ(history.steps().size(), 3u);
    EXPECT_FALSE(history.can_redo());
    EXPECT_TRUE(history.edited());
    ASSERT_TRUE(history.go_to(0));
    EXPECT_FALSE(history.edited());
}

} // namespace
