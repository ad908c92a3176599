// The editor's glue without a window: what the tools' actions and the
// commands do to the session (its document, selection and status line), and
// the mapping between the plan's items and the document's selection.
#include "document_support.h"
#include "editor/edits.h"
#include "editor/layout.h"
#include "editor/selection.h"
#include "editor/session.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Two 4 x 4 rooms side by side, joined by a portal on x = 4.
const char* const TWO_ROOMS = "[SECTOR]\n"
                              "1 0 4 0 3\n"
                              "2 4 4 0.5 3\n"
                              "[WALL]\n"
                              "0 0 4 0 0\n"
                              "4 0 4 4 2\n"
                              "4 4 0 4 0\n"
                              "0 4 0 0 0\n"
                              "4 0 8 0 0\n"
                              "8 0 8 4 0\n"
                              "8 4 4 4 0\n"
                              "4 4 4 0 1\n";

// %g drops trailing zeros, so 4.0f reads "4" and 0.5f reads "0.5", which keeps the expected texts
// short. It also keeps six significant digits, so a smaller rounding difference does not show.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// "[floor ceiling] x,y x,y ... | ..." for each sector in order.
std::string describe(const doc::Document& d) {
    // Only heights and corners go into the text. A change to nothing but a portal would leave it
    // the same, and check() would then take the document for unchanged. The corners keep their
    // stored order, so the same outline starting at another corner gives a different text.
    std::string out;
    for (const doc::DocSector& s : d.sectors) {
        out += (out.empty() ? "[" : " | [") + number(s.floor) + " " + number(s.ceiling) + "]";
        for (const glm::vec2& p : s.points) {
            out += " " + number(p.x) + "," + number(p.y);
        }
    }
    return out;
}

// "points 0.1 1.0; walls 0.1; sectors 1", the empty parts left out.
std::string describe(const doc::Selection& selection) {
    // Indices are written as stored, counted from 0, whereas the status texts count sectors from
    // 1: "sectors 0" here is "sector 1" in a message.
    std::string points, walls, sectors;
    for (const doc::PointRef& p : selection.points) {
        points += " " + std::to_string(p.sector) + "." + std::to_string(p.point);
    }
    for (const doc::WallRef& w : selection.walls) {
        walls += " " + std::to_string(w.sector) + "." + std::to_string(w.wall);
    }
    for (std::size_t s : selection.sectors) {
        sectors += " " + std::to_string(s);
    }
    std::string out;
    // The order is fixed as points, walls, sectors, whatever order the selection was made in, so
    // expected texts must follow it. The pairs hold copies of the three strings.
    for (const auto& [name, part] :
         {std::pair{"points", points}, std::pair{"walls", walls}, std::pair{"sectors", sectors}}) {
        if (!part.empty()) {
            out += (out.empty() ? "" : "; ") + std::string(name) + part;
        }
    }
    return out;
}

// The item names a position and no sector. In the two rooms, point(4, 4) therefore stands for both
// corners there, 0.2 and 1.3, once it is matched against the document.
plan::Item point(float x, float y) {
    plan::Item item;
    item.kind = plan::ItemKind::Point;
    item.point = {x, y};
    return item;
}

plan::Item sector(std::size_t s) {
    plan::Item item;
    item.kind = plan::ItemKind::Sector;
    item.sector = s;
    return item;
}

// Wall w starts at corner w and ends at the next one, wrapping round at the last: wall 3 of a
// square joins corners 3 and 0.
plan::Item wall(std::size_t s, std::size_t w) {
    plan::Item item;
    item.kind = plan::ItemKind::Wall;
    item.sector = s;
    item.wall = w;
    return item;
}

// With additive set, the items are toggled in the present selection, as Shift+click does; without
// it they replace that selection.
plan::ToolAction selecting(std::vector<plan::Item> items, bool additive = false) {
    plan::ToolAction action;
    action.kind = plan::ToolAction::Select;
    action.items = std::move(items);
    action.additive = additive;
    return action;
}

