// The shaping commands' glue without a window: the session's document,
// selection and status line after each, from two rooms side by side.
#include "document_support.h"
#include "editor/edits.h"
#include "editor/fields.h"
#include "editor/session.h"
#include "editor/shaping.h"
#include "map/float_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Two 4 x 4 rooms side by side, joined by a portal on x = 4; the east one
// has a wall in two pieces along y = 0.
const char* const ROOMS = "[SECTOR]\n"
                          "1 0 4 0 3\n"
                          "2 4 5 0.5 3\n"
                          "[WALL]\n"
                          "0 0 4 0 0\n"
                          "4 0 4 4 2\n"
                          "4 4 0 4 0\n"
                          "0 4 0 0 0\n"
                          "4 0 6 0 0\n"
                          "6 0 8 0 0\n"
                          "8 0 8 4 0\n"
                          "8 4 4 4 0\n"
                          "4 4 4 0 1\n";

// "floor/ceiling: corners" for each sector, then the selected sectors and walls.
std::string describe(const Session& session) {
    // The whole state goes into one string, so a single comparison notices a moved corner, a
    // changed height, a sector added or removed, or a different selection. Sectors and walls are
    // counted from 0 here, while the status lines count sectors from 1: "selected 1" is what a
    // message calls sector 2.
    std::string out;
    for (const doc::DocSector& s : session.document().sectors) {
        out += floatText(s.floor) + "/" + floatText(s.ceiling) + ":";
        for (const glm::vec2& p : s.points) {
            out += " " + floatText(p.x) + "," + floatText(p.y);
        }
        out += "\n";
    }
    // Written even when nothing is selected, since the 3D tests below find the last "selected" and
    // compare the text from there on.
    out += "selected";
    for (std::size_t s : session.selection().sectors) {
        out += " " + std::to_string(s);
    }
    // A wall is written as its sector, a dot, and its place within that sector: 0.1 is the west
    // room's portal from 4,0 to 4,4.
    for (const auto& [s, w] : session.selection().walls) {
        out += " " + std::to_string(s) + "." + std::to_string(w);
    }
    return out;
}

// The order given is kept, and it matters to stairs: {1, 0} climbs from the east room to the west
// one.
doc::Selection sectors(std::vector<std::size_t> chosen) {
    doc::Selection selection;
    selection.sectors = std::move(chosen);
    return selection;
}

// `w` counts within the sector, not through the whole [WALL] table. The sector list stays empty,
// because the commands that need one wall refuse a selected sector.
doc::Selection wall(std::size_t sector, std::size_t w) {
    doc::Selection selection;
    selection.walls.push_back({sector, w});
    return selection;
}

// One row of the command table: the selection to start from, the command to run, and the text
// `describe` and the status line must then give. An empty `after` also demands that the history
// has gained no step.
struct Case {
    const char* what;
    doc::Selection before;
    std::function<void(Session&)> edit;
    const char* after; // the sectors and the selection; "" for unchanged
    const char* status;
};

// At namespace scope, so the lambdas below can name it without a capture. The settings that are
// locals of the test have to be captured by reference.
const ShapeSettings STEP; // 0.25, four steps, ceilings kept

// A surface of ROOMS' mesh (by the compiled slots) as the 3D views pick it.
DocSurface picked(SurfaceKind kind, std::size_t slot, std::size_t wallSlot = 0) {
    // Slots count from 1 for sectors: slot 2 is the east room, index 1 in the document. Wall slots
    // run on through both rooms from 0, so the west room has 0 to 3 and the east one 4 to 8.
    doc::Compiled compiled;
    std::string reason;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(doc::compile_document(open_text(ROOMS), compiled, reason)) << reason;
    const std::optional<DocSurface> surface = doc_surface(compiled, {kind, slot, wallSlot});
    EXPECT_TRUE(surface.has_value());
    // A failed lookup has been reported by now. The default surface lets the test run on without
    // reading an empty optional.
    return surface.value_or(DocSurface{});
}

