// A table per operation (see operation_table.h).
#include "operation_table.h"

#include "document/clipboard.h"
#include "document/operations.h"
#include "document/outline.h"
#include "document/transform.h"
#include "files/input_file.h"
#include "map/float_text.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace operation_table;

// The first three rooms stand in a row, each 2 wide, so neighbours share a whole wall.
const std::vector<glm::vec2> ROOM = square(0, 0);     // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0);     // shares ROOM's east wall
const std::vector<glm::vec2> FAR_EAST = square(4, 0); // shares EAST's east wall
// Its south wall runs from (0, 2) to (4, 2) and covers two north walls, so it has to be split at
// (2, 2) before it can pair with them.
const std::vector<glm::vec2> NORTH = square(0, 2, 4); // a long wall along ROOM and EAST

TEST(DocumentOperations, DrawSector) {
    // Makes an operation for a table row. Points and options are captured by value, since the row
    // runs long after this call has returned.
    auto draw = [](std::vector<glm::vec2> points, doc::DrawOptions options = {}) {
        return [=](Document& d) { return doc::draw_sector(d, points, options); };
    };
    doc::DrawOptions split;
    split.split_concave = true;
    // Floor and ceiling are equal, the nearest refused case: a room needs a ceiling strictly above
    // its floor.
    doc::DrawOptions flat;
    flat.floor = 2;
    flat.ceiling = 2;
    // The squares are 2 wide and 3 apart, so they never touch or pair. They fill the sector table,
    // and a 32nd would bring the walls to 32 times 4 = 128, which still fits, so only the sector
    // limit can refuse it.
    std::vector<std::vector<glm::vec2>> thirty_one;
    for (int i = 0; i < 31; ++i) {
        thirty_one.push_back(square(static_cast<float>(3 * i), 0));
    }
    // With 4 more walls this makes 129, one over the limit, while the map has only two sectors. On
    // a radius of 1000 the corners are about 50 apart, so rounding them to whole numbers leaves
    // the outline convex.
    std::vector<glm::vec2> many_corners; // 125 corners on a circle
    for (int i = 0; i < 125; ++i) {
        const double a = 2 * 3.14159265358979 * i / 125;
        many_corners.push_back({static_cast<float>(std::round(1000 * std::cos(a))),
                                static_cast<float>(std::round(1000 * std::sin(a)))});
    }
    // A row gives the rooms drawn first, the operation, then either the layout afterwards or
    // nullptr and the reason for the refusal, and last the name of the step. The concave L turns
    // inward at (2, 2) and is cut from there to (0, 0), giving two sectors of four corners joined
    // by a portal. Drawing NORTH over two rooms adds the corner (2, 2) to it, so its south side
    // becomes two walls leading to sectors 1 and 2.
    run({
        {"a square", {}, draw(ROOM), "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n", nullptr, "draw sector"},
        {"clockwise, kept from its first corner counter-clockwise",
         {},
         draw({{0, 0}, {0, 2}, {2, 2}, {2, 0}}),
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr},
        {"the first point clicked again closes it",
         {},
         draw({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}),
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr},
        {"beside a room: the shared wall becomes a portal pair",
         {ROOM},
         draw(EAST),
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr},
        {"against part of a longer wall: the long wall is split at the junction",
         {ROOM, EAST},
         draw(NORTH),
         "1: 0,0 2,0 2,2 0,2 | 0 2 3 0\n2: 2,0 4,0 4,2 2,2 | 0 0 3 1\n"
         "3: 0,2 2,2 4,2 4,6 0,6 | 1 2 0 0 0\n",
         nullptr},
        {"concave, split into convex sectors joined by a portal",
         {},
         draw({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, split),
         "1: 0,0 4,0 4,2 2,2 | 0 0 0 2\n2: 0,4 0,0 2,2 2,4 | 0 1 0 0\n",
         nullptr,
         "draw 2 sectors"},
        {"concave, refused",
         {},
         draw({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}),
         nullptr,
         "the outline is not convex at (2, 2)"},
        {"crossing itself",
         {},
         draw({{0, 0}, {2, 2}, {2, 0}, {0, 2}}),
         nullptr,
         "the outline crosses itself at (1, 1)"},
        {"touching itself",
         {},
         draw({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, split),
         nullptr,
         "the outline touches itself at (2, 0)"},
        {"two points", {}, draw({{0, 0}, {2, 0}}), nullptr, "at least 3 corners"},
        {"a point clicked twice",
         {},
         draw({{0, 0}, {2, 0}, {2, 0}, {0, 2}}),
         nullptr,
         "a wall at (2, 0) would have zero length"},
        {"on a line",
         {},
         draw({{0, 0}, {1, 0}, {2, 0}}),
         nullptr,
         "the outline touches itself at (1, 0)"},
        {"over a room", {ROOM}, draw(square(1, 1)), nullptr, "sector 2 would overlap sector 1"},
        {"the same room again", {ROOM}, draw(ROOM), nullptr, "sector 2 would overlap sector 1"},
        {"around a room",
         {square(1, 1)},
         draw(square(0, 0, 4)),
         nullptr,
         "sector 2 would overlap sector 1"},
        {"a ceiling on the floor",
         {},
         draw(ROOM, flat),
         nullptr,
         "the ceiling 2 is at or below the floor 2"},
        {"a 32nd sector", thirty_one, draw(square(-3, 0)), nullptr,
         "too many sectors: the map would have 32, and the table holds 31"},
        {"too many walls",
         {many_corners},
         draw(square(2000, 0, 2)),
         nullptr,
         "too many walls: the map would have 129, and the table holds 128"},
        {"a point that is not a number",
         {},
         draw({{0, 0}, {2, 0}, {NAN, 2}}),
         nullptr,
         "not a finite number"},
    });
}

TEST(DocumentOperations, CheckDrawTellsWithoutDrawing) {
    Document d = drawn({ROOM});
    // The copy shows that neither the accepted nor the refused check alters the map.
    const Document before = d;
    EXPECT_TRUE(doc::check_draw(d, EAST).ok);
    // The reason is the one drawing would give, down to the number 2 the new sector would have
    // had.
    const Result r = doc::check_draw(d, square(1, 1));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "sector 2 would overlap sector 1");
    EXPECT_TRUE(d == before);
}

TEST(DocumentOperations, MovePoints) {
    // Points are given as sector and corner, both from 0. The messages count sectors from 1 but
    // leave corners at 0, so {0, 7} is called point 7 of sector 1.
    run({
        {"a shared corner moves in both sectors",
         {ROOM, EAST},
         [](Document& d) {
             // The corner (2, 0) is also EAST's corner 0. Both must move to (2, -1), or the shared
             // wall would come apart and the portal with it.
             return doc::move_points(d, {{0, 1}}, {0, -1});
         },
         "1: 0,0 2,-1 2,2 0,2 | 0 2 0 0\n2: 2,-1 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr,
         "move 1 point"},
        {"two points of one wall",
         {ROOM},
         [](Document& d) {
             // The two ends of the east wall move by the same offset, so the wall keeps its length
             // and direction and the room becomes 3 wide.
             return doc::move_points(d, {{0, 1}, {0, 2}}, {1, 0});
         },
         "1: 0,0 3,0 3,2 0,2 | 0 0 0 0\n",
         nullptr,
         "move 2 points"},
        {"a move that makes it concave",
         {ROOM},
         [](Document& d) {
             // (2, 2) lands on (0.5, 0.5), behind the line from (2, 0) to (0, 2), so the outline
             // would turn inward there.
             return doc::move_points(d, {{0, 2}}, {-1.5f, -1.5f});
         },
         nullptr,
         "sector 1: its outline would not be convex at (0.5, 0.5)"},
        {"onto another corner",
         {ROOM},
         [](Document& d) {
             // (2, 0) lands on (0, 0), which is the sector's own corner 0, so wall 0 would start
             // and end at one point.
             return doc::move_points(d, {{0, 1}}, {-2, 0});
         },
         nullptr,
         "sector 1: a wall at (0, 0) would have zero length"},
        {"into a neighbour",
         {ROOM, FAR_EAST},
         [](Document& d) {
             // The east wall goes from x = 2 to x = 5, and FAR_EAST covers 4 to 6.
             return doc::move_points(d, {{0, 1}, {0, 2}}, {3, 0});
         },
         nullptr,
         "sector 1 would overlap sector 2"},
        {"typed coordinates",
         {ROOM},
         [](Document& d) {
             // Unlike move_points, this takes the new position itself and not an offset.
             return doc::place_point(d, {0, 2}, {2.5f, 2.5f});
         },
         "1: 0,0 2,0 2.5,2.5 0,2 | 0 0 0 0\n",
         nullptr},
        {"no such point",
         {ROOM},
         [](Document& d) {
             return doc::move_points(d, {{0, 7}}, {1, 0});
         },
         nullptr,
         "point 7 of sector 1 does not exist"},
    });
}

TEST(DocumentOperations, MoveSectors) {
    run({
        {"away from its neighbour: the shared wall becomes solid on both sides",
         {ROOM, EAST},
         [](Document& d) {
             // EAST now starts at x = 3. Both walls of the old pair must be cleared, also the one
             // in ROOM, which did not move.
             return doc::move_sectors(d, {1}, {1, 0});
         },
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n2: 3,0 5,0 5,2 3,2 | 0 0 0 0\n",
         nullptr,
         "move 1 sector"},
        {"both together keep their pair",
         {ROOM, EAST},
         [](Document& d) {
             // The shared edge moves as one, so it is still shared afterwards and the portals
             // stay.
             return doc::move_sectors(d, {0, 1}, {0, 1});
         },
         "1: 0,1 2,1 2,3 0,3 | 0 2 0 0\n2: 2,1 4,1 4,3 2,3 | 0 0 0 1\n",
         nullptr,
         "move 2 sectors"},
        {"next to another: they pair",
         {ROOM, FAR_EAST},
         [](Document& d) {
             // FAR_EAST lands on 2 to 4, where EAST would be. The pair is found from the new
             // positions, though the two rooms had no wall in common before.
             return doc::move_sectors(d, {1}, {-2, 0});
         },
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr},
        {"onto another",
         {ROOM, FAR_EAST},
         [](Document& d) {
             // It would cover 1 to 3, and ROOM reaches to 2.
             return doc::move_sectors(d, {1}, {-3, 0});
         },
         nullptr,
         "sector 2 would overlap sector 1"},
    });
}

// A shape turned, scaled or moved by a typed amount ends a float or so off
// the grid, beside the corners it was meant to meet. What each operation
// leaves must still be walls that meet exactly, paired, or a refusal: never
// walls that nearly coincide.
TEST(DocumentOperations, CornersLandingBesideAnotherSectorsTakeThem) {
    using doc::Transform;
    // The angles are in degrees. The expected coordinates fit a pivot at the middle of the
    // selection rounded to the last argument of transform_sectors: ROOM's middle (1, 1) stays with
    // 1 and becomes (0, 0) with 4.
    const Transform turn = Transform::rotated(30), back = Transform::rotated(-30);
    // Turned by 30 degrees and back about its middle (1, 1): a float off the grid.
    auto turned_back = [=](Document& d) {
        // The second step is passed as a lambda so that it runs after the first has finished; as a
        // plain argument it could be evaluated before it.
        return then(doc::transform_sectors(d, {0}, turn, 1),
                    [&] { return doc::transform_sectors(d, {0}, back, 1); });
    };
    // Turns the room off the grid first and then draws beside it. The new rectangle takes the
    // corners of the room already there, so its (2, 0) becomes (2, 9.6821156e-09), while its
    // corners away from the room stay on the grid.
    auto beside_turned = [=](std::vector<glm::vec2> rectangle) {
        return [=](Document& d) {
            return then(turned_back(d), [&] { return doc::draw_sector(d, rectangle); });
        };
    };
    // Kept in a variable because the rows are used twice: by run, and again at the end to look at
    // the problems list.
    const std::vector<Case> cases = {
        {"a room turned by 30 degrees and back about its corner (0, 0) meets its neighbour again",
         {ROOM, EAST},
         [=](Document& d) {
             // The two east corners come back as exactly (2, 0) and (2, 2), taken from EAST. The
             // corner at (0, 2) has no neighbour to take from and keeps its small error in x.
             return then(doc::transform_sectors(d, {0}, back, 4),
                         [&] { return doc::transform_sectors(d, {0}, turn, 4); });
         },
         "1: 0,0 2,0 2,2 -1.5543625e-08,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr},
        {"a rectangle on the grid east of a room turned off the grid",
         {ROOM},
         beside_turned(square(2, 0)),
         "1: -2.0120208e-08,6.331825e-09 2,9.6821156e-09 2,2 -8.569336e-09,2 | 0 2 0 0\n"
         "2: 2,9.6821156e-09 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr},
        {"a rectangle on the grid north of a room turned off the grid",
         {ROOM},
         beside_turned(square(0, 2)),
         "1: -2.0120208e-08,6.331825e-09 2,9.6821156e-09 2,2 -8.569336e-09,2 | 0 0 2 0\n"
         "2: -8.569336e-09,2 2,2 2,4 0,4 | 1 0 0 0\n",
         nullptr},
        {"a rectangle on the grid west of a room turned off the grid",
         {ROOM},
         beside_turned(square(-2, 0)),
         "1: -2.0120208e-08,6.331825e-09 2,9.6821156e-09 2,2 -8.569336e-09,2 | 0 0 0 2\n"
         "2: -2,0 -2.0120208e-08,6.331825e-09 -8.569336e-09,2 -2,2 | 0 1 0 0\n",
         nullptr},
        {"a room scaled by a third and back meets its neighbour again",
         {ROOM, EAST},
         [](Document& d) {
             // A third has no exact binary form, so scaling back by 3 leaves the free west corners
             // 5.9604645e-08 off. The east ones are taken from EAST again.
             return then(doc::transform_sectors(d, {0}, Transform::scaled(1.0 / 3), 1),
                         [&] { return doc::transform_sectors(d, {0}, Transform::scaled(3), 1); });
         },
         "1: 5.9604645e-08,5.9604645e-08 2,0 2,2 5.9604645e-08,2 | 0 2 0 0\n"
         "2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr},
        {"a typed move of two corners to a float beside the neighbour's",
         {ROOM, EAST, square(4.5f, 0)},
         [](Document& d) {
             // The corners at x = 4.5 land on 4.003, which is 0.003 from EAST's wall at x = 4.
             // Both take 4 exactly and the walls pair; the far side stays at 6.5.
             return doc::move_points(d, {{2, 0}, {2, 3}}, {-0.497f, 0});
         },
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 3 0 1\n"
         "3: 4,0 6.5,0 6.5,2 4,2 | 0 0 0 2\n",
         nullptr},
        {"a corner moved beside another corner of its own sector keeps its place: it takes "
         "only other sectors' corners",
         {{{0, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}}},
         [](Document& d) {
             // (1, 2) goes to (1.995, 2), only 0.005 from (2, 2). That corner belongs to the same
             // sector, and taking it would give a wall of zero length.
             return doc::move_points(d, {{0, 3}}, {0.995f, 0});
         },
         "1: 0,0 2,0 2,2 1.995,2 0,2 | 0 0 0 0 0\n",
         nullptr},
        {"a typed scale of two rooms bringing them within the near distance of each other",
         {ROOM, square(2.5f, 0)},
         [](Document& d) {
             // The selection's middle (2.25, 1) rounds to the pivot (2, 1). From there x = 2 stays
             // and x = 2.5 becomes 2 + 0.5 times 0.015 = 2.0075, so the gap is 0.0075. Both rooms
             // are moved by the step, so neither has a standing corner for the other to take, and
             // the result is refused.
             return doc::transform_sectors(d, {0, 1}, Transform::scaled(0.015), 1);
         },
         nullptr,
         "sector 1's wall from (2, 0.985) to (2, 1.015) would nearly coincide with sector 2's "
         "wall from (2.0075, 1.015) to (2.0075, 0.985) without meeting it (they would be no "
         "portal pair)"},
    };
    run(cases);
    // Two rooms from a file, 1/1024 apart along x = 2: the pair is the
    // author's to mend, and an edit that keeps it as it was is no new fault.
    const std::string nearly_meeting = "[SECTOR]\n1 0 4 0 4\n2 4 4 0 4\n[WALL]\n"
                                       "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n"
                                       "2.0009766 0 4 0 0\n4 0 4 2 0\n4 2 2.0009766 2 0\n"
                                       "2.0009766 2 2.0009766 0 0\n";
    // These cases start from a file's text instead of drawn rooms, so that the tiny gap is in the
    // map before the operation begins.
    struct Loaded {
        const char* name;
        std::function<Result(Document&)> operation;
        const char* after;
        const char* reason;
    };
    // Together the two cases set the rule: an operation answers for the walls it moves or makes,
    // not for a pair it leaves where it was.
    const Loaded loaded[] = {
        {"a corner away from the pair moved: the pair stays as the file had it",
         [](Document& d) {
             // Only (0, 0) moves. The wall at x = 2 keeps both its ends, so the close pair is the
             // same as before the edit and must not block it.
             return doc::move_points(d, {{0, 0}}, {-1, 0});
         },
         "1: -1,0 2,0 2,2 0,2 | 0 0 0 0\n2: 2.0009766,0 4,0 4,2 2.0009766,2 | 0 0 0 0\n", nullptr},
        {"both moved: the copy of the pair would be the operation's",
         [](Document& d) {
             // The gap between the rooms is unchanged, but both walls are at new places, so the
             // step would be leaving a close pair of its own.
             return doc::move_sectors(d, {0, 1}, {10, 10});
         },
         nullptr,
         "sector 1's wall from (12, 10) to (12, 12) would nearly coincide with sector 2's wall "
         "from (12.000977, 12) to (12.000977, 10) without meeting it (they would be no portal "
         "pair)"},
    };
    for (const Loaded& c : loaded) {
        SCOPED_TRACE(c.name);
        Document d = open_text(nearly_meeting);
        // Kept to show that a refused operation leaves no part of its work behind.
        const Document before = d;
        const Result r = c.operation(d);
        // A null reason marks a case that must succeed; only then is the layout compared.
        if (c.reason == nullptr) {
            ASSERT_TRUE(r.ok) << r.reason;
            EXPECT_EQ(layout(d), c.after);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.reason, c.reason);
            EXPECT_TRUE(d == before);
        }
    }
    // No operation above leaves walls nearly coinciding for the problems list either.
    for (const Case& c : cases) {
        Document d = drawn(c.before);
        // The result is not needed: a refused row leaves the drawn rooms, which must have no
        // problems either.
        c.operation(d);
        for (const doc::Problem& p : doc::find_problems(d)) {
            // ADD_FAILURE does not stop the test, so every problem of every row is reported in one
            // run.
            ADD_FAILURE() << c.name << ": " << p.text;
        }
    }
}

TEST(DocumentOperations, SplitWall) {
    run({
        {"a solid wall",
         {ROOM},
         [](Document& d) {
             // The new corner comes right after the wall's start, so the walls after it move up by
             // one index.
             return doc::split_wall(d, {0, 0}, {1, 0});
         },
         "1: 0,0 1,0 2,0 2,2 0,2 | 0 0 0 0 0\n",
         nullptr,
         "split wall"},
        {"a portal: its twin is split too, and both halves pair",
         {ROOM, EAST},
         [](Document& d) {
             // The wall is named from ROOM's side only. Its twin is EAST's wall 3, which must get
             // the corner (2, 1) as well: one long wall facing two short ones has no twin, and the
             // portals would be lost.
             return doc::split_wall(d, {0, 1}, {2, 1});
         },
         "1: 0,0 2,0 2,1 2,2 0,2 | 0 2 2 0 0\n2: 2,0 4,0 4,2 2,2 2,1 | 0 0 0 1 1\n",
         nullptr},
        {"at a point off the wall",
         {ROOM},
         [](Document& d) {
             // A split does not bend the wall, so a point beside it is refused and not moved onto
             // it.
             return doc::split_wall(d, {0, 0}, {1, 1});
         },
         nullptr,
         "(1, 1) does not lie inside the wall from (0, 0) to (2, 0)"},
        {"at its end",
         {ROOM},
         [](Document& d) {
             // The ends are excluded, since splitting there would make a wall of zero length.
             return doc::split_wall(d, {0, 0}, {2, 0});
         },
         nullptr,
         "does not lie inside the wall"},
    });
}

TEST(DocumentOperations, Delete) {
    // The corner (3, 1) sticks out of what is otherwise a 2 by 2 square.
    const std::vector<glm::vec2> pentagon = {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}};
    run({
        {"a corner shared by two sectors goes from both",
         {{{0, 0}, {2, 0}, {1, 1}, {0, 2}}, {{2, 0}, {2, 2}, {0, 2}, {1, 1}}},
         [](Document& d) {
             // (1, 1) lies on the straight line from (2, 0) to (0, 2). Without it in both sectors
             // they still share that edge and stay a portal pair; taken from one alone, the edges
             // would no longer match.
             return doc::delete_points(d, {{0, 2}});
         },
         "1: 0,0 2,0 0,2 | 0 2 0\n2: 2,0 2,2 0,2 | 0 0 1\n",
         nullptr,
         "delete 1 point"},
        {"a triangle's corner",
         {{{0, 0}, {2, 0}, {0, 2}}},
         [](Document& d) {
             // Three corners are the fewest a sector may have, so no corner of a triangle can go.
             return doc::delete_points(d, {{0, 1}});
         },
         nullptr,
         "sector 1: it would keep 2 corners, and a sector needs at least 3"},
        {"a solid wall: the outline cuts straight across its end",
         {pentagon},
         [](Document& d) {
             // Wall 1 runs from (2, 0) to (3, 1). A solid wall goes by losing its end corner, so
             // (3, 1) is removed and the outline runs straight from (2, 0) to (2, 2).
             return doc::delete_walls(d, {{0, 1}});
         },
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr,
         "delete 1 wall"},
        {"a shared wall joins its two sectors",
         {ROOM, EAST},
         [](Document& d) {
             // For a portal, deleting the wall means removing what divides the rooms. The corners
             // (2, 0) and (2, 2) then lie on straight lines and go too.
             return doc::delete_walls(d, {{0, 1}});
         },
         "1: 0,0 4,0 4,2 0,2 | 0 0 0 0\n",
         nullptr},
        {"two shared walls: three rooms become one",
         {ROOM, EAST, FAR_EAST},
         [](Document& d) {
             // Both walls are named by their place before the step. The first join already changes
             // the sector and wall numbers, so the second must not be looked up by its old index
             // in the changed map.
             return doc::delete_walls(d, {{0, 1}, {1, 1}});
         },
         "1: 0,0 6,0 6,2 0,2 | 0 0 0 0\n",
         nullptr,
         "delete 2 walls"},
        {"two shared walls between rooms of three heights: the step names them as they were",
         {ROOM, EAST, FAR_EAST},
         [](Document& d) {
             // The heights are set first, so that the rooms differ when the walls go. The step's
             // name still says sector 3 for the last room, although it has another number once the
             // first join is done, and it mentions only the values that differ.
             return then(doc::set_heights(d, {1}, 0.5f, std::nullopt), [&] {
                 return then(doc::set_heights(d, {2}, 1.0f, 3.0f), [&] {
                     return doc::delete_walls(d, {{0, 1}, {1, 1}});
                 });
             });
         },
         "1: 0,0 6,0 6,2 0,2 | 0 0 0 0\n",
         nullptr,
         "delete 2 walls, keeping sector 1's floor 0, not sector 2's 0.5; keeping sector 1's "
         "floor 0 and ceiling 4, not sector 3's 1 and 3"},
        {"a sector: slots after it move down, portals follow",
         {ROOM, square(10, 10), EAST},
         [](Document& d) { return doc::delete_sectors(d, {1}); },
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr,
         "delete 1 sector"},
        {"a sector: the walls that faced it become solid",
         {ROOM, EAST, FAR_EAST},
         [](Document& d) { return doc::delete_sectors(d, {1}); },
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n2: 4,0 6,0 6,2 4,2 | 0 0 0 0\n",
         nullptr},
        {"every sector",
         {ROOM, EAST},
         [](Document& d) {
             // An empty map is a valid result, and its layout is the empty string.
             return doc::delete_sectors(d, {0, 1});
         },
         "",
         nullptr,
         "delete 2 sectors"},
        {"no such sector",
         {ROOM},
         [](Document& d) { return doc::delete_sectors(d, {3}); },
         nullptr,
         "sector 4 does not exist"},
    });
}

TEST(DocumentOperations, JoinSectors) {
    // The first sector named is the one kept. A corner goes only if it was on the wall between the
    // two, is now straight and is used by no other sector: (2, 2) stays where NORTH has a corner
    // there, (1, 0) stays because it was never on the shared wall, and (4, 1)'s neighbours stay
    // because the outline still turns at them. The L is refused, as the joined outline would turn
    // inward at (2, 2).
    run({
        {"two rooms into one: the corners of the wall between them go",
         {ROOM, EAST, FAR_EAST},
         [](Document& d) { return doc::join_sectors(d, 1, 2); },
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 6,0 6,2 2,2 | 0 0 0 1\n",
         nullptr,
         "join sectors"},
        {"a corner another sector uses stays, with its portals",
         {ROOM, EAST, NORTH},
         [](Document& d) { return doc::join_sectors(d, 0, 1); },
         "1: 0,0 4,0 4,2 2,2 0,2 | 0 0 2 2 0\n2: 0,2 2,2 4,2 4,6 0,6 | 1 1 0 0 0\n",
         nullptr,
         "join sectors"},
        {"a wall between them in two pieces: its middle corner goes too",
         {ROOM, {{2, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 1}}},
         [](Document& d) { return doc::join_sectors(d, 0, 1); },
         "1: 0,0 4,0 4,2 0,2 | 0 0 0 0\n",
         nullptr,
         "join sectors"},
        {"a straight corner the author drew elsewhere stays",
         {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, EAST},
         [](Document& d) { return doc::join_sectors(d, 0, 1); },
         "1: 0,0 1,0 4,0 4,2 0,2 | 0 0 0 0 0\n",
         nullptr,
         "join sectors"},
        {"a corner that still turns stays",
         {ROOM, {{2, 0}, {4, 1}, {2, 2}}},
         [](Document& d) { return doc::join_sectors(d, 0, 1); },
         "1: 0,0 2,0 4,1 2,2 0,2 | 0 0 0 0 0\n",
         nullptr,
         "join sectors"},
        {"different floors: the first one's is kept, and the step says so",
         {ROOM, EAST},
         [](Document& d) {
             // Only the floor is given, so the ceilings stay equal and the step's name leaves them
             // out.
             return then(doc::set_heights(d, {1}, 0.5f, std::nullopt),
                         [&] { return doc::join_sectors(d, 0, 1); });
         },
         "1: 0,0 4,0 4,2 0,2 | 0 0 0 0\n",
         nullptr,
         "join sectors, keeping sector 1's floor 0, not sector 2's 0.5"},
        {"different floors and ceilings, the second sector kept",
         {ROOM, EAST},
         [](Document& d) {
             // The order 1, 0 keeps the second sector: its heights stand and the outline starts at
             // its corner (4, 0). The step's name uses the numbers from before the join, though
             // the one sector left is sector 1.
             return then(doc::set_heights(d, {0}, -1.0f, 2.5f),
                         [&] { return doc::join_sectors(d, 1, 0); });
         },
         "1: 4,0 4,2 0,2 0,0 | 0 0 0 0\n",
         nullptr,
         "join sectors, keeping sector 2's floor 0 and ceiling 4, not sector 1's -1 and 2.5"},
        {"not neighbours",
         {ROOM, EAST, square(2, 2)},
         [](Document& d) { return doc::join_sectors(d, 0, 2); },
         nullptr,
         "share no wall"},
        {"an L",
         {ROOM, {{2, 0}, {4, 0}, {4, 4}, {2, 4}}},
         [](Document& d) { return doc::join_sectors(d, 0, 1); },
         nullptr,
         "sector 1: its outline would not be convex at (2, 2)"},
        {"with itself",
         {ROOM},
         [](Document& d) { return doc::join_sectors(d, 0, 0); },
         nullptr,
         "cannot be joined with itself"},
    });
}

TEST(DocumentOperations, HeightsAndIds) {
    // Inside this test the name hides the table's own heights helper. An empty optional leaves
    // that value as it is.
    auto heights = [](std::vector<std::size_t> sectors, std::optional<float> floor,
                      std::optional<float> ceiling) {
        return [=](Document& d) { return doc::set_heights(d, sectors, floor, ceiling); };
    };
    // The new pair of heights is checked as it would be after the change, so a floor of 5 is
    // measured against the standing ceiling of 4. One sector that fails refuses the whole step.
    // The layouts do not show heights, so these rows check that walls and portals are left alone.
    run({
        {"several floors at once",
         {ROOM, EAST},
         heights({0, 1}, 1.5f, std::nullopt),
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr,
         "set floor of 2 sectors"},
        {"a ceiling at the floor",
         {ROOM},
         heights({0}, std::nullopt, 0.0f),
         nullptr,
         "sector 1's ceiling 0 would be at or below its floor 0"},
        {"a floor through the ceiling",
         {ROOM, EAST},
         heights({0, 1}, 5.0f, std::nullopt),
         nullptr,
         "sector 1's ceiling 4 would be at or below its floor 5"},
        {"not a number", {ROOM}, heights({0}, NAN, std::nullopt), nullptr, "not a finite number"},
        {"an id",
         {ROOM},
         [](Document& d) { return doc::set_sector_id(d, 0, 42); },
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr,
         "set id"},
    });
    // A ceiling under the eye is allowed: it is the problems list's to tell.
    Document d = drawn({ROOM});
    // A ceiling of 0.5 is above the floor 0, which is all that the operation asks for.
    ASSERT_TRUE(doc::set_heights(d, {0}, 0.0f, 0.5f).ok);
    EXPECT_EQ(d.sectors[0].ceiling, 0.5f);
    EXPECT_EQ(doc::set_sector_id(d, 0, 42).ok, true);
    // Read back from the document, as the layout does not show ids.
    EXPECT_EQ(d.sectors[0].id, 42);
}

TEST(DocumentOperations, SealAndOpen) {
    // In the layouts, s marks a sealed wall. Sealing belongs to a shared edge and so to both of
    // its walls: it needs a twin to begin with, stays while the edge is shared and ends when the
    // twin is gone.
    run({
        {"seal a shared pair",
         {ROOM, EAST},
         [](Document& d) {
             // Given from EAST's side, yet ROOM's wall 1 is sealed as well.
             return doc::set_sealed(d, {1, 3}, true);
         },
         "1: 0,0 2,0 2,2 0,2 | 0 s 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 s\n",
         nullptr,
         "seal wall"},
        {"open it again",
         {ROOM, EAST},
         [](Document& d) {
             // Opening makes both portals again from the shared edge, whichever of the two walls
             // is named.
             return then(doc::set_sealed(d, {0, 1}, true), [&] {
                 return doc::set_sealed(d, {0, 1}, false);
             });
         },
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr,
         "open wall"},
        {"a sealed pair stays sealed while its edge is shared",
         {ROOM, EAST},
         [](Document& d) {
             // The shared corner moves in both sectors, so the edge is still common to them.
             // Making pairs again after the move must not turn the sealed walls back into portals.
             return then(doc::set_sealed(d, {0, 1}, true), [&] {
                 return doc::move_points(d, {{0, 1}}, {0, -1});
             });
         },
         "1: 0,0 2,-1 2,2 0,2 | 0 s 0 0\n2: 2,-1 4,0 4,2 2,2 | 0 0 0 s\n",
         nullptr},
        {"and becomes plain solid when it is not",
         {ROOM, EAST},
         [](Document& d) {
             // After the move nothing faces either wall, so both lose the seal. If they kept it,
             // moving EAST back would bring a sealed pair where a portal is expected.
             return then(doc::set_sealed(d, {0, 1}, true), [&] {
                 return doc::move_sectors(d, {1}, {1, 0});
             });
         },
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n2: 3,0 5,0 5,2 3,2 | 0 0 0 0\n",
         nullptr},
        {"a wall no other sector shares",
         {ROOM},
         [](Document& d) {
             // Wall 0 is ROOM's south side, with no room beyond it.
             return doc::set_sealed(d, {0, 0}, true);
         },
         nullptr,
         "wall 0 of sector 1 shares its edge with no other sector: there is no pair to seal"},
        {"already open",
         {ROOM, EAST},
         [](Document& d) {
             // Asking for the state a wall already has is refused, so that no step without effect
             // is made.
             return doc::set_sealed(d, {0, 1}, false);
         },
         nullptr,
         "wall 1 of sector 1 is already open"},
    });
}

TEST(DocumentOperations, ConvexPiecesCoverTheOutlineExactly) {
    // A comb of 10 teeth: 9 reflex corners.
    std::vector<glm::vec2> comb = {{0, 0}, {20, 0}};
    // Counting down takes the top edge from x = 20 back to x = 0, which keeps the outline
    // counter-clockwise. Each turn adds a tip at height 4 and a notch at height 2, first (20, 4)
    // and (19, 2), last (2, 4) and (1, 2).
    for (int i = 9; i >= 0; --i) {
        comb.push_back({static_cast<float>(2 * i + 2), 4});
        comb.push_back({static_cast<float>(2 * i + 1), 2});
    }
    comb.push_back({0, 4});
    const auto pieces = doc::convex_pieces(comb);
    // With no pieces the loop below would check nothing, so the test stops here.
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (const auto& piece : pieces) {
        double a = 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            // The last corner pairs with the first, which closes the piece.
            const glm::vec2 p = piece[i], q = piece[(i + 1) % piece.size()];
            // The sum of these cross products is twice the signed area, and it is positive only
            // for a counter-clockwise outline. The products are made in double to keep float
            // rounding out of the total.
            a += static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x;
        }
        EXPECT_GT(a, 0) << "each piece runs counter-clockwise";
        area += a / 2;
    }
    // The full strip is 20 by 4, and each of the ten notches takes a triangle 2 wide and 2 deep,
    // which is 2. The pieces must add up to 60: a lost part would make it less, an overlap more.
    EXPECT_DOUBLE_EQ(area, 20 * 4 - 10 * 2);
    EXPECT_LE(pieces.size(), 4 * 10u) << "at most four times the fewest pieces";
    doc::DrawOptions split;
    split.split_concave = true;
    Document d;
    // Drawing the same comb puts the pieces through the real limits and checks: they must fit the
    // 31 sectors of the table and pair along every cut.
    ASSERT_TRUE(doc::draw_sector(d, comb, split).ok);
    EXPECT_EQ(check_text(d), "");
}

} // namespace