// The action carries its own items, so what moves is given here and not read from the session's
// selection. The delta is an offset, not a target position.
plan::ToolAction moving(std::vector<plan::Item> items, glm::vec2 delta) {
    plan::ToolAction action;
    action.kind = plan::ToolAction::Move;
    action.items = std::move(items);
    action.delta = delta;
    return action;
}

plan::ToolAction drawing(std::vector<glm::vec2> outline) {
    plan::ToolAction action;
    action.kind = plan::ToolAction::DrawSector;
    action.outline = std::move(outline);
    return action;
}

// An empty string has two meanings here. For the document it means unchanged, so that refused
// edits need not repeat the rooms; for the selection and the status it is compared as it stands
// and means nothing selected or no text.
struct Case {
    const char* what;
    doc::Selection before;
    std::function<void(Session&)> edit;
    std::string document;  // after; "" for unchanged
    std::string selection; // after
    std::string status;
};

void check(const Case& c) {
    SCOPED_TRACE(c.what);
    // Each case opens its own session, so no selection, step or status carries over from the case
    // before it.
    Session session(open_text(TWO_ROOMS));
    session.select(c.before);
    const std::string before = describe(session.document());
    // The steps are counted after the starting selection is made, so the difference found below is
    // due to the edit alone.
    const std::size_t steps = session.history().steps().size();
    c.edit(session);
    const std::string after = describe(session.document());
    // An empty expectation is replaced by the text taken before the edit, so a refused edit that
    // had altered a height or a corner would fail here.
    EXPECT_EQ(after, c.document.empty() ? before : c.document);
    // A step exactly when the document changed; its name is the status's.
    EXPECT_EQ(session.history().steps().size(), steps + (after != before ? 1 : 0));
    EXPECT_EQ(describe(session.selection()), c.selection);
    EXPECT_EQ(session.statusText(), c.status);
}

// The numbers are indices from 0, and their order is kept: the join case passes 1 before 0 to show
// that the document's order, not the selection's, decides which slot is kept.
doc::Selection sectors(std::vector<std::size_t> s) {
    doc::Selection selection;
    selection.sectors = std::move(s);
    return selection;
}

doc::Selection points(std::vector<doc::PointRef> p) {
    doc::Selection selection;
    selection.points = std::move(p);
    return selection;
}

