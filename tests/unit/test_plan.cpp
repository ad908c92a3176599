// The editor's plan without a window: view transform, grid step, snapping,
// hit-testing and the tools' state machines.
#include "plan/hit.h"
#include "plan/snap.h"
#include "plan/tools.h"
#include "plan/view.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace plan;

namespace {

// Two unit squares side by side sharing the edge x = 1, and a small square
// inside a big one.
Geometry fixture() {
    Geometry g;
    // The tests below rely on these indices: 0 and 1 are the unit squares, 2 the big one, 3 the
    // small one inside it. Wall i runs from corner i to the next, so wall 0 is the side at the
    // lowest y and wall 1 the side at the highest x. The corners (1, 0) and (1, 1) occur in both
    // unit squares.
    g.sectors.push_back({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    g.sectors.push_back({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    g.sectors.push_back({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    g.sectors.push_back({{14, 14}, {16, 14}, {16, 16}, {14, 16}});
    return g;
}

TEST(PlanView, ScreenAndMapAreInverse) {
    View view;
    view.centre = {3.5, -2.0};
    view.scale = 20.0;
    view.size = {640.0, 480.0};
    // The last point is far outside the picture: its x lands at (-100 - 3.5) * 20 + 320 = -1750.
    // The transform must not clip, or the way back would lose it.
    for (const glm::dvec2 p : {glm::dvec2(0, 0), glm::dvec2(3.5, -2), glm::dvec2(-100, 7.25)}) {
        const glm::dvec2 back = to_map(view, to_screen(view, p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // The centre is shown in the middle; map y grows down the screen.
    EXPECT_EQ(to_screen(view, {3.5, -2.0}), glm::dvec2(320.0, 240.0));
    // One unit more in y is 20 pixels further down at this scale, at 260.
    EXPECT_GT(to_screen(view, {3.5, -1.0}).y, 240.0);
}

TEST(PlanView, ZoomKeepsThePointUnderTheCursor) {
    struct Case {
        glm::dvec2 cursor;
        double factor;
        double scale; // expected, after clamping
    };
    // All start from a scale of 32, so a factor of 2 gives 64 and 0.5 gives 16. The two extreme
    // factors run into the limits. The last cursor is the middle of the picture.
    const Case cases[] = {
        {{100, 50}, 2.0, 64.0},
        {{600, 400}, 0.5, 16.0},
        {{0, 0}, 1e6, MAX_SCALE},
        {{320, 240}, 1e-6, MIN_SCALE},
    };
    for (const Case& c : cases) {
        View view;
        view.centre = {1.0, 2.0};
        view.scale = 32.0;
        view.size = {640.0, 480.0};
        const glm::dvec2 before = to_map(view, c.cursor);
        const View zoomed = zoomed_at(view, c.cursor, c.factor);
        EXPECT_DOUBLE_EQ(zoomed.scale, c.scale);
        // This holds for the clamped rows too, so the centre has to be shifted by the scale
        // actually reached. Shifting it by the requested factor would let the point slide away
        // from the cursor at either limit.
        const glm::dvec2 after = to_map(zoomed, c.cursor);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.factor;
        EXPECT_NEAR(after.y, before.y, 1e-9) << c.factor;
    }
}

TEST(PlanView, PanMovesTheMapWithTheDrag) {
    View view;
    // The map point at pixel (100, 100) must be found at (130, 80) after the drag, so the centre
    // moves against the drag.
    const glm::dvec2 grabbed = to_map(view, {100, 100});
    const View moved = panned(view, {30, -20});
    EXPECT_EQ(to_map(moved, {130, 80}), grabbed);
}

TEST(PlanView, FramingShowsTheWholeBoxAtAPowerOfTwo) {
    struct Case {
        glm::dvec2 low, high;
    };
    // Besides an ordinary box there is a wide flat one, where the width decides the scale, a
    // single point with no extent to divide by, and an inverted one, which holds nothing.
    const Case cases[] = {
        {{-5, -5}, {5, 5}}, {{0, 0}, {100, 3}}, {{2, 2}, {2, 2}}, {{1, 1}, {-1, -1}}};
    for (const Case& c : cases) {
        const View view = framed(c.low, c.high, {800.0, 600.0});
        // Rounding the exponent changes the scale unless it is an exact power of two, so equality
        // proves that it is one.
        EXPECT_EQ(std::exp2(std::round(std::log2(view.scale))), view.scale);
        if (c.low.x <= c.high.x) {
            for (const glm::dvec2 corner : {c.low, c.high}) {
                const glm::dvec2 s = to_screen(view, corner);
                EXPECT_GE(s.x, 0.0);
                EXPECT_LE(s.x, 800.0);
                EXPECT_GE(s.y, 0.0);
                EXPECT_LE(s.y, 600.0);
            }
        } else {
            // With low beyond high there are no corners to show, and the view falls back to the
            // origin.
            EXPECT_EQ(view.centre, glm::dvec2(0.0, 0.0));
        }
    }
}

TEST(GridStep, IsTheSmallestPowerOfTwoFarEnoughApart) {
    struct Case {
        double scale, minPixels, step;
    };
    // The scale is in pixels per unit, so step times scale is the distance between lines. At 32 a
    // step of 0.5 gives exactly 16 pixels, which is enough; at 15.9 a step of 1 falls just short
    // and 2 is taken. At 100 a step of 0.25 gives 25 pixels, while 0.125 would give only 12.5.
    const Case cases[] = {
        {32.0, 16.0, 0.5}, {16.0, 16.0, 1.0},        {15.9, 16.0, 2.0},   {1.0, 16.0, 16.0},
        {0.5, 16.0, 32.0}, {1024.0, 16.0, 1.0 / 64}, {100.0, 16.0, 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(grid_step(c.scale, c.minPixels), c.step) << c.scale;
        EXPECT_GE(grid_step(c.scale, c.minPixels) * c.scale, c.minPixels);
    }
}

TEST(GridStep, TheAuthorsStepStaysAPowerOfTwoWithinItsBounds) {
    // A value that is no power of two moves to one, as 0.7 does to 0.5, and values outside the
    // range stop at its bounds. Zero, negative numbers and NaN have no usable logarithm and fall
    // back to a step of 1.
    const std::pair<double, double> cases[] = {
        {1.0, 1.0},        {0.5, 0.5}, {0.7, 0.5},  {1.0 / 128, MIN_GRID},
        {128.0, MAX_GRID}, {0.0, 1.0}, {-2.0, 1.0}, {std::nan(""), 1.0},
    };
    for (const auto& [step, expected] : cases) {
        EXPECT_DOUBLE_EQ(clamped_grid(step), expected) << step;
    }
}

TEST(GridStep, TheDrawnLinesThinOutButKeepTheStepsCrossings) {
    struct Case {
        double step, scale, minPixels, drawn;
    };
    // The step is doubled until its lines are at least minPixels apart. In the third row 1/64 at
    // half a pixel per unit is 1/128 of a pixel, and 16 is the first step to reach 8 pixels.
    const Case cases[] = {
        {0.25, 64.0, 8.0, 0.25},    // 16 pixels apart: every line
        {0.25, 16.0, 8.0, 0.5},     // 4 pixels apart: every second
        {1.0 / 64, 0.5, 8.0, 16.0}, // far out: every 1024th
        {64.0, 4096.0, 8.0, 64.0},  // never finer than the step
    };
    for (const Case& c : cases) {
        const double drawn = drawn_grid_step(c.step, c.scale, c.minPixels);
        EXPECT_DOUBLE_EQ(drawn, c.drawn) << c.step << " at " << c.scale;
        // A whole multiple of the step: a drawn line is then also a line that points snap to.
        EXPECT_DOUBLE_EQ(std::fmod(drawn, c.step), 0.0);
    }
}

TEST(Snap, PointsBeforeGridAndAltTurnsItOff) {
    // The first two points are closer together than the reach of 0.2, so both can be candidates at
    // once and the nearer has to win.
    const std::vector<glm::vec2> points = {{1.0f, 1.0f}, {1.1f, 1.0f}, {5.3f, 5.3f}};
    struct Case {
        glm::dvec2 raw;
        bool enabled;
        glm::vec2 at;
        SnapKind kind;
    };
    // The first row is about 0.02 from (1, 1) and 0.08 from (1.1, 1). At (5.2, 5.2) the point is
    // 0.14 away and wins, although the grid would offer (5, 5). On the grid 3.3 / 0.5 = 6.6 rounds
    // to 7, hence 3.5, while 3.24 / 0.5 = 6.48 rounds to 6, hence 3.
    const Case cases[] = {
        {{1.02, 0.99}, true, {1.0f, 1.0f}, SnapKind::Point},   // nearest of two within reach
        {{1.08, 1.0}, true, {1.1f, 1.0f}, SnapKind::Point},    //
        {{5.2, 5.2}, true, {5.3f, 5.3f}, SnapKind::Point},     // off the grid, still reached
        {{3.3, -2.6}, true, {3.5f, -2.5f}, SnapKind::Grid},    // half-unit grid
        {{3.24, 0.0}, true, {3.0f, 0.0f}, SnapKind::Grid},     //
        {{-0.1, -0.2}, true, {0.0f, 0.0f}, SnapKind::Grid},    // no "-0" in the file
        {{1.02, 0.99}, false, {1.02f, 0.99f}, SnapKind::None}, // Alt: where it was put
    };
    for (const Case& c : cases) {
        const Snapped s = snap_point(c.raw, 0.5, points, 0.2, c.enabled);
        EXPECT_EQ(s.kind, c.kind) << c.raw.x << "," << c.raw.y;
        EXPECT_FLOAT_EQ(s.at.x, c.at.x);
        EXPECT_FLOAT_EQ(s.at.y, c.at.y);
        // The float comparison takes -0 and 0 as equal, so the sign needs a check of its own.
        // Rounding -0.1 / 0.5 gives a negative zero, which snapping has to turn into a plain one.
        EXPECT_EQ(std::signbit(s.at.x), std::signbit(c.at.x));
        EXPECT_EQ(std::signbit(s.at.y), std::signbit(c.at.y));
    }
}

TEST(HitTest, PointThenWallThenInnermostSector) {
    const Geometry g = fixture();
    struct Case {
        glm::dvec2 at;
        ItemKind kind;
        std::size_t sector, wall;
        glm::vec2 point;
    };
    // With a reach of 0.1, (1.05, 0.95) is about 0.07 from the corner and only 0.05 from the wall
    // x = 1, yet the corner wins: the kind goes before the distance. (15, 15) lies in sectors 2
    // and 3, and (5, 5) in none.
    const Case cases[] = {
        {{1.05, 0.95}, ItemKind::Point, 0, 0, {1, 1}}, // the shared corner
        {{0.5, 0.03}, ItemKind::Wall, 0, 0, {}},       // bottom wall of the first
        {{1.95, 0.5}, ItemKind::Wall, 1, 1, {}},       // right wall of the second
        {{0.5, 0.5}, ItemKind::Sector, 0, 0, {}},      {{1.5, 0.5}, ItemKind::Sector, 1, 0, {}},
        {{15, 15}, ItemKind::Sector, 3, 0, {}}, // the small one inside the big one
        {{12, 12}, ItemKind::Sector, 2, 0, {}},        {{5, 5}, ItemKind::None, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const Item hit = hit_test(g, c.at, 0.1);
        EXPECT_EQ(hit.kind, c.kind) << c.at.x << "," << c.at.y;
        // Only the members that belong to the kind are compared; for the others the table holds
        // fillers.
        if (c.kind == ItemKind::Point) {
            EXPECT_EQ(hit.point, c.point);
        } else if (c.kind != ItemKind::None) {
            EXPECT_EQ(hit.sector, c.sector) << c.at.x << "," << c.at.y;
        }
        if (c.kind == ItemKind::Wall) {
            EXPECT_EQ(hit.wall, c.wall);
        }
    }
}

// A hall of 24 by 16 with four steps 0.25 deep along its east side, framed
// in a plan of 800 by 600 pixels, picked within 8 pixels as the editor picks.
TEST(HitTest, NarrowStepsArePickedInTheirMiddleAtTheFramingZoom) {
    Geometry g;
    g.sectors.push_back({{0, 0}, {24, 0}, {24, 16}, {0, 16}});
    // The steps become sectors 1 to 4, from x = 24 to x = 25. A quarter is exact in a float, so
    // neighbouring steps share their edges without a gap.
    for (int i = 0; i < 4; ++i) {
        const float x = 24.0f + 0.25f * float(i);
        g.sectors.push_back({{x, 0}, {x + 0.25f, 0}, {x + 0.25f, 16}, {x, 16}});
    }
    const View view = framed({0, 0}, {25, 16}, {800, 600});
    const double pixel = 1.0 / view.scale;
    const double reach = 8.0 * pixel;
    // True only while the scale is below 32, so the framing must leave a margin: 25 units at 32
    // would fill the 800 pixels exactly. At a scale of 16, for instance, the reach is 0.5, twice
    // the depth of a step.
    ASSERT_GT(reach, 0.25); // the old rule picked a wall anywhere in a step
    struct Case {
        glm::dvec2 at;
        // ItemKind::None here means no filter, whereas in the kind below it means that nothing was
        // hit.
        ItemKind only;
        ItemKind kind;
        std::size_t sector;
    };
    // A step's middle is 0.125 from both of its risers, well within the reach, and must still give
    // the sector, so the reach has to shrink inside narrow sectors. Half a pixel from a riser
    // still gives the wall. With the wall filter the same middle gives a wall, as no sector
    // competes with it.
    const Case cases[] = {
        {{24.125, 8}, ItemKind::None, ItemKind::Sector, 1},
        {{24.875, 8}, ItemKind::None, ItemKind::Sector, 4},
        {{24.25 + 0.5 * pixel, 8}, ItemKind::None, ItemKind::Wall, 0}, // on the riser
        {{23.0, 8}, ItemKind::None, ItemKind::Sector, 0},              // well inside the hall
        {{24 - 4 * pixel, 8}, ItemKind::None, ItemKind::Wall, 0},      // the hall keeps its reach
        {{24.125, 0.02}, ItemKind::None, ItemKind::Wall, 1},
        // The filter: one kind only, with the whole reach.
        {{24.125, 8}, ItemKind::Wall, ItemKind::Wall, 0},
        {{24.125, 0.02}, ItemKind::Sector, ItemKind::Sector, 1},
        {{24.125, 0.02}, ItemKind::Point, ItemKind::Point, 0},
        {{12, 8}, ItemKind::Point, ItemKind::None, 0},
        {{12, 8}, ItemKind::Wall, ItemKind::None, 0},
        {{30, 8}, ItemKind::Sector, ItemKind::None, 0},
    };
    for (const Case& c : cases) {
        const Item hit = hit_test(g, c.at, reach, c.only);
        EXPECT_EQ(hit.kind, c.kind) << c.at.x << "," << c.at.y << " only " << int(c.only);
        // A riser belongs to the sectors on both sides, and the index is compared for sector hits
        // alone. The indices in the wall and point rows are not checked.
        if (c.kind == ItemKind::Sector) {
            EXPECT_EQ(hit.sector, c.sector) << c.at.x << "," << c.at.y;
        }
    }
}

TEST(HitTest, TheFilterKeepsOneKindInABox) {
    const Geometry g = fixture();
    for (const ItemKind only : {ItemKind::Point, ItemKind::Wall, ItemKind::Sector}) {
        const std::vector<Item> items = items_in_box(g, {-0.5, -0.5}, {1.5, 1.5}, only);
        // Without this an empty result would pass, since the loop below would check nothing.
        EXPECT_FALSE(items.empty());
        for (const Item& item : items) {
            EXPECT_EQ(item.kind, only);
        }
    }
}

TEST(HitTest, BoxHoldsWhatIsWhollyInside) {
    const Geometry g = fixture();
    const std::vector<Item> items = items_in_box(g, {-0.5, -0.5}, {1.5, 1.5});
    std::size_t points = 0;
    std::size_t walls = 0;
    std::vector<std::size_t> sectors;
    for (const Item& item : items) {
        points += item.kind == ItemKind::Point;
        walls += item.kind == ItemKind::Wall;
        if (item.kind == ItemKind::Sector) {
            sectors.push_back(item.sector);
        }
    }
    // The second square reaches x = 2, beyond the box at 1.5, so only its corners and its wall at
    // x = 1 are inside.
    EXPECT_EQ(points, 4u); // the shared corners count once
    EXPECT_EQ(walls, 5u);  // the first square's four and the second's shared one
    EXPECT_EQ(sectors, std::vector<std::size_t>{0});
    // Drawn the other way round, the same box.
    EXPECT_EQ(items_in_box(g, {1.5, 1.5}, {-0.5, -0.5}).size(), items.size());
}

ToolContext contextOf(const Geometry& g, int mods = 0) {
    ToolContext c;
    // The context keeps a pointer, so the geometry has to outlive it. The tests hold theirs in a
    // named local for that reason.
    c.geometry = &g;
    c.gridStep = 0.5;
    c.reach = 0.1;
    c.mods = mods;
    return c;
}

TEST(SelectTool, ClickSelectsAndShiftAddsWithoutAStep) {
    const Geometry g = fixture();
    SelectTool tool;
    // The last argument is the current selection, empty here. There is no move between press and
    // release, and the 0.02 between them is too little for a drag.
    tool.press(contextOf(g), {0.5, 0.5}, {});
    const ToolAction click = tool.release(contextOf(g), {0.52, 0.5}); // under the drag threshold
    EXPECT_EQ(click.kind, ToolAction::Select);
    ASSERT_EQ(click.items.size(), 1u);
    EXPECT_EQ(click.items[0].kind, ItemKind::Sector);
    EXPECT_FALSE(click.additive);

    // The tool does not hold the selection itself; the caller hands it in with the press. The
    // answer names the newly hit sector first and leaves the adding to the caller through the
    // additive flag.
    tool.press(contextOf(g, MOD_SHIFT), {1.5, 0.5}, click.items);
    const ToolAction added = tool.release(contextOf(g, MOD_SHIFT), {1.5, 0.5});
    EXPECT_TRUE(added.additive);
    EXPECT_EQ(added.items[0].sector, 1u);
}

TEST(SelectTool, DragMovesOnceOnReleaseWithTheGrabbedPointSnapped) {
    const Geometry g = fixture();
    struct Case {
        int mods;
        glm::dvec2 to;
        glm::vec2 delta;
    };
    // The grabbed point starts at (1, 1), so the delta is the snapped target minus (1, 1). For
    // example, (3.2, 2.9) snaps to (3, 3) and gives (2, 2), and (2.04, 1.02) is within 0.1 of the
    // point (2, 1) and gives (1, 0).
    const Case cases[] = {
        {0, {3.2, 2.9}, {2.0f, 2.0f}},       // point (1, 1) lands on grid (3, 3)
        {0, {2.04, 1.02}, {1.0f, 0.0f}},     // on the point (2, 1), which does not move
        {MOD_ALT, {3.2, 2.9}, {2.2f, 1.9f}}, // unsnapped
        {0, {1.02, 1.01}, {0.0f, 0.0f}},     // back where it was: no step
    };
    for (const Case& c : cases) {
        SelectTool tool;
        tool.press(contextOf(g, c.mods), {1.0, 1.0}, {});
        // Going well away first makes it a drag, so the last row tests a drag that comes back and
        // not a click: it must give no action at all, neither a move nor a selection.
        tool.move(contextOf(g, c.mods), {1.5, 1.5});
        EXPECT_TRUE(tool.dragging());
        tool.move(contextOf(g, c.mods), c.to);
        const ToolAction action = tool.release(contextOf(g, c.mods), c.to);
        if (c.delta == glm::vec2(0.0f)) {
            EXPECT_EQ(action.kind, ToolAction::None);
            continue;
        }
        ASSERT_EQ(action.kind, ToolAction::Move) << c.to.x;
        EXPECT_NEAR(action.delta.x, c.delta.x, 1e-5) << c.to.x;
        EXPECT_NEAR(action.delta.y, c.delta.y, 1e-5) << c.to.x;
        // (1, 1) is a corner of both unit squares but counts as one item.
        ASSERT_EQ(action.items.size(), 1u);
        EXPECT_EQ(action.items[0].kind, ItemKind::Point);
        EXPECT_FALSE(tool.dragging());
    }
}

TEST(SelectTool, DragOfASelectedItemMovesTheWholeSelection) {
    const Geometry g = fixture();
    Item first;
    first.kind = ItemKind::Sector;
    first.sector = 0;
    Item second = first;
    second.sector = 1;
    SelectTool tool;
    // The press lands on sector 0, which is already selected, so both items are taken along. On an
    // unselected item the drag would have no reason to include them. Start and end lie on the
    // half-unit grid, so snapping leaves the delta at exactly (2, 0).
    tool.press(contextOf(g), {0.5, 0.5}, {first, second});
    tool.move(contextOf(g), {2.5, 0.5});
    const ToolAction action = tool.release(contextOf(g), {2.5, 0.5});
    ASSERT_EQ(action.kind, ToolAction::Move);
    EXPECT_EQ(action.items.size(), 2u);
    EXPECT_EQ(action.delta, glm::vec2(2.0f, 0.0f));
}

TEST(SelectTool, PressOnNothingDragsABox) {
    const Geometry g = fixture();
    SelectTool tool;
    // (9, 9) is outside every sector and out of reach of the corner at (10, 10), so the drag opens
    // a box instead of moving something.
    tool.press(contextOf(g), {9, 9}, {});
    tool.move(contextOf(g), {21, 21});
    EXPECT_TRUE(tool.boxing());
    const ToolAction action = tool.release(contextOf(g), {21, 21});
    EXPECT_EQ(action.kind, ToolAction::Select);
    std::size_t sectors = 0;
    // The box also takes in the corners and walls of both squares, so the sectors are counted
    // apart.
    for (const Item& item : action.items) {
        sectors += item.kind == ItemKind::Sector;
    }
    EXPECT_EQ(sectors, 2u);
}

TEST(DrawTool, ClosesOnTheFirstCornerOrEnterAndCancelsOnEscape) {
    // With no geometry to snap to, only the grid and the tool's own corners decide where a click
    // lands.
    const Geometry empty;
    const ToolContext c = contextOf(empty);
    struct Case {
        const char* name;
        std::vector<glm::dvec2> clicks;
        int finish; // 0 none, 1 Enter, 2 Escape
        ToolAction::Kind kind;
        std::size_t corners;
    };
    // The closing click at (0.05, 0.02) comes down on the first corner and is not added again, so
    // three corners remain. The click at (4.1, 0.1) snaps to (4, 0), the corner just placed, and
    // is dropped. Enter with two corners is refused but keeps them, so drawing can go on.
    const Case cases[] = {
        {"first corner closes",
         {{0, 0}, {4, 0}, {4, 3}, {0.05, 0.02}},
         0,
         ToolAction::DrawSector,
         3},
        {"Enter closes", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1, ToolAction::DrawSector, 4},
        {"Enter with two corners", {{0, 0}, {4, 0}}, 1, ToolAction::None, 2},
        {"a repeated click adds nothing",
         {{0, 0}, {4, 0}, {4.1, 0.1}, {4, 3}},
         1,
         ToolAction::DrawSector,
         3},
        {"Escape gives up", {{0, 0}, {4, 0}, {4, 3}}, 2, ToolAction::Cancelled, 0},
    };
    for (const Case& cs : cases) {
        DrawTool tool;
        // Holds the answer of the latest call. With no finishing key that is the last click, which
        // has to close the outline by itself.
        ToolAction last;
        for (const glm::dvec2& p : cs.clicks) {
            last = tool.click(c, p);
        }
        if (cs.finish == 1) {
            last = tool.finish();
        } else if (cs.finish == 2) {
            last = tool.cancel();
        }
        EXPECT_EQ(last.kind, cs.kind) << cs.name;
        // A finished outline leaves with the action and the tool is ready for a new one. Otherwise
        // the corners still held are counted: two after the refused Enter, none after Escape.
        if (cs.kind == ToolAction::DrawSector) {
            EXPECT_EQ(last.outline.size(), cs.corners) << cs.name;
            EXPECT_FALSE(tool.drawing()) << cs.name;
        } else {
            EXPECT_EQ(tool.corners().size(), cs.corners) << cs.name;
        }
    }
}

TEST(DrawTool, CornersSnapToTheGridAndToPoints) {
    const Geometry g = fixture();
    DrawTool tool;
    tool.click(contextOf(g), {2.04, 0.97});        // the point (2, 1)
    tool.click(contextOf(g), {3.3, 0.8});          // grid (3.5, 1)
    tool.click(contextOf(g, MOD_ALT), {3.3, 2.7}); // as put
    ASSERT_EQ(tool.corners().size(), 3u);
    EXPECT_EQ(tool.corners()[0], glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(tool.corners()[1], glm::vec2(3.5f, 1.0f));
    EXPECT_EQ(tool.corners()[2], glm::vec2(3.3f, 2.7f));
    // Takes back the latest corner only; the two before it stay.
    tool.undoCorner();
    EXPECT_EQ(tool.corners().size(), 2u);
}

TEST(RectTool, OneDragIsOneSnappedBoxAndShiftMakesASquare) {
    const Geometry g = fixture();
    struct Case {
        const char* name;
        glm::dvec2 from, to;
        int mods;
        ToolAction::Kind kind;
        std::vector<glm::vec2> outline;
    };
    // The outline starts at the pressed corner and goes along x first, so a drag to the left turns
    // the other way round. With Shift, (2.9, 6.1) snaps to (3, 6), which is 1 left and 2 up in y;
    // the longer 2 is used for both sides and the square ends at (2, 6). The last two rows snap to
    // a box without width or height.
    const Case cases[] = {
        {"both corners on the grid",
         {4.1, 4.2},
         {6.9, 5.6},
         0,
         ToolAction::DrawSector,
         {{4, 4}, {7, 4}, {7, 5.5}, {4, 5.5}}},
        {"a corner on a point",
         {2.04, 0.97},
         {3.3, 3.1},
         0,
         ToolAction::DrawSector,
         {{2, 1}, {3.5, 1}, {3.5, 3}, {2, 3}}},
        {"Shift: the longer side, toward the pointer",
         {4, 4},
         {2.9, 6.1},
         MOD_SHIFT,
         ToolAction::DrawSector,
         {{4, 4}, {2, 4}, {2, 6}, {4, 6}}},
        {"Alt: as put",
         {4.1, 4.2},
         {5.3, 5.3},
         MOD_ALT,
         ToolAction::DrawSector,
         {{4.1f, 4.2f}, {5.3f, 4.2f}, {5.3f, 5.3f}, {4.1f, 5.3f}}},
        {"a click draws nothing", {4, 4}, {4.1, 4.1}, 0, ToolAction::None, {}},
        {"a flat box draws nothing", {4, 4}, {7, 4.1}, 0, ToolAction::None, {}},
    };
    for (const Case& cs : cases) {
        RectTool tool;
        tool.press(contextOf(g, cs.mods), cs.from);
        tool.move(contextOf(g, cs.mods), (cs.from + cs.to) * 0.5);
        // True for the click row too, after a move of only about 0.07. What refuses that row is
        // therefore the empty snapped box on release, not a drag threshold.
        EXPECT_TRUE(tool.dragging()) << cs.name;
        const ToolAction action = tool.release(contextOf(g, cs.mods), cs.to);
        EXPECT_EQ(action.kind, cs.kind) << cs.name;
        EXPECT_EQ(action.outline, cs.outline) << cs.name;
        EXPECT_FALSE(tool.dragging()) << cs.name;
    }
    RectTool tool;
    // Cancelling an idle tool is no action, while cancelling a drag reports Cancelled and clears
    // the preview corners.
    EXPECT_EQ(tool.cancel().kind, ToolAction::None);
    tool.press(contextOf(g), {4, 4});
    tool.move(contextOf(g), {6, 6});
    EXPECT_EQ(tool.corners().size(), 4u);
    EXPECT_EQ(tool.cancel().kind, ToolAction::Cancelled);
    EXPECT_TRUE(tool.corners().empty());
}

TEST(RectTool, ATypedSizeIsARectangleFromTheCorner) {
    using Corners = std::vector<glm::vec2>;
    struct Case {
        const char* text;
        Corners corners; // empty: refused
        const char* reason;
    };
    // The size counts from (1, 1), and a negative one goes left or down. -2,-1 therefore spans x
    // from -1 to 1 and y from 0 to 1, and the outline starts at the lowest corner, not at the
    // given one. 1e39 fits a double but not a float, whose largest value is about 3.4e38.
    const Case cases[] = {
        {"3,2", {{1, 1}, {4, 1}, {4, 3}, {1, 3}}, ""},
        {" 0.5 , 4", {{1, 1}, {1.5f, 1}, {1.5f, 5}, {1, 5}}, ""},
        {"-2,-1", {{-1, 0}, {1, 0}, {1, 1}, {-1, 1}}, ""}, // left and down: still counter-clockwise
        {"0,2", {}, "must not be 0"},
        {"3", {}, "is not w,h"},
        {"3,x", {}, "is not w,h"},
        {"1e39,1", {}, "beyond the range of numbers"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(typed_rectangle(c.text, {1, 1}, reason), c.corners) << c.text;
        // An empty expected reason is found in any text, so this line checks the refused rows
        // only.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << ": " << reason;
    }
}

TEST(DrawTool, ATypedLengthOrPointPlacesTheNextCorner) {
    const std::vector<glm::vec2> none;
    const std::vector<glm::vec2> one = {{1, 1}};
    struct Case {
        const char* text;
        // A reference, so the two vectors above must live as long as the table.
        const std::vector<glm::vec2>& corners;
        glm::vec2 toward;
        bool ok;
        glm::vec2 at;
        const char* reason; // a part of it
    };
    // A comma makes the text an absolute point: -1,2 is not added to the corner (1, 1). A single
    // number is a length from the last corner, and toward gives only the direction. For 5 toward
    // (4, 5) that is (3, 4) / 5, so the new corner is (1, 1) + (3, 4) = (4, 5). Without a last
    // corner, or with toward on top of it, a length has no direction and is refused.
    const Case cases[] = {
        {"3.5", one, {9, 1}, true, {4.5f, 1}, ""},
        {"5", one, {4, 5}, true, {4, 5}, ""}, // 3-4-5 along the pointer's way
        {" 2 ", one, {1, -7}, true, {1, -1}, ""},
        {"2.5,-3", none, {0, 0}, true, {2.5f, -3}, ""},
        {"-1,2", one, {0, 0}, true, {-1, 2}, ""},
        {"4", none, {0, 0}, false, {}, "type it as x,y"},
        {"0", one, {9, 1}, false, {}, "more than 0"},
        {"-2", one, {9, 1}, false, {}, "more than 0"},
        {"3", one, {1, 1}, false, {}, "give the edge its direction"},
        {"1.2.3", one, {9, 1}, false, {}, "is no length"},
        {"-", one, {9, 1}, false, {}, "is no length"},
        {"1,", one, {9, 1}, false, {}, "is not x,y"},
        {"1,2,3", one, {9, 1}, false, {}, "is not x,y"},
        {"1e999", one, {9, 1}, false, {}, "is no length"},
    };
    for (const Case& c : cases) {
        const TypedCorner typed = typed_corner(c.text, c.corners, c.toward);
        EXPECT_EQ(typed.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(typed.at.x, c.at.x, 1e-6) << c.text;
            EXPECT_NEAR(typed.at.y, c.at.y, 1e-6) << c.text;
        } else {
            EXPECT_NE(typed.reason.find(c.reason), std::string::npos) << typed.reason;
        }
    }
    // Placed: a typed corner is kept as typed, and the first one again closes.
    DrawTool tool;
    for (const glm::vec2 p : {glm::vec2(0, 0), glm::vec2(4, 0), glm::vec2(4, 3)}) {
        EXPECT_EQ(tool.place(p).kind, ToolAction::None);
    }
    // The corner that closes is not repeated in the outline, hence three corners from four calls.
    const ToolAction closed = tool.place({0, 0});
    EXPECT_EQ(closed.kind, ToolAction::DrawSector);
    EXPECT_EQ(closed.outline.size(), 3u);
}

TEST(DrawTool, TheEdgeShowsItsLengthAndItsAngleOnThePlan) {
    // The angle is counted with y turned over, as y grows down the screen: (3, 3) points down to
    // the right and gives 315, not 45. Lengths are rounded to three decimals without trailing
    // zeros, so the root of 18 reads 4.243. In the last row the tiny rise rounds away in both
    // numbers.
    const std::pair<std::pair<glm::vec2, glm::vec2>, const char*> cases[] = {
        {{{0, 0}, {4, 0}}, "4  0\xc2\xb0"},
        {{{0, 0}, {0, -2.5f}}, "2.5  90\xc2\xb0"}, // up the plan
        {{{1, 1}, {0, 1}}, "1  180\xc2\xb0"},
        {{{0, 0}, {3, 3}}, "4.243  315\xc2\xb0"},
        {{{0, 0}, {1, -0.0001f}}, "1  0\xc2\xb0"},
    };
    for (const auto& [edge, text] : cases) {
        EXPECT_EQ(edge_text(edge.first, edge.second), text);
    }
}

TEST(SplitTool, CutsTheWallUnderTheCursorOnTheGrid) {
    const Geometry g = fixture();
    struct Case {
        glm::dvec2 at;
        int mods;
        ToolAction::Kind kind;
        std::size_t sector, wall;
        glm::vec2 cut;
    };
    // The cursor is 0.05 off the wall at y = 10, within the reach of 0.1. The cut goes onto the
    // wall line first of all: x snaps from 12.7 to 12.5, or stays with Alt, but y is 10 either
    // way. In the third row the wall is upright and y snaps from 17.1 to 17.
    const Case cases[] = {
        {{12.7, 10.05}, 0, ToolAction::SplitWall, 2, 0, {12.5f, 10.0f}},
        {{12.7, 10.05}, MOD_ALT, ToolAction::SplitWall, 2, 0, {12.7f, 10.0f}},
        {{20.02, 17.1}, 0, ToolAction::SplitWall, 2, 1, {20.0f, 17.0f}},
        {{12.7, 12.0}, 0, ToolAction::None, 0, 0, {}}, // inside, far from walls
    };
    for (const Case& c : cases) {
        const ToolAction action = split_at(contextOf(g, c.mods), c.at);
        EXPECT_EQ(action.kind, c.kind) << c.at.x;
        if (c.kind == ToolAction::SplitWall) {
            EXPECT_EQ(action.item.sector, c.sector);
            EXPECT_EQ(action.item.wall, c.wall);
            EXPECT_NEAR(action.at.x, c.cut.x, 1e-5);
            EXPECT_NEAR(action.at.y, c.cut.y, 1e-5);
        }
    }
}

} // namespace