TEST(EditorShaping, CommandsOnTheSelection) {
    const char* const unchanged = "";
    // Splitting from wall 2 (y = 4) into two cuts the 4 deep room at y = 2. The strip by the wall
    // keeps 0/3 and the next becomes 0.5/3.5, the ceiling rising by the same 0.5 as the floor
    // because raiseCeilings is set.
    ShapeSettings two;
    two.steps = 2;
    two.stairStep = 0.5f;
    two.raiseCeilings = true;
    ShapeSettings down = STEP;
    // The first and last strips take the two end heights, so four steps have three drops between
    // them: 0, -1/3, -2/3, -1. The 0.25 of stairStep plays no part in these floors.
    down.betweenHeights = true; // from 0 down to -1
    ShapeSettings level = STEP;
    level.stairStep = 0;
    // The edits run inside this test, so the locals they capture by reference are still alive.
    // Where a split or an opening adds sectors, the expected text also shows the points it adds to
    // the neighbour's side of the shared wall, such as 4,2 in the east room.
    const Case cases[] = {
        {"PgUp: both floors a step up", sectors({0, 1}),
         [](Session& s) { shift_selection(s, doc::Surface::floor, 1, STEP); },
         "0.25/3: 0,0 4,0 4,4 0,4\n0.75/3: 4,0 6,0 8,0 8,4 4,4\nselected 0 1",
         "Done: raise floors of 2 sectors by 0.25."},
        {"Shift+PgDn: a ceiling a step down", sectors({1}),
         [](Session& s) { shift_selection(s, doc::Surface::ceiling, -1, STEP); },
         "0/3: 0,0 4,0 4,4 0,4\n0.5/2.75: 4,0 6,0 8,0 8,4 4,4\nselected 1",
         "Done: lower ceiling by 0.25."},
        {"nothing to raise",
         {},
         [](Session& s) { shift_selection(s, doc::Surface::both, 1, STEP); },
         unchanged,
         "Select sectors to raise or lower them."},
        {"a change typed for each floor", sectors({0, 1}),
         [](Session& s) {
             // `true` makes the height relative, so the floors keep their difference: 0 becomes 1
             // and 0.5 becomes 1.5. An absolute 1 would have levelled them.
             set_height(s, doc::Surface::floor, {true, 1.0f});
         },
         "1/3: 0,0 4,0 4,4 0,4\n1.5/3: 4,0 6,0 8,0 8,4 4,4\nselected 0 1",
         "Done: raise floors of 2 sectors by 1."},
        {"split from a wall: the steps selected in the order they climb", wall(0, 2),
         [&](Session& s) { split_into_steps(s, two); },
         "0/3: 4,2 4,4 0,4 0,2\n0.5/3: 4,0 6,0 8,0 8,4 4,4 4,2\n0.5/3.5: 0,0 4,0 4,2 0,2\n"
         "selected 0 2",
         "Done: split into 2 steps."},
        {"split from the other end, down between two heights", wall(0, 0),
         [&](Session& s) { split_into_steps(s, down); },
         "0/3: 0,0 4,0 4,1 0,1\n0.5/3: 4,0 6,0 8,0 8,4 4,4 4,3 4,2 4,1\n"
         "-0.33333334/3: 4,1 4,2 0,2 0,1\n-0.6666667/3: 4,2 4,3 0,3 0,2\n"
         "-1/3: 4,3 4,4 0,4 0,3\nselected 0 2 3 4",
         "Done: split into 4 steps."},
        {"stairs with no step", sectors({0, 1}), [&](Session& s) { make_stairs(s, level); },
         unchanged,
         "Refused: a step of 0 makes no stairs: give a step, negative for stairs going down"},
        {"an opening in the shared wall, where it was clicked", wall(0, 1),
         [](Session& s) {
             // The click is 0.1 off the wall x = 4 and still counts as on it. Its y of 1.5 becomes
             // the middle of an opening 2 wide, from 0.5 to 2.5, which reaches 0.25 into either
             // room, from x = 3.75 to 4.25. The opening is the last sector, number 6, and ends up
             // selected.
             make_opening(s, glm::vec2{4.1f, 1.5f}, STEP);
         },
         "0/3: 0,0.5 0,0 4,0 4,0.5 3.75,0.5\n0.5/3: 8,2.5 8,4 4,4 4,2.5 4.25,2.5\n"
         "0/3: 4,2.5 4,4 0,4 0,2.5 3.75,2.5\n0/3: 3.75,0.5 3.75,2.5 0,2.5 0,0.5\n"
         "0.5/3: 4,0.5 4,0 6,0 8,0 8,0.5 4.25,0.5\n0.5/3: 4.25,2.5 4.25,0.5 8,0.5 8,2.5\n"
         "1/3: 4.25,0.5 4.25,2.5 4,2.5 3.75,2.5 3.75,0.5 4,0.5\nselected 6",
         "Done: make an opening between sector 1 and sector 2."},
        {"an opening clicked elsewhere: on the wall's middle", wall(0, 1),
         [](Session& s) {
             // This point lies 4 units from the wall, so it is not used. The opening is centred on
             // the wall's middle, y = 2, and runs from 1 to 3.
             make_opening(s, glm::vec2{0, 0}, STEP);
         },
         "0/3: 0,1 0,0 4,0 4,1 3.75,1\n0.5/3: 8,3 8,4 4,4 4,3 4.25,3\n"
         "0/3: 4,3 4,4 0,4 0,3 3.75,3\n0/3: 3.75,1 3.75,3 0,3 0,1\n"
         "0.5/3: 4,1 4,0 6,0 8,0 8,1 4.25,1\n0.5/3: 4.25,3 4.25,1 8,1 8,3\n"
         "1/3: 4.25,1 4.25,3 4,3 3.75,3 3.75,1 4,1\nselected 6",
         "Done: make an opening between sector 1 and sector 2."},
        {"an opening in a wall facing no room", wall(0, 3),
         [](Session& s) { make_opening(s, std::nullopt, STEP); }, unchanged,
         "Refused: wall 3 of sector 1 is shared with no room and faces none within 4"},
        {"an opening with a sector selected", sectors({0}),
         [](Session& s) { make_opening(s, std::nullopt, STEP); }, unchanged,
         "Select the one wall to open (click it where the opening goes), then make the "
         "opening."},
        {"split with a sector selected", sectors({0}),
         [](Session& s) { split_into_steps(s, STEP); }, unchanged,
         "Select the one wall the steps climb from (click it), then split."},
        {"stairs in the order selected", sectors({1, 0}), [](Session& s) { make_stairs(s, STEP); },
         "0.75/3: 0,0 4,0 4,4 0,4\n0.5/3: 4,0 6,0 8,0 8,4 4,4\nselected 1 0",
         "Done: make stairs of 2 sectors."},
        {"stairs of one", sectors({1}), [](Session& s) { make_stairs(s, STEP); }, unchanged,
         "Refused: stairs need at least 2 sectors, selected in the order they climb"},
        {"a ramp of two", sectors({0, 1}),
         [](Session& s) { ramp_selection(s, doc::Surface::floor); }, unchanged,
         "Refused: a ramp needs at least 3 sectors: the first and the last keep their heights, "
         "and the ones between are set"},
        {"tidy the whole map",
         {},
         tidy_walls,
         "0/3: 0,0 4,0 4,4 0,4\n0.5/3: 4,0 8,0 8,4 4,4\nselected",
         "Done: tidy walls: 1 fewer."},
        {"tidy the first room only", sectors({0}), tidy_walls, unchanged,
         "Refused: nothing to tidy: no two walls of the selected sectors run straight on with the "
         "same portal"},
        {"the start in the east room facing east", sectors({0}),
         [](Session& s) {
             // The map is moved and turned, not the viewer: a point x,y goes to y - 1, 7 - x. The
             // chosen 6,2 lands on 1,1, and facing right becomes facing towards smaller y. As a
             // quarter turn it keeps the order of corners around a room, and here the selection is
             // dropped.
             EXPECT_TRUE(set_start(s, {6, 2}, doc::Facing::right));
         },
         "0/3: -1,7 -1,3 3,3 3,7\n0.5/3: -1,3 -1,1 -1,-1 3,-1 3,3\nselected",
         "Done: set start at (6, 2) facing right."},
        // In 3D: the surface under the pointer, whatever is selected.
        {"PgUp on the east floor", sectors({0}),
         [](Session& s) { shift_surface(s, picked(SurfaceKind::floor, 2), 1, STEP); },
         "0/3: 0,0 4,0 4,4 0,4\n0.75/3: 4,0 6,0 8,0 8,4 4,4\nselected 0",
         "Done: raise floor by 0.25."},
        {"Ctrl+wheel down twice on the west ceiling",
         {},
         [](Session& s) { shift_surface(s, picked(SurfaceKind::ceiling, 1), -2, STEP); },
         "0/2.5: 0,0 4,0 4,4 0,4\n0.5/3: 4,0 6,0 8,0 8,4 4,4\nselected",
         "Done: lower ceiling by 0.5."},
        {"PgDn on the step: the floor behind it",
         {},
         [](Session& s) { shift_surface(s, picked(SurfaceKind::lower_step, 1, 1), -1, STEP); },
         "0/3: 0,0 4,0 4,4 0,4\n0.25/3: 4,0 6,0 8,0 8,4 4,4\nselected",
         "Done: lower floor by 0.25."},
        {"a ceiling lowered onto its floor",
         {},
         [](Session& s) { shift_surface(s, picked(SurfaceKind::ceiling, 2), -10, STEP); },
         unchanged,
         "Refused: sector 2's ceiling 0.5 would be at or below its floor 0.5"},
        {"PgUp on a solid wall",
         {},
         [](Session& s) { shift_surface(s, picked(SurfaceKind::wall, 2, 6), 1, STEP); },
         unchanged,
         "Refused: a solid wall has no height of its own: point at a floor, a ceiling or a step "
         "to raise or lower it"},
        {"the start outside",
         {},
         [](Session& s) {
             // x = 20 is beyond both rooms, which end at x = 8. The refusal shows in the return
             // value as well as in the status line.
             EXPECT_FALSE(set_start(s, {20, 2}, doc::Facing::up));
         },
         unchanged,
         "Refused: (20, 2) is in no sector: the viewer would start outside the map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session for each row keeps heights, history and status from leaking into the next
        // one.
        Session session(open_text(ROOMS));
        session.select(c.before);
        // Taken after the selection is made, since a row that changes nothing must leave the
        // selection as it was too. The history is counted at the same point, so only what the edit
        // adds is measured.
        const std::string before = describe(session);
        const std::size_t steps = session.history().steps().size();
        c.edit(session);
        const std::string after = describe(session);
        // An empty `after` stands for the text taken before the edit, so a refused row need not
        // spell out both rooms.
        EXPECT_EQ(after, *c.after == '\0' ? before : c.after);
        // A command that works adds exactly one step however many sectors it touches, so one undo
        // takes all of it back. A refused one adds none.
        EXPECT_EQ(session.history().steps().size(), steps + (*c.after == '\0' ? 0 : 1));
        EXPECT_EQ(session.statusText(), c.status);
    }
}

// A height step typed in the left panel that PgUp and PgDn cannot move by
// is refused with the reason (the step kept), not put back without a word.
TEST(EditorShaping, AHeightStepNotAboveZeroIsRefusedWithTheReason) {
    const float inf = std::numeric_limits<float>::infinity();
    // The accepted values include 0.01 and the upper limit itself: 1000 passes and 2000 does not.
    // Zero and negative steps share one reason, while infinity is reported as not being a number
    // rather than as too large.
    const struct {
        float step;
        const char* fault;
    } cases[] = {
        {0.5f, ""},
        {0.01f, ""},
        {1000.0f, ""},
        {-0.25f, "The height step stays 0.25, not -0.25: PgUp and PgDn move up and down by it, "
                 "so it is a number above 0 (the stairs' step below is signed)."},
        {0.0f, "The height step stays 0.25, not 0: PgUp and PgDn move up and down by it, so it "
               "is a number above 0 (the stairs' step below is signed)."},
        {2000.0f, "The height step stays 0.25, not 2000: it is more than 1000."},
        {inf, "The height step stays 0.25, not inf: it is not a number."},
    };
    for (const auto& c : cases) {
        // The second argument is the step in force, which the message quotes as the one that
        // stays. An empty answer means the typed step can be used.
        EXPECT_EQ(height_step_fault(c.step, 0.25f), c.fault) << c.step;
    }
}

// What the status line calls a surface picked in 3D, and what a click on it
// selects: a floor or ceiling its sector, a wall or step the wall.
TEST(EditorShaping, SurfacesPickedIn3DAreNamedAndSelected) {
    // Names and headings use the numbers of the map's tables, the selection those of the document.
    // Wall slot 5 comes after the west room's four walls, so it is the east room's second wall,
    // written 1.1.
    const struct {
        DocSurface surface;
        const char* name;
        const char* selected;
        const char* inspector; // the selected wall's heading, by the same number
    } cases[] = {
        {picked(SurfaceKind::floor, 2), "sector 2 floor 0.5", "selected 1", ""},
        {picked(SurfaceKind::ceiling, 1), "sector 1 ceiling 3", "selected 0", ""},
        {picked(SurfaceKind::wall, 2, 5), "wall 5 of sector 2", "selected 1.1", "Sector 2, wall 5"},
        {picked(SurfaceKind::lower_step, 1, 1), "wall 1, lower step to sector 2", "selected 0.1",
         "Sector 1, wall 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(open_text(ROOMS));
        EXPECT_EQ(surface_name(session.document(), c.surface), c.name);
        session.select(surface_selection(c.surface));
        const std::string all = describe(session);
        // Only the tail from "selected" is compared: picking is tested here, not the shape of the
        // rooms.
        EXPECT_EQ(all.substr(all.rfind("selected")), c.selected);
        // A floor or ceiling selects a sector and leaves the wall list empty, so there is no wall
        // to ask a heading for. The fatal size check keeps walls[0] from being read when the list
        // is not as expected.
        if (*c.inspector != '\0') {
            ASSERT_EQ(session.selection().walls.size(), 1u);
            EXPECT_EQ(wall_heading(session.document(), session.selection().walls[0]), c.inspector);
        }
    }
    // Tables that do not hold it: no surface.
    doc::Compiled compiled;
    std::string reason;
    ASSERT_TRUE(doc::compile_document(open_text(ROOMS), compiled, reason));
    // The two rooms hold slots 1 and 2, so 3 is past the end. In the next check the sector is
    // valid and the wall is not: the map has nine walls, and 40 is beyond them.
    EXPECT_FALSE(doc_surface(compiled, {SurfaceKind::floor, 3, 0}));
    EXPECT_FALSE(doc_surface(compiled, {SurfaceKind::wall, 1, 40}));
}

// A click in 3D selects what it is on; Shift adds it once; the clear colour
// selects nothing, or with Shift keeps the selection.
TEST(EditorShaping, AClickIn3DSelectsOrAdds) {
    // Both surfaces are picked once and used in every row. That works because the sessions below
    // open the same text, so the numbers mean the same rooms and walls.
    const DocSurface eastFloor = picked(SurfaceKind::floor, 2);
    const DocSurface step = picked(SurfaceKind::lower_step, 1, 1);
    const struct {
        const char* what;
        doc::Selection before;
        std::optional<DocSurface> surface;
        bool adding;
        const char* after;
    } cases[] = {
        {"a floor", sectors({0}), eastFloor, false, "selected 1"},
        {"a floor added", sectors({0}), eastFloor, true, "selected 0 1"},
        {"a floor added again", sectors({0, 1}), eastFloor, true, "selected 0 1"},
        {"a step added to a sector", sectors({0}), step, true, "selected 0 0.1"},
        {"the clear colour", sectors({0, 1}), std::nullopt, false, "selected"},
        {"the clear colour with Shift", sectors({0, 1}), std::nullopt, true, "selected 0 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session session(open_text(ROOMS));
        // The new selection is worked out from the old one and the click alone. The session serves
        // to hold the result so that `describe` can write it.
        session.select(clicked_selection(c.before, c.surface, c.adding));
        const std::string all = describe(session);
        EXPECT_EQ(all.substr(all.rfind("selected")), c.after);
    }
}

TEST(EditorShaping, AHeightTypedIsANumberOrAChangeOfEachOnesOwn) {
    // Local to this test, where it hides the Case of the command table above.
    struct Case {
        const char* typed;
        bool ok;
        bool relative;
        float value;
        const char* reason;
    };
    // A sign makes the number a change, so a height below zero needs "=" in front: "-1" lowers
    // each by 1, while "=-0.5" sets -0.5. A leading space does not hide the sign.
    const Case cases[] = {
        {"2", true, false, 2.0f, ""},
        {" +0.25", true, true, 0.25f, ""},
        {"-1", true, true, -1.0f, ""},
        {"=-0.5", true, false, -0.5f, ""},
        {"", false, false, 0, "the floor is empty: type a number"},
        {"two", false, false, 0,
         "the floor \"two\" is not a height: type a number, or +N or -N to change each by N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        doc::HeightValue value;
        std::string reason;
        EXPECT_EQ(parse_height(c.typed, "floor", value, reason), c.ok);
        EXPECT_EQ(reason, c.reason);
        // What `value` holds after a refusal is left open, so it is read only when the text was
        // accepted.
        if (c.ok) {
            EXPECT_EQ(value.relative, c.relative);
            EXPECT_EQ(value.value, c.value);
        }
    }
}

} // namespace
