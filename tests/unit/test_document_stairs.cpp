// Splitting into steps, stairs and ramps (tables: see operation_table.h).
#include "operation_table.h"

#include "document/stairs.h"
#include "map/geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace operation_table;
using doc::Surface;

// Corners run counterclockwise from the south-west and wall k starts at corner k, so in each of
// these squares wall 0 is the south wall, 1 the east, 2 the north and 3 the west. The split cases
// pick their wall by these numbers. ROOM is listed first in the cases below that draw several
// rooms, which makes it sector 1 in the expected texts and index 0 in the calls.
const std::vector<glm::vec2> ROOM = square(0, 0);     // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0);     // shares ROOM's east wall
const std::vector<glm::vec2> FAR_EAST = square(4, 0); // shares EAST's east wall
const std::vector<glm::vec2> FURTHEST = square(6, 0); // shares FAR_EAST's east wall
// The layout expected when the first three rooms keep their shape: the sector number, its corners,
// then after the bar one number per wall, the sector that wall leads to, or 0 for a solid wall. In
// "0 3 0 1" the east wall of sector 2 leads to sector 3 and its west wall to sector 1.
const char* const ROW = "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 3 0 1\n"
                        "3: 4,0 6,0 6,2 4,2 | 0 0 0 2\n";

// Sets neither end height, so the floors start from the sector's own: a step of 0.5 from a floor
// at 0 gives 0 and 0.5.
doc::StepOptions steps(float step, bool raise_ceilings = false) {
    doc::StepOptions o;
    o.step = step;
    o.raise_ceilings = raise_ceilings;
    return o;
}

// From the first height to the last.
doc::StepOptions between(float first, float last, bool raise_ceilings = false) {
    // The step of 0.25 has no say once both ends are given: the rise is (last - first) / (count -
    // 1). From 0 to -1 in 4 steps that is -1/3 each, hence the floors 0, -0.33333334, -0.6666667
    // and -1 expected below.
    doc::StepOptions o = steps(0.25f, raise_ceilings);
    o.first = first;
    o.last = last;
    return o;
}

// Wall `wall` of sector 1.
auto split(std::size_t wall, std::size_t count, doc::StepOptions options = {}) {
    // The lambda copies its arguments, because a row calls it after split has returned and
    // references to them would dangle.
    return [=](Document& d) { return doc::split_into_steps(d, 0, wall, count, options); };
}

// A circle of `n` integer corners, far from the start.
std::vector<glm::vec2> circle(int n) {
    std::vector<glm::vec2> points;
    // Counterclockwise, like the squares. With 120 corners, neighbours are about 52 units apart,
    // so rounding to whole numbers cannot make two of them meet.
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        points.push_back({static_cast<float>(std::round(3000 + 1000 * std::cos(a))),
                          static_cast<float>(std::round(1000 * std::sin(a)))});
    }
    return points;
}