// The tests from here on stand outside the unnamed namespace, but its constants and the table
// helpers are still found, as it is the same source file.
TEST(DocumentClipboard, CopyWritesTheSectorsAsAMapOfTheirOwn) {
    Document d = drawn({ROOM, EAST, FAR_EAST});
    ASSERT_TRUE(doc::set_heights(d, {1}, 0.5f, 3.0f).ok);
    // The portal between the two copied stays, the one to ROOM goes solid.
    EXPECT_EQ(doc::copy_text(d, {2, 1, 7}), "[SECTOR]\n"
                                            "2 0 4 0.5 3\n"
                                            "3 4 4 0 4\n"
                                            "[WALL]\n"
                                            "2 0 4 0 0\n"
                                            "4 0 4 2 2\n"
                                            "4 2 2 2 0\n"
                                            "2 2 2 0 0\n"
                                            "4 0 6 0 0\n"
                                            "6 0 6 2 0\n"
                                            "6 2 4 2 0\n"
                                            "4 2 4 0 1\n");
    // An empty selection gives no text at all, not a map with empty tables.
    EXPECT_EQ(doc::copy_text(d, {}), "");
    // What is copied reads back as what was selected.
    Document pasted;
    // The text must pass the same reading that a paste uses, with the portal between the two rooms
    // intact.
    ASSERT_TRUE(doc::read_pasted(doc::copy_text(d, {1, 2}), pasted).ok);
    EXPECT_EQ(layout(pasted), "1: 2,0 4,0 4,2 2,2 | 0 2 0 0\n2: 4,0 6,0 6,2 4,2 | 0 0 0 1\n");
    // An exact comparison is right here: the text must give back the very float that was written.
    EXPECT_EQ(pasted.sectors[0].floor, 0.5f);
    EXPECT_EQ(pasted.sectors[0].ceiling, 3.0f);
}