// Commands that take only a session are passed by name; those with further arguments are wrapped
// in a lambda. The cases cover both sides of a shared edge, since an edit to one room may or may
// not carry the other along.
TEST(EditorEdits, CommandsOnTheSelection) {
    const Case cases[] = {
        {"select all", points({{0, 1}}), select_all, "", "sectors 0 1", ""},
        {"select none", sectors({0, 1}), [](Session& s) { s.select({}); }, "", "", ""},
        {"delete with nothing selected",
         {},
         delete_selection,
         "",
         "",
         "Nothing selected to delete."},
        {"delete a sector", sectors({0}), delete_selection, "[0.5 3] 4,0 8,0 8,4 4,4", "",
         "Done: delete 1 sector."},
        {"delete a corner that a triangle can lose", points({{0, 3}}), delete_selection,
         "[0 3] 0,0 4,0 4,4 | [0.5 3] 4,0 8,0 8,4 4,4", "", "Done: delete 1 point."},
        {"join the two, the slot of the first in the document", sectors({1, 0}), join_selection,
         "[0.5 3] 8,0 8,4 0,4 0,0", "sectors 0",
         "Done: join sectors, keeping sector 2's floor 0.5, not sector 1's 0."},
        {"join one", sectors({0}), join_selection, "", "sectors 0",
         "Join needs two sectors selected (Shift+click the second)."},
        {"nudge a shared corner", points({{0, 2}, {1, 3}}),
         [](Session& s) {
             // Both selected corners lie at (4, 4), so they go to (4.5, 4) together and the status
             // counts 1 point, not 2.
             nudge_selection(s, {0.5f, 0.0f});
         },
         "[0 3] 0,0 4,0 4.5,4 0,4 | [0.5 3] 4,0 8,0 8,4 4.5,4", "points 0.2 1.3",
         "Done: move 1 point."},
        {"nudge a sector off its neighbour", sectors({1}),
         [](Session& s) {
             // Moving a whole sector leaves the neighbour's corners where they are: the second
             // room goes from x 4..8 to 5..9 while the first keeps its edge at x = 4.
             nudge_selection(s, {1.0f, 0.0f});
         },
         "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 5,0 9,0 9,4 5,4", "sectors 1", "Done: move 1 sector."},
        {"nudge nothing",
         {},
         [](Session& s) {
             nudge_selection(s, {1.0f, 0.0f});
         },
         "",
         "",
         "Select something to nudge it."},
        {"the same floor", sectors({1}), [](Session& s) { select_similar(s, false); }, "",
         "sectors 1", "1 sector with the floor 0.5 selected."},
        {"the same ceiling", sectors({1}), [](Session& s) { select_similar(s, true); }, "",
         "sectors 0 1", "2 sectors with the ceiling 3 selected."},
        {"the same floor as nothing", points({{0, 0}}),
         [](Session& s) { select_similar(s, false); }, "", "points 0.0",
         "Select a sector first: the sectors of its height are selected."},
        {"floors of both", sectors({0, 1}),
         [](Session& s) {
             // With false the number is the height itself: floors 0 and 0.5 both become 1, and not
             // 1 and 1.5.
             set_height(s, doc::Surface::floor, {false, 1.0f});
         },
         "[1 3] 0,0 4,0 4,4 0,4 | [1 3] 4,0 8,0 8,4 4,4", "sectors 0 1",
         "Done: set floor of 2 sectors."},
        {"a ceiling under the floor", sectors({1}),
         [](Session& s) {
             // The second room's floor is 0.5, so a ceiling of 0.25 is refused; the document, its
             // steps and the selection stay as they were.
             set_height(s, doc::Surface::ceiling, {false, 0.25f});
         },
         "", "sectors 1", "Refused: sector 2's ceiling 0.25 would be at or below its floor 0.5"},
        {"a typed point, with its twin", points({{1, 0}}),
         [](Session& s) {
             // Corner 1.0 lies at (4, 0) together with 0.1. Placing it at (4, -1) takes the twin
             // along, which keeps the shared edge closed, yet only 1.0 stays selected.
             set_point(s, {1, 0}, {4.0f, -1.0f});
         },
         "[0 3] 0,0 4,-1 4,4 0,4 | [0.5 3] 4,-1 8,0 8,4 4,4", "points 1.0",
         "Done: place point at (4, -1)."},
        {"turn a sector about its middle", sectors({1}),
         [](Session& s) { transform_selection(s, doc::Transform::rotated(90), 1.0f); },
         "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 4,4 4,0 8,0 8,4", "sectors 1",
         "Done: rotate 1 sector by 90 degrees about (6, 2)."},
        {"a shared corner moved by an offset stays selected where it goes", points({{0, 2}}),
         [](Session& s) {
             // Only 0.2 is selected before the move, but 1.3 lies at the same position and moves
             // with it. Afterwards both are selected, unlike the typed point above, which keeps
             // just the corner it had.
             transform_selection(s, doc::Transform::moved({0.5f, 0.0f}), 1.0f);
         },
         "[0 3] 0,0 4,0 4.5,4 0,4 | [0.5 3] 4,0 8,0 8,4 4.5,4", "points 0.2 1.3",
         "Done: move 1 point by (0.5, 0)."},
        {"a scale onto the neighbour", sectors({0}),
         [](Session& s) { transform_selection(s, doc::Transform::scaled(2), 1.0f); }, "",
         "sectors 0", "Refused: sector 1 would overlap sector 2"},
        {"transform nothing",
         {},
         [](Session& s) { transform_selection(s, doc::Transform::mirrored({}), 1.0f); },
         "",
         "",
         "Select something to transform it."},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(EditorEdits, TheToolsActions) {
    const Case cases[] = {
        {"a click selects every corner at the point",
         {},
         [](Session& s) { take_action(s, selecting({point(4, 4)}), {}); },
         "",
         "points 0.2 1.3",
         ""},
        {"Shift+click toggles an item", sectors({0}),
         [](Session& s) {
             // Sector 0 starts out selected. Toggling sector 1 adds it and toggling sector 0 takes
             // it out, which leaves sector 1 alone.
             take_action(s, selecting({sector(1), sector(0)}, true), {});
         },
         "", "sectors 1", ""},
        {"a click on nothing selects nothing", sectors({0}),
         [](Session& s) { take_action(s, selecting({plan::Item{}}), {}); }, "", "", ""},
        {"a dragged wall, still selected where it went",
         [] {
             // The lambda is called at once to build the starting selection in place, as the
             // helpers above cover only sectors and points.
             doc::Selection w;
             w.walls = {{0, 3}};
             return w;
         }(),
         [](Session& s) {
             // Wall 0.3 runs from (0, 4) to (0, 0). Both ends go to x = -1, so the status speaks
             // of 2 points while the selection remains the wall.
             take_action(s, moving({wall(0, 3)}, {-1.0f, 0.0f}), {});
         },
         "[0 3] -1,0 4,0 4,4 -1,4 | [0.5 3] 4,0 8,0 8,4 4,4", "walls 0.3", "Done: move 2 points."},
        {"a dragged point follows", points({{0, 0}}),
         [](Session& s) {
             // After the drag no corner is left at (0, 0), so the selection has to be matched at
             // (-1, -1); looking up the old position would find nothing.
             take_action(s, moving({point(0, 0)}, {-1.0f, -1.0f}), {});
         },
         "[0 3] -1,-1 4,0 4,4 0,4 | [0.5 3] 4,0 8,0 8,4 4,4", "points 0.0", "Done: move 1 point."},
        {"a drag refused keeps everything", points({{0, 0}}),
         [](Session& s) {
             // The corner would land on (6, 1). The wall from (0, 4) to it falls by 1 for every 2
             // across, so it meets the wall on x = 4 at y = 2, the crossing named in the refusal.
             take_action(s, moving({point(0, 0)}, {6.0f, 1.0f}), {});
         },
         "", "points 0.0", "Refused: sector 1: the outline crosses itself at (4, 2)"},
        {"a drawn sector is selected", sectors({0}),
         [](Session& s) {
             doc::DrawOptions options;
             options.floor = 1.0f;
             options.ceiling = 2.0f;
             // The return value tells whether the outline became a sector. The triangle stands on
             // the first room's edge from (0, 4) to (4, 4); touching along an edge is no overlap.
             EXPECT_TRUE(take_action(s, drawing({{0, 4}, {4, 4}, {2, 6}}), options));
         },
         "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 4,0 8,0 8,4 4,4 | [1 2] 0,4 4,4 2,6", "sectors 2",
         "Done: draw sector."},
        {"a concave outline is convex sectors joined by portals, all selected", sectors({0}),
         [](Session& s) {
             doc::DrawOptions options;
             options.split_concave = true;
             // The outline is an L whose inward corner is (2, 6). The cut runs from there to (0,
             // 4), so both pieces list these two points. No heights are set, hence the 0 and 4
             // come from the defaults of the options.
             EXPECT_TRUE(take_action(s, drawing({{0, 4}, {4, 4}, {4, 6}, {2, 6}, {2, 8}, {0, 8}}),
                                     options));
         },
         "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 4,0 8,0 8,4 4,4 | [0 4] 0,4 4,4 4,6 2,6 | [0 4] 0,8 "
         "0,4 2,6 2,8",
         "sectors 2 3", "Done: draw 2 sectors."},
        {"a drawn sector over another is refused", sectors({0}),
         [](Session& s) {
             // The triangle reaches into the first room, so the action reports false. The message
             // calls it sector 3, the number it would have had after the two rooms, and the old
             // selection stays.
             EXPECT_FALSE(take_action(s, drawing({{1, 1}, {3, 1}, {2, 6}}), {}));
         },
         "", "sectors 0", "Refused: sector 3 would overlap sector 1"},
        {"a split wall", sectors({0}),
         [](Session& s) {
             // A split fills item and at, not the items and delta of a move. The new corner (2, 0)
             // goes in right after corner 0, which shifts the later corners by one, and nothing is
             // selected afterwards.
             plan::ToolAction split;
             split.kind = plan::ToolAction::SplitWall;
             split.item = wall(0, 0);
             split.at = {2.0f, 0.0f};
             take_action(s, split, {});
         },
         "[0 3] 0,0 2,0 4,0 4,4 0,4 | [0.5 3] 4,0 8,0 8,4 4,4", "", "Done: split wall."},
        {"a drawing given up",
         {},
         [](Session& s) {
             plan::ToolAction cancelled;
             cancelled.kind = plan::ToolAction::Cancelled;
             take_action(s, cancelled, {});
         },
         "",
         "",
         "Drawing cancelled."},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(EditorEdits, UndoRedoAndTheHistorysSteps) {
    Session session(open_text(TWO_ROOMS));
    // The session has just been opened, so there is nothing to take back; the call must only
    // report that.
    session.undo();
    EXPECT_EQ(session.statusText(), "Nothing to undo.");
    session.select(sectors({0}));
    delete_selection(session);
    session.undo();
    EXPECT_EQ(session.statusText(), "Undone: delete 1 sector (sector 1 gone).");
    EXPECT_EQ(describe(session.selection()), "sectors 0") << "as it was before the step";
    session.redo();
    EXPECT_EQ(session.statusText(), "Redone: delete 1 sector (sector 1 gone).");
    EXPECT_EQ(session.document().sectors.size(), 1u);
    session.redo();
    EXPECT_EQ(session.statusText(), "Nothing to redo.");
    // Step 0 is the state as opened. Going there after the redo brings the deleted room back.
    session.goTo(0);
    EXPECT_EQ(session.statusText(), "Back at step: open.");
    // This compares the documents themselves, so it also covers what the describe() text leaves
    // out, and the session must then count as not edited.
    EXPECT_EQ(session.document(), open_text(TWO_ROOMS));
    EXPECT_FALSE(session.edited());
}

TEST(EditorSelection, ItemsAndTheDocumentsSelection) {
    const doc::Document d = open_text(TWO_ROOMS);
    struct Case {
        const char* what;
        std::vector<plan::Item> items;
        std::string selection;
        // This is wider than the selection: it lists the corners a drag of the items would move,
        // including a neighbour's corners at the same positions. Wall 0.1 gives its ends 0.1 and
        // 0.2 plus 1.0 and 1.3.
        std::string points; // points_of the items
    };
    const Case cases[] = {
        {"a point is every corner there", {point(4, 0)}, "points 0.1 1.0", "0.1 1.0"},
        {"a point nowhere is nothing", {point(3, 3)}, "", ""},
        {"a wall moves its ends and the neighbour's", {wall(0, 1)}, "walls 0.1", "0.1 0.2 1.0 1.3"},
        {"a sector likewise", {sector(1)}, "sectors 1", "0.1 0.2 1.0 1.1 1.2 1.3"},
        {"nothing", {plan::Item{}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(selection_of(d, c.items)), c.selection);
        std::string refs;
        for (const doc::PointRef& p : points_of(d, c.items)) {
            refs += (refs.empty() ? "" : " ") + std::to_string(p.sector) + "." +
                    std::to_string(p.point);
        }
        EXPECT_EQ(refs, c.points);
    }
    // Back to items: one point per position, what the document no longer holds left out.
    doc::Selection selection = points({{0, 1}, {1, 0}, {5, 0}, {0, 9}});
    // The first room has walls 0 to 3 and the document has sectors 0 and 1, so wall 0.7 and sector
    // 4 refer to nothing, as do points 5.0 and 0.9 above.
    selection.walls = {{0, 1}, {0, 7}};
    selection.sectors = {1, 4};
    const std::vector<plan::Item> items = items_of(d, selection);
    // Eight references shrink to three items: points 0.1 and 1.0 share (4, 0) and become one, and
    // four others are stale. The assertion stops the test before the indexing below could run past
    // the end.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], point(4, 0));
    EXPECT_EQ(items[1], wall(0, 1));
    EXPECT_EQ(items[2], sector(1));
}

TEST(EditorEdits, TheDragResultIsTheDocumentTheDragWouldGive) {
    Session session(open_text(TWO_ROOMS));
    const DragResult moved = drag_result(session, {point(8, 4)}, {1.0f, 1.0f});
    // Only the corner at (8, 4) moves, to (9, 5); no other corner shares its position.
    EXPECT_EQ(describe(moved.document), "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 4,0 8,0 9,5 4,4");
    // The geometry must belong to the returned document and not to the session's, otherwise the
    // picture and the data of a drag would disagree.
    EXPECT_EQ(moved.geometry.sectors, plan_geometry(moved.document).sectors);
    EXPECT_EQ(moved.refusal, "");

    // Refused: the document as it is, the dragged corners where the pointer takes them.
    const DragResult refused = drag_result(session, {point(0, 0)}, {6.0f, 1.0f});
    EXPECT_EQ(refused.document, session.document());
    // The reason comes without the "Refused: " that the status line puts before it.
    EXPECT_EQ(refused.refusal, "sector 1: the outline crosses itself at (4, 2)");
    // The geometry departs from the document here: corner (0, 0) is drawn at (6, 1), so the
    // refused shape can be seen while the data stays valid.
    EXPECT_EQ(refused.geometry.sectors[0][0], glm::vec2(6.0f, 1.0f));
    EXPECT_EQ(refused.problems.size(), session.derived().problems.size());

    // A whole sector dragged leaves its neighbour's corners behind.
    const DragResult apart = drag_result(session, {sector(1)}, {1.0f, 0.0f});
    EXPECT_EQ(describe(apart.document), "[0 3] 0,0 4,0 4,4 0,4 | [0.5 3] 5,0 9,0 9,4 5,4");
    // The single step is the opening one, even after three drag results from the same session.
    EXPECT_EQ(session.history().steps().size(), 1u) << "a drag result is no step";
}

TEST(EditorEdits, AProblemClickedIsSelectedAndCentred) {
    const doc::Document d = open_text(TWO_ROOMS);
    doc::Problem inSector;
    inSector.target = doc::Problem::Sector;
    inSector.sector = 1;
    Focus focus = focus_of(d, inSector);
    EXPECT_EQ(describe(focus.selection), "sectors 1");
    // The second room spans x 4..8 and y 0..4, so its middle is (6, 2).
    EXPECT_EQ(focus.centre, glm::dvec2(6.0, 2.0));

    doc::Problem onWall;
    onWall.target = doc::Problem::Wall;
    onWall.sector = 0;
    onWall.wall = 2;
    focus = focus_of(d, onWall);
    EXPECT_EQ(describe(focus.selection), "walls 0.2");
    // Wall 2 of the first room joins (4, 4) and (0, 4), and without a place of its own the problem
    // centres on the wall's middle, (2, 4).
    EXPECT_EQ(focus.centre, glm::dvec2(2.0, 4.0));

    // A problem with a place of its own is centred there, in preference to the middle of the wall
    // it names.
    onWall.placed = true;
    onWall.where = {3.0f, 3.5f};
    EXPECT_EQ(focus_of(d, onWall).centre, glm::dvec2(3.0, 3.5));

    // A problem may name a sector that the document does not hold. Nothing is selected then, and
    // the centre is absent rather than some default point.
    doc::Problem gone = inSector;
    gone.sector = 7;
    focus = focus_of(d, gone);
    EXPECT_TRUE(focus.selection.empty());
    EXPECT_FALSE(focus.centre.has_value());
}

TEST(EditorEdits, AFixIsOneStepLikeAnyOther) {
    // The first room's portal has no twin: the fix gives it one.
    std::string text = TWO_ROOMS;
    // The last number of a wall line is the sector beyond it, counted from 1, with 0 for none. The
    // search runs from the end and changes the second room's last wall, so the first room's portal
    // still leads to a wall that no longer leads back.
    text.replace(text.rfind("4 4 4 0 1"), 9, "4 4 4 0 0");
    Session session(open_text(text));
    ASSERT_FALSE(session.derived().problems.empty());
    // Both assertions come before the use of front() and of the fix, since either would be
    // undefined on an empty value.
    ASSERT_TRUE(session.derived().problems.front().fix.has_value());
    apply_fix(session, *session.derived().problems.front().fix);
    EXPECT_TRUE(session.derived().problems.empty());
    EXPECT_EQ(session.history().steps().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this asks for the prefix
    // and leaves the fix's own wording open.
    EXPECT_EQ(session.statusText().rfind("Done: ", 0), 0u) << session.statusText();
}

TEST(EditorLayout, ThePartsTileTheWindow) {
    LayoutInput in;
    in.window = {1280.0, 800.0};
    in.menuHeight = 19.0f;
    in.statusHeight = 23.0f;
    const Layout shared = layout_frame(in);
    EXPECT_EQ(shared.plan.at, glm::dvec2(250.0, 19.0));
    // The height is 800 - 19 - 23 = 758. The side panels take 250 and 340 of 1280, which leaves
    // 690 for the middle: 342 for the plan and 348 for the bar and the preview.
    EXPECT_EQ(shared.plan.size, glm::dvec2(342.0, 758.0));
    EXPECT_EQ(shared.splitter.at.x, shared.plan.end().x);
    EXPECT_EQ(shared.preview.at.x, shared.splitter.end().x);
    EXPECT_EQ(shared.preview.end().x, shared.problems.at.x);
    EXPECT_EQ(shared.history.at.y, shared.problems.end().y);
    EXPECT_EQ(shared.history.end().y, shared.status.at.y);

    in.preview = false;
    const Layout alone = layout_frame(in);
    // Without the preview the plan gets the whole middle, 342 + 348 = 690.
    EXPECT_EQ(alone.plan.size, glm::dvec2(690.0, 758.0));
    // A hidden preview must not contain even its own corner, so no pointer position can fall in
    // it.
    EXPECT_FALSE(alone.preview.contains(alone.preview.at));

    // The bar dragged to the middle's left or right edge stops short of it.
    EXPECT_EQ(preview_share_at(shared, 250.0), MAX_PREVIEW_SHARE);
    // The middle runs from x = 250 to 250 + 690 = 940, so this is its right edge.
    EXPECT_EQ(preview_share_at(shared, 940.0), MIN_PREVIEW_SHARE);
    // The bar has a width of its own, so the share at the plan's edge is only close to one half.
    EXPECT_NEAR(preview_share_at(shared, 250.0 + 342.0), 0.5, 0.01);
}

TEST(EditorLayout, ANarrowWindowShrinksTheSidePanelsBeforeThePlan) {
    struct Case {
        double width;
        float scale;
        double left, middle, right;
    };
    // At width 640 the middle needs 320, leaving 320 for the sides. Shared as 250 to 340 that is
    // 135.6 and 184.4, rounded down to 135 and 184, and the spare pixel makes the middle 321.
    // Scale 2 doubles the least middle to 640, giving 271, 641 and 368.
    for (const Case& c : {
             Case{910.0, 1.0f, 250.0, 320.0, 340.0},  // just room for all
             Case{640.0, 1.0f, 135.0, 321.0, 184.0},  // the least window
             Case{1280.0, 2.0f, 271.0, 641.0, 368.0}, // the least at scale 2
             Case{200.0, 1.0f, 0.0, 200.0, 0.0},      // below it: the middle alone
         }) {
        LayoutInput in;
        in.window = {c.width, 600.0};
        in.scale = c.scale;
        const Layout layout = layout_frame(in);
        EXPECT_EQ(layout.left.size.x, c.left) << c.width;
        // The edges are compared as well as the widths, so that rounding the panels can leave
        // neither a gap nor an overlap.
        EXPECT_EQ(layout.middle.at.x, layout.left.end().x) << c.width;
        EXPECT_EQ(layout.middle.size.x, c.middle) << c.width;
        EXPECT_EQ(layout.problems.at.x, layout.middle.end().x) << c.width;
        EXPECT_EQ(layout.problems.size.x, c.right) << c.width;
        EXPECT_EQ(layout.preview.end().x, layout.problems.at.x) << c.width;
    }
}

} // namespace