// Each row gives the outlines to draw, the operation, and either the layout it must produce or,
// with a null layout, the reason it must be refused with. The optional last two texts are the name
// of the step and one floor/ceiling pair per sector, in sector order. The rooms are drawn with
// floor 0 and ceiling 4.
TEST(DocumentStairs, SplitIntoSteps) {
    std::vector<std::vector<glm::vec2>> thirty;
    for (int i = 0; i < 30; ++i) {
        // The squares are 2 wide and 3 apart, so a gap of 1 keeps them from sharing walls.
        // Splitting one of the 30 into 3 adds 2 sectors, which makes 32, one more than the table
        // holds.
        thirty.push_back(square(static_cast<float>(3 * i), 0));
    }
    // The first step lies along the chosen wall and keeps the sector's number; the others go to
    // the end of the list, which is why the neighbour EAST stays sector 2 and the second step
    // becomes 3. The limits are met by small margins: 0.25 / 16 is 0.015625 deep, under 0.02; five
    // steps of 1 put the last floor at 4, level with the ceiling; three strips of 4 walls and the
    // circle's 120 make 132, over 128. The cut at y = 1 moves to the corner at 1.005, leaving a
    // triangle as the second step.
    run({
        {"a room into four steps from its south wall",
         {ROOM},
         split(0, 4),
         "1: 0,0 2,0 2,0.5 0,0.5 | 0 0 2 0\n2: 2,0.5 2,1 0,1 0,0.5 | 0 3 0 1\n"
         "3: 2,1 2,1.5 0,1.5 0,1 | 0 4 0 2\n4: 2,1.5 2,2 0,2 0,1.5 | 0 0 0 3\n",
         nullptr,
         "split into 4 steps",
         "0/4 0.25/4 0.5/4 0.75/4"},
        {"from its east wall, ceilings raised: the steps climb west",
         {ROOM},
         split(1, 2, steps(0.5f, true)),
         "1: 1,0 2,0 2,2 1,2 | 0 0 0 2\n2: 0,0 1,0 1,2 0,2 | 0 1 0 0\n",
         nullptr,
         "",
         "0/4 0.5/4.5"},
        {"a neighbour's wall is split where a cut meets it, and pairs with each step",
         {ROOM, EAST},
         split(0, 2),
         "1: 0,0 2,0 2,1 0,1 | 0 2 3 0\n2: 2,0 4,0 4,2 2,2 2,1 | 0 0 0 3 1\n"
         "3: 2,1 2,2 0,2 0,1 | 2 0 0 1\n",
         nullptr},
        {"a slanted wall shared with a neighbour, cut exactly",
         {{{0, 0}, {2, 0}, {3, 4}, {0, 4}}, {{2, 0}, {5, 0}, {3, 4}}},
         split(0, 2),
         "1: 0,0 2,0 2.5,2 0,2 | 0 2 3 0\n2: 2,0 5,0 3,4 2.5,2 | 0 0 3 1\n"
         "3: 2.5,2 3,4 0,4 0,2 | 2 0 0 1\n",
         nullptr},
        {"a triangle from its long wall",
         {{{0, 0}, {6, 0}, {0, 6}}},
         split(1, 2),
         "1: 3,0 6,0 0,6 0,3 | 0 0 0 2\n2: 0,0 3,0 0,3 | 0 1 0\n",
         nullptr},
        {"down the stairs",
         {ROOM},
         split(2, 2, steps(-1)),
         "1: 2,1 2,2 0,2 0,1 | 0 0 0 2\n2: 0,0 2,0 2,1 0,1 | 0 0 1 0\n",
         nullptr,
         "",
         "0/4 -1/4"},
        {"from 0 down to -1 in 4 steps, from the north wall",
         {ROOM},
         split(2, 4, between(0, -1)),
         "1: 2,1.5 2,2 0,2 0,1.5 | 0 0 0 2\n2: 2,1 2,1.5 0,1.5 0,1 | 0 1 0 3\n"
         "3: 2,0.5 2,1 0,1 0,0.5 | 0 2 0 4\n4: 0,0 2,0 2,0.5 0,0.5 | 0 0 3 0\n",
         nullptr,
         "",
         "0/4 -0.33333334/4 -0.6666667/4 -1/4"},
        {"between two heights, ceilings raised: the first step takes the first height",
         {ROOM},
         split(0, 2, between(1, 2, true)),
         "1: 0,0 2,0 2,1 0,1 | 0 0 2 0\n2: 2,1 2,2 0,2 0,1 | 0 0 0 1\n",
         nullptr,
         "",
         "1/5 2/6"},
        {"a step of 0", {ROOM}, split(0, 2, steps(0)), nullptr,
         "a step of 0 makes no stairs: give a step, negative for stairs going down"},
        {"flat between two heights", {ROOM}, split(0, 2, between(1, 1)), nullptr,
         "the first and the last height are both 1: the steps would be flat"},
        {"a cut through a corner it nearly meets",
         {{{0, 0}, {2, 0}, {2, 1.005f}, {0, 2}}},
         split(0, 2),
         "1: 0,0 2,0 2,1.005 0,1 | 0 0 2 0\n2: 2,1.005 0,2 0,1 | 0 0 1\n",
         nullptr},
        {"steps too shallow",
         {{{0, 0}, {2, 0}, {2, 0.25f}, {0, 0.25f}}},
         split(0, 16),
         nullptr,
         "sector 1: its steps would be 0.015625 deep, and a step needs at least 0.02: split it "
         "into fewer steps"},
        {"a cut too short where the sector narrows",
         {{{0, 0}, {0.0625f, 0}, {0.03125f, 1}}},
         split(0, 8),
         nullptr,
         "sector 1: a cut would be only 0.00"},
        {"one step", {ROOM}, split(0, 1), nullptr, "a split needs at least 2 steps"},
        {"steps up into the ceiling",
         {ROOM},
         split(0, 5, steps(1)),
         nullptr,
         "step 5's ceiling 4 would be at or below its floor 4"},
        {"past the sector table", thirty, split(0, 3), nullptr,
         "too many sectors: the map would have 32, and the table holds 31"},
        {"past the wall table",
         {ROOM, circle(120)},
         split(0, 3),
         nullptr,
         "too many walls: the map would have 132, and the table holds 128"},
        {"a step count past any table",
         {ROOM},
         split(0, static_cast<std::size_t>(-1)),
         nullptr,
         "too many sectors"},
        {"no such wall", {ROOM}, split(9, 2), nullptr, "wall 9 of sector 1 does not exist"},
    });
}