TEST(DocumentClipboard, Paste) {
    const std::string two = doc::copy_text(drawn({ROOM, EAST}), {0, 1});
    // Does a whole paste as one operation: read the text, work out the offset that brings its
    // first corner to the given point, then add the sectors. A first corner at (10, 10) pasted at
    // (0, 0) moves everything by (-10, -10).
    auto paste = [](const std::string& text, glm::vec2 at) {
        return [=](Document& d) {
            Document pasted;
            const Result read = doc::read_pasted(text, pasted);
            // If the text cannot be read, that reason is returned and the map is not touched.
            return read.ok ? doc::paste_sectors(d, pasted, doc::paste_offset(pasted, at)) : read;
        };
    };
    std::vector<std::vector<glm::vec2>> thirty;
    // The row lies at y = 10, clear of the paste at y = 0, so overlap cannot be the reason. Two
    // more make 32 sectors, one too many, with 128 walls, which still fit.
    for (int i = 0; i < 30; ++i) {
        thirty.push_back(square(static_cast<float>(3 * i), 10));
    }
    // Pasted sectors are numbered after those in the map and their inner portals follow: a portal
    // to 2 in the text becomes one to 4 in a map of two rooms. Where a copy meets an older room,
    // here at x = 4, a new pair is made, and a longer wall such as NORTH's is split at (2, 2)
    // first.
    run({
        {"into an empty map, where the first corner is put",
         {},
         paste(doc::copy_text(drawn({square(10, 10), square(12, 10)}), {0, 1}), {0, 0}),
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n",
         nullptr,
         "paste 2 sectors"},
        {"beside itself: portals made where the copies meet",
         {ROOM, EAST},
         paste(two, {4, 0}),
         "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 3 0 1\n"
         "3: 4,0 6,0 6,2 4,2 | 0 4 0 2\n4: 6,0 8,0 8,2 6,2 | 0 0 0 3\n",
         nullptr},
        {"against part of a longer wall: split at the junction",
         {NORTH},
         paste(doc::copy_text(drawn({ROOM}), {0}), {0, 0}),
         "1: 0,2 2,2 4,2 4,6 0,6 | 2 0 0 0 0\n2: 0,0 2,0 2,2 0,2 | 0 0 1 0\n",
         nullptr},
        {"over a room", {ROOM, EAST}, paste(two, {1, 0}), nullptr, "would overlap"},
        {"past the sectors' limit", thirty, paste(two, {0, 0}), nullptr, "too many sectors"},
    });
}

