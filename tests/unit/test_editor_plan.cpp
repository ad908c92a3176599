// The plan's input without a window: a drag, a drawing and a paste fed as
// pointer events, and what Ctrl+Z takes back of them.
#include "document/clipboard.h"
#include "document_support.h"
#include "editor/plan_panel.h"

#include <gtest/gtest.h>

namespace {

const char* const ROOM = "[SECTOR]\n"
                         "1 0 4 0 3\n"
                         "[WALL]\n"
                         "0 0 4 0 0\n"
                         "4 0 4 4 0\n"
                         "4 4 0 4 0\n"
                         "0 4 0 0 0\n";

struct Plan {
    Session session{open_text(ROOM)};
    PlanPanel plan{session};
    ShownDocument shown{session};
    doc::DrawOptions options;

    Plan() {
        plan.place({{100.0, 50.0}, {400.0, 400.0}}, 1.0f);
        // Zoomed out from the room, framed at first, to room for drawing beside it.
        pointer(InputKind::Move, {2, 2});
        InputEvent wheel;
        wheel.kind = InputKind::Scroll;
        wheel.wheel = -6.0;
        wheel.at = plan.windowAt({2, 2});
        plan.input(wheel, options);
    }

    void pointer(InputKind kind, glm::dvec2 map) {
        InputEvent event;
        event.kind = kind;
        event.button = MouseButton::Left;
        event.at = plan.windowAt(map);
        plan.track(event);
        plan.input(event, options);
        plan.update(true, options);
    }
    // What the frame's derive step shows now.
    const doc::Document& shownNow() {
        shown.follow(plan.dragged(), {});
        return shown.document();
    }
    void click(glm::dvec2 map) {
        pointer(InputKind::Move, map);
        pointer(InputKind::ButtonDown, map);
        pointer(InputKind::ButtonUp, map);
    }
};

TEST(EditorPlan, CtrlZInTheMiddleOfADragCancelsTheDragOnly) {
    Plan p;
    p.pointer(InputKind::ButtonDown, {4, 4});
    p.pointer(InputKind::Move, {5, 6});
    ASSERT_TRUE(p.plan.dragging());
    ASSERT_NE(p.shownNow(), p.session.document()) << "the drag result";
    EXPECT_TRUE(p.plan.undoUnfinished());
    EXPECT_FALSE(p.plan.dragging());
    EXPECT_EQ(p.shownNow(), p.session.document());
    EXPECT_EQ(p.session.statusText(), "Drag cancelled.");
    // The rest of the gesture moves nothing; the next Ctrl+Z is the document's.
    p.pointer(InputKind::Move, {6, 6});
    p.pointer(InputKind::ButtonUp, {6, 6});
    EXPECT_EQ(p.session.history().steps().size(), 1u);
    EXPECT_EQ(p.session.document(), open_text(ROOM));
    EXPECT_FALSE(p.plan.undoUnfinished());
}

TEST(EditorPlan, CtrlZWhileDrawingTakesBackTheLastCornerAndKeepsTheRest) {
    Plan p;
    p.plan.setTool(plan::Tool::Draw);
    p.click({0, 5});
    p.click({4, 5});
    p.click({9, 9}); // a slip
    EXPECT_TRUE(p.plan.undoUnfinished());
    EXPECT_EQ(p.session.statusText(), "A corner taken back.");
    p.click({4, 8});
    p.click({0, 8});
    p.click({0, 5}); // the first corner again closes the outline
    ASSERT_EQ(p.session.document().sectors.size(), 2u) << p.session.statusText();
    const std::vector<glm::vec2> drawn = p.session.document().sectors[1].points;
    EXPECT_EQ(drawn, (std::vector<glm::vec2>{{0, 5}, {4, 5}, {4, 8}, {0, 8}}));
    EXPECT_EQ(p.session.history().steps().size(), 2u);

    // Taking back the only corner ends the drawing; then nothing is unfinished.
    p.click({6, 6});
    EXPECT_TRUE(p.plan.undoUnfinished());
    EXPECT_EQ(p.session.statusText(), "The last corner taken back.");
    EXPECT_FALSE(p.plan.unfinished());
    EXPECT_FALSE(p.plan.undoUnfinished());
}

// The room itself, to place: it follows the pointer by its first corner (0, 0).
doc::Document room_to_paste() {
    doc::Document pasted;
    EXPECT_TRUE(doc::read_pasted(ROOM, pasted));
    return pasted;
}

TEST(EditorPlan, APasteFollowingThePointerShowsThePortalsItWouldGet) {
    struct Case {
        const char* where;
        glm::dvec2 at;
        std::size_t portals;
        bool refused;
    };
    const Case cases[] = {
        {"beside the room, one edge shared", {4, 0}, 1, false},
        {"at the room's corner, no edge shared", {4, 4}, 0, false},
        {"away from it", {9, 9}, 0, false},
        {"over it: refused, red, no portal", {1, 0}, 0, true},
        // A corner of the room in the middle of the paste's wall: the wall
        // is split there, and the piece along the room is the portal.
        {"half along the room", {4, 2}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Plan p;
        p.plan.startPaste(room_to_paste());
        p.pointer(InputKind::Move, c.at);
        EXPECT_EQ(p.plan.pastePortals(), c.portals);
        EXPECT_EQ(p.plan.refusal().empty(), !c.refused) << p.plan.refusal();
        EXPECT_EQ(p.session.document(), open_text(ROOM)) << "only shown";
    }
}

TEST(EditorPlan, CtrlZWhileAPasteFollowsThePointerCancelsThePasteOnly) {
    Plan p;
    p.click({2, 2}); // selects the room: a selection is no step
    ASSERT_EQ(p.session.history().steps().size(), 1u);
    p.plan.startPaste(room_to_paste());
    p.pointer(InputKind::Move, {4, 0});
    ASSERT_TRUE(p.plan.unfinished());
    EXPECT_TRUE(p.plan.undoUnfinished());
    EXPECT_FALSE(p.plan.pasting());
    EXPECT_EQ(p.session.statusText(), "Paste cancelled.");
    p.plan.update(true, p.options);
    EXPECT_EQ(p.plan.pastePortals(), 0u) << "nothing follows the pointer";
    // The click that would have placed it places nothing; the history is as it was.
    p.click({4, 0});
    EXPECT_EQ(p.session.document(), open_text(ROOM));
    EXPECT_EQ(p.session.history().steps().size(), 1u);
    EXPECT_FALSE(p.session.history().can_redo());
    EXPECT_FALSE(p.plan.undoUnfinished()) << "the next Ctrl+Z is the document's";
}

} // namespace