TEST(DocumentStairs, SplitIntoStepsListsTheStepsAndKeepsTheSectorsOwn) {
    Document d = drawn({ROOM});
    d.sectors[0].id = 7;
    d.sectors[0].notes.before = "# the hall\n";
    d.sectors[0].walls[2].notes.after = "  # north";
    const Result r = doc::split_into_steps(d, 0, 0, 3, {});
    ASSERT_TRUE(r.ok) << r.reason;
    // The list includes index 0, the split sector's own place, which now holds the first step.
    EXPECT_EQ(r.created, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(d.sectors[0].id, 7);
    EXPECT_EQ(d.sectors[0].notes.before, "# the hall\n");
    EXPECT_EQ(d.sectors[1].id, 2);
    // The north wall lies in the last step, and its comment with it.
    EXPECT_EQ(d.sectors[2].walls[1].notes.after, "  # north");
}

// A cut point lies exactly on its wall, or the wall would bend there and a
// wall along it nearly coincide without meeting it: a slanted wall between
// points of a fine grid has such points close to any cut; one between
// arbitrary floats has none.
TEST(DocumentStairs, SplitIntoStepsCutsSlantedWallsExactlyOrNot) {
    // A third of 10.4375 is a value no float holds, so cuts into 3 steps have to settle slightly
    // off the even spacing for their points to lie exactly on the slanted wall.
    const std::vector<glm::vec2> fine = {
        {0, 0}, {9.3125f, 0}, {11.265625f, 10.4375f}, {0, 10.4375f}}; // a 1/64 grid
    Document d = drawn({fine});
    const Result r = doc::split_into_steps(d, 0, 0, 3, {});
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(check_text(d), "");
    for (const doc::DocSector& strip : d.sectors) {
        for (glm::vec2 p : strip.points) {
            // The remaining corners have x 0 or 9.3125, so this picks the cut points on the
            // slanted wall, along with its upper end.
            if (p.x > 9.3125f) { // a cut point on the slanted wall, exactly
                EXPECT_EQ(orient(fine[1], fine[2], p), 0) << p.x << "," << p.y;
            }
        }
    }
    d = drawn({{{0, 0}, {4.5905676f, 0}, {5.5074916f, 3.6484387f}, {0, 3.6484387f}}});
    const Document before = d;
    EXPECT_EQ(doc::split_into_steps(d, 0, 0, 3, {}).reason,
              "sector 1: a cut meets its wall 1 (from (4.5905676, 0) to (5.5074916, 3.6484387)) "
              "where no point a float holds lies exactly on it: split from another wall, or into "
              "another number of steps");
    EXPECT_TRUE(d == before);
}

// Found by fuzz_document: a cut point on a shared wall that one way of
// computing the turn at it called straight and the checker's way concave,
// so the neighbour split there came out concave to the checker. A cut point
// must be straight both ways; here none is.
TEST(DocumentStairs, ACutOnASharedWallIsStraightToEveryCheck) {
    // A sector line holds the id, the index of its first wall, its number of walls, floor and
    // ceiling; a wall line holds both ends and the sector behind it. Wall 2 of sector 1 and wall 1
    // of sector 2 are the same edge in opposite directions, so a cut point there becomes a corner
    // of the neighbour too. The digits matter: rounding them would give another slope, and perhaps
    // one with exact points.
    Document d = open_text("[SECTOR]\n1 0 3 -0.75 3.25\n2 3 4 -1 3.5\n[WALL]\n"
                           "-1.8999994 -6.4 -4.5 -6 0\n"
                           "-4.5 -6 1.9000001 -0.39999992 0\n"
                           "1.9000001 -0.39999992 -1.8999994 -6.4 2\n"
                           "-1.4666665 -6.4666667 -1.8999994 -6.4 0\n"
                           "-1.8999994 -6.4 1.9000001 -0.39999992 1\n"
                           "1.9000001 -0.39999992 2.9666672 0.5333338 0\n"
                           "2.9666672 0.5333338 -1.4666665 -6.4666667 0\n");
    const Document before = d;
    const Result r = doc::split_into_steps(d, 0, 0, 2, {});
    EXPECT_NE(r.reason.find("a cut meets its wall 2 (from (1.9000001, -0.39999992) to "
                            "(-1.8999994, -6.4)) where no point a float holds lies exactly on it"),
              std::string::npos)
        << r.reason;
    EXPECT_TRUE(d == before);
}

TEST(DocumentStairs, SplitIntoStepsRefusesWhatItCannotCut) {
    // The first shape is an L whose inner corner is (2, 2). The last wall of the second ends at
    // (0, 1), not at the first wall's start (0, 0).
    const struct {
        const char* name;
        const char* map;
        const char* reason;
    } cases[] = {
        {"concave",
         "[SECTOR]\n1 0 6 0 4\n[WALL]\n0 0 4 0 0\n4 0 4 2 0\n4 2 2 2 0\n2 2 2 4 0\n2 4 0 4 0\n"
         "0 4 0 0 0\n",
         "sector 1 is not convex at (2, 2): only a convex sector splits into steps"},
        {"open", "[SECTOR]\n1 0 3 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 2 0\n2 2 0 1 0\n",
         "sector 1's outline does not close: close it first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = open_text(c.map);
        const Document before = d;
        const Result r = doc::split_into_steps(d, 0, 0, 2, {});
        EXPECT_EQ(r.reason, c.reason);
        // The whole document is compared, since a refusal must leave no half-made cut behind.
        EXPECT_TRUE(d == before);
    }
}

TEST(DocumentStairs, MakeStairs) {
    auto stairs = [](std::vector<std::size_t> sectors, doc::StepOptions options) {
        return [=](Document& d) { return doc::make_stairs(d, sectors, options); };
    };
    // The order of the list is the order of climbing, while the expected heights are in sector
    // order. For {2, 0, 1} and a step of 0.5, sector 3 stays at 0, sector 1 gets 0.5 and sector 2
    // gets 1. A sector listed twice counts once, so {0, 0} is too few. A step of 2 gives floors 0,
    // 2 and 4, and the third meets its ceiling.
    run({
        {"in the order selected",
         {ROOM, EAST, FAR_EAST},
         stairs({2, 0, 1}, steps(0.5f)),
         ROW,
         nullptr,
         "make stairs of 3 sectors",
         "0.5/4 1/4 0/4"},
        {"from the first one's floor, ceilings moving with the floors",
         {ROOM, EAST, FAR_EAST},
         [&](Document& d) {
             // Raising the first floor to 1 shows that the stairs start from it and not from 0: a
             // step of -1 then gives 1, 0 and -1. Each ceiling moves as far as its own floor, so
             // only the third drops, from 4 to 3.
             return then(doc::set_heights(d, {0}, 1.0f, std::nullopt), [&] {
                 return stairs({0, 1, 2}, steps(-1, true))(d);
             });
         },
         ROW,
         nullptr,
         "",
         "1/4 0/4 -1/3"},
        {"between two heights: the first one's floor is set too",
         {ROOM, EAST, FAR_EAST},
         stairs({0, 1, 2}, between(0.5f, -0.5f)),
         ROW,
         nullptr,
         "",
         "0.5/4 0/4 -0.5/4"},
        {"a step of 0", {ROOM, EAST}, stairs({0, 1}, steps(0)), nullptr,
         "a step of 0 makes no stairs"},
        {"one sector", {ROOM}, stairs({0, 0}, steps(1)), nullptr, "stairs need at least 2 sectors"},
        {"into a ceiling",
         {ROOM, EAST, FAR_EAST},
         stairs({0, 1, 2}, steps(2)),
         nullptr,
         "sector 3's ceiling 4 would be at or below its floor 4"},
        {"a step that is no number",
         {ROOM, EAST},
         stairs({0, 1}, steps(INFINITY)),
         nullptr,
         "not a finite number"},
    });
}

TEST(DocumentStairs, Ramp) {
    auto ramp = [](std::vector<std::size_t> sectors, Surface surface) {
        return [=](Document& d) { return doc::ramp(d, sectors, surface); };
    };
    // The layout of ROW with a fourth room. A ramp changes heights and no walls, so the portals
    // stay as drawn.
    const char* four = "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 3 0 1\n"
                       "3: 4,0 6,0 6,2 4,2 | 0 4 0 2\n4: 6,0 8,0 8,2 6,2 | 0 0 0 3\n";
    // The first and last sectors listed fix the two end heights; those between take theirs from
    // where they lie, not from their place in the list. For {0, 2, 1, 3} with floors from 0 to 3,
    // sector 2 gets 1 and sector 3 gets 2, though sector 3 is listed earlier.
    run({
        {"floors evenly from the first to the last",
         {ROOM, EAST, FAR_EAST, FURTHEST},
         [&](Document& d) {
             return then(doc::set_heights(d, {3}, 3.0f, 6.0f), [&] {
                 return ramp({0, 2, 1, 3}, Surface::floor)(d);
             });
         },
         four,
         nullptr,
         "ramp floors of 4 sectors",
         "0/4 1/4 2/4 3/6"},
        {"ceilings, from the last selected back to the first",
         {ROOM, EAST, FAR_EAST, FURTHEST},
         [&](Document& d) {
             return then(doc::set_heights(d, {3}, std::nullopt, 7.0f), [&] {
                 return ramp({3, 1, 2, 0}, Surface::ceiling)(d);
             });
         },
         four,
         nullptr,
         "ramp ceilings of 4 sectors",
         "0/4 0/5 0/6 0/7"},
        {"both, a sector beyond the first held at the first's",
         {ROOM, EAST, FAR_EAST},
         [&](Document& d) {
             // The ramp runs west from sector 2 at 1/5 to sector 1 at 0/4. Sector 3 lies east of
             // its beginning, where carrying the slope on would give 2/6, and it is held at 1/5.
             return then(doc::set_heights(d, {1}, 1.0f, 5.0f), [&] {
                 return ramp({1, 2, 0}, Surface::both)(d);
             });
         },
         ROW,
         nullptr,
         "ramp 3 sectors",
         "0/4 1/5 1/5"},
        {"two sectors",
         {ROOM, EAST},
         ramp({0, 1}, Surface::floor),
         nullptr,
         "a ramp needs at least 3 sectors"},
    });
}

TEST(DocumentStairs, ARampThroughACeilingChangesNothing) {
    Document d = drawn({ROOM, EAST, FAR_EAST, FURTHEST});
    ASSERT_TRUE(doc::set_heights(d, {3}, 6.0f, 9.0f).ok);
    const Document before = d;
    // The centres of sectors 1, 3 and 4 are at x = 1, 5 and 7, so sector 3 lies two thirds of the
    // way along and its floor would be 6 * 4 / 6 = 4, level with its ceiling. Spacing by list
    // order would give 3, which fits, so the refusal also depends on the ramp going by position.
    const Result r = doc::ramp(d, {0, 2, 3}, Surface::floor);
    EXPECT_EQ(r.reason, "sector 3's ceiling 4 would be at or below its floor 4");
    EXPECT_TRUE(d == before);
}

} // namespace