TEST(DocumentClipboard, TextThatCannotBePastedIsRefusedWithItsReason) {
    // Sector and wall records are built apart, because all sectors must come before the first wall
    // in the text.
    std::string many_sectors = "[SECTOR]\n";
    std::string many_walls;
    for (int i = 0; i < 32; ++i) {
        many_sectors += std::to_string(i + 1) + " " + std::to_string(4 * i) + " 4 0 4\n";
        const std::string x = std::to_string(3 * i);
        const std::string x2 = std::to_string(3 * i + 2);
        // Four walls round a square 2 wide, 3 apart from the next. Together they are 128, which
        // the wall table can hold, so the sector count is the only fault.
        many_walls += x + " 0 " + x2 + " 0 0\n" + x2 + " 0 " + x2 + " 2 0\n" + x2 + " 2 " + x +
                      " 2 0\n" + x + " 2 " + x + " 0 0\n";
    }
    struct Hostile {
        const char* name;
        // A std::string and not a char pointer, because one text holds zero bytes.
        std::string text;
        const char* reason;
    };
    // The PNG text is given its length of 10, or it would end at the first zero byte. Errors from
    // reading name the line within the pasted text. The unclosed outline ends at (0, 0.5) and not
    // at its start (0, 0), and the last text is one character over the size limit.
    const Hostile cases[] = {
        {"nothing", "", "holds no sector"},
        {"words", "select all and copy\n", "holds no sector"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "is no map: not a text file"},
        {"a record that does not parse", "[SECTOR]\n1 0 four 0 4\n[WALL]\n",
         "the pasted text:2: error"},
        {"a portal past the table",
         "[SECTOR]\n1 0 3 0 4\n[WALL]\n0 0 1 0 40\n1 0 0 1 0\n0 1 0 0 0\n",
         "the pasted text:4: error"},
        {"more sectors than the table holds", many_sectors + "[WALL]\n" + many_walls,
         "the pasted text:33: error: too many sectors"},
        {"an outline that does not close",
         "[SECTOR]\n1 0 3 0 4\n[WALL]\n0 0 1 0 0\n1 0 0 1 0\n0 1 0 0.5 0\n",
         "outline does not close"},
        {"a concave outline",
         "[SECTOR]\n1 0 6 0 4\n[WALL]\n0 0 2 0 0\n2 0 2 1 0\n2 1 1 1 0\n1 1 1 2 0\n1 2 0 2 0\n0 2 "
         "0 0 0\n",
         "not convex at"},
        {"two that overlap",
         "[SECTOR]\n1 0 3 0 4\n2 3 3 0 4\n[WALL]\n0 0 2 0 0\n2 0 0 2 0\n0 2 0 0 0\n"
         "0 0 2 0 0\n2 0 0 2 0\n0 2 0 0 0\n",
         "overlaps its sector 1"},
        {"past the size of a map file", std::string(MAP_FILE_LIMIT + 1, '#'),
         "more than a map file"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // The target starts with a room in it, so a reader that cleared or half filled it before
        // failing would be noticed.
        Document pasted = drawn({ROOM});
        const Document before = pasted;
        const Result r = doc::read_pasted(c.text, pasted);
        EXPECT_FALSE(r.ok);
        // The expected text is only a part of the reason, so the wording around it may change.
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        EXPECT_TRUE(pasted == before);
    }
}
