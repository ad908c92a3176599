// The transforms as a table: the document before, the transform, and the
// document after or the refusal (operation_table.h shows the layouts).
#include "operation_table.h"

#include "document/transform.h"

#include <cmath>
#include <limits>

namespace {

using doc::Document;
using doc::Result;
using doc::Transform;
using operation_table::then;

// Walls are counted from 0, and wall i runs from point i to the next point, so wall 1 is the edge
// at x = 4. A portal there shows as the second number after the bar, as in "0 2 0 0". Layouts and
// messages number sectors from 1, while the selections below count them from 0.
const std::vector<glm::vec2> WEST = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
// Wall 3 runs from (4, 4) to (4, 0), the reverse of WEST's wall 1. That makes the two walls a
// portal pair, and EAST shows it as "0 0 0 1".
const std::vector<glm::vec2> EAST = {{4, 0}, {8, 0}, {8, 4}, {4, 4}};
// Two rooms east of WEST, meeting halfway along its east wall.
const std::vector<glm::vec2> EAST_LOW = {{4, 0}, {8, 0}, {8, 2}, {4, 2}};
// Its wall 0 is the reverse of EAST_LOW's wall 2, so these two rooms also pair with each other.
// The corner (4, 2) is the one that lies halfway along WEST's east wall.
const std::vector<glm::vec2> EAST_HIGH = {{4, 2}, {8, 2}, {8, 4}, {4, 4}};
// The side of 3 puts the middle at (1.5, 1.5), off a grid of 1 but on a grid of 0.5. About the
// snapped (2, 2), a turn by 90 takes corner (0, 0), which is (-2, -2) from the centre, to (-2, 2)
// from it, which is (0, 4).
const std::vector<glm::vec2> SQUARE3 = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
// Mirroring points 0 and 2 about their middle (1, 1) gives (0, 2), (4, 0), (2, 0). The outline
// then runs the other way round, which is why that row expects a refusal.
const std::vector<glm::vec2> TRIANGLE = {{0, 0}, {4, 0}, {2, 2}};
// Across the vertical x changes and y stays: about (4, 2), x becomes 8 - x, so (0, 4) goes to (8,
// 4). Across the horizontal it is y that changes. A mirror reverses the order of the corners, so
// the outline is listed backwards from the same first point to keep its direction.
const Transform::Axis VERTICAL = Transform::Axis::vertical;
const Transform::Axis HORIZONTAL = Transform::Axis::horizontal;

// Makes the operation of a table row: a function that takes the drawn document and returns the
// result of transforming the chosen sectors. The grid step matters for a turn, a scale or a mirror
// because the centre is snapped to it.
std::function<Result(Document&)> sectors(std::vector<std::size_t> chosen, Transform t,
                                         float grid = 1) {
    // The captures are copies because the function is kept in the table and runs after the
    // parameters are gone.
    return [=](Document& d) { return doc::transform_sectors(d, chosen, t, grid); };
}

// The same for single points, each given as a sector and a point in it, both counted from 0. The
// refusal text adds 1 to the sector but not to the point: {0, 9} is "point 9 of sector 1".
std::function<Result(Document&)> points(std::vector<doc::PointRef> chosen, Transform t,
                                        float grid = 1) {
    // Choosing a corner in one room is enough to move it in its neighbour: {0, 2} moved by (1, 1)
    // takes (4, 4) to (5, 5) in both WEST and EAST.
    return [=](Document& d) { return doc::transform_points(d, chosen, t, grid); };
}

// A row that should succeed gives the layout and nullptr for the refusal, and a refused row the
// reverse. Some successful rows add the wording of the step, which also pins down the centre used.
// After the bar stands one entry per wall: the neighbour's number, 0 for a solid wall or s for a
// sealed portal.
TEST(Transform, SectorsAndPoints) {
    // Used for the offset that is no number; the angle row uses NaN, so both kinds of value that
    // are not finite are covered.
    const float inf = std::numeric_limits<float>::infinity();
    // Scaling by 0.5 about (2, 2) takes x = 0 to 1 and x = 4 to 3, so WEST leaves the shared edge
    // and both sides become solid. In the exactness row, floats from 33554432 upwards are 4 apart,
    // so the middle 33554434 has no float of its own. The factor 1e39 is above the largest float,
    // about 3.4e38.
    operation_table::run({
        {"move two rooms: the portal pair goes with them",
         {WEST, EAST},
         sectors({0, 1}, Transform::moved({1, -2})),
         "1: 1,-2 5,-2 5,2 1,2 | 0 2 0 0\n2: 5,-2 9,-2 9,2 5,2 | 0 0 0 1\n",
         nullptr,
         "move 2 sectors by (1, -2)"},
        {"a half turn of two rooms about their middle (4, 2): the pair goes with them",
         {WEST, EAST},
         sectors({0, 1}, Transform::rotated(180)),
         "1: 8,4 4,4 4,0 8,0 | 0 2 0 0\n2: 4,4 0,4 0,0 4,0 | 0 0 0 1\n",
         nullptr,
         "rotate 2 sectors by 180 degrees about (4, 2)"},
        {"a quarter turn clockwise of one room in place: its portal moves to the wall now there",
         {WEST, EAST},
         sectors({0}, Transform::rotated(-90)),
         "1: 4,0 4,4 0,4 0,0 | 2 0 0 0\n2: 4,0 8,0 8,4 4,4 | 0 0 0 1\n",
         nullptr},
        {"a quarter turn counter-clockwise on the plan; the middle (1.5, 1.5) snaps to (2, 2)",
         {SQUARE3},
         sectors({0}, Transform::rotated(90)),
         "1: 0,4 0,1 3,1 3,4 | 0 0 0 0\n",
         nullptr,
         "rotate 1 sector by 90 degrees about (2, 2)"},
        {"on a grid of 0.5 the middle stays (1.5, 1.5)",
         {SQUARE3},
         sectors({0}, Transform::rotated(90), 0.5f),
         "1: 0,3 0,0 3,0 3,3 | 0 0 0 0\n",
         nullptr},
        {"a half turn and back is the room as it was",
         {WEST, EAST},
         [](Document& d) {
             // The turn is about EAST's own middle (6, 2), so the room lands on itself with its
             // corners renumbered: (4, 0) becomes (8, 4) and the portal passes from wall 3 to wall
             // 1.
             return then(doc::transform_sectors(d, {1}, Transform::rotated(180), 1), [&] {
                 // The second turn must bring the portal back to wall 3 and the first corner back
                 // to (4, 0), not just restore the shape.
                 return doc::transform_sectors(d, {1}, Transform::rotated(-180), 1);
             });
         },
         "1: 0,0 4,0 4,4 0,4 | 0 2 0 0\n2: 4,0 8,0 8,4 4,4 | 0 0 0 1\n",
         nullptr},
        {"mirror both rooms across the vertical: outlines reversed, the pair kept",
         {WEST, EAST},
         sectors({0, 1}, Transform::mirrored(VERTICAL)),
         "1: 8,0 8,4 4,4 4,0 | 0 0 2 0\n2: 4,0 4,4 0,4 0,0 | 1 0 0 0\n",
         nullptr,
         "mirror 2 sectors across the vertical about (4, 2)"},
        {"mirror one room across the horizontal onto itself: each wall keeps its portal",
         {WEST, EAST},
         sectors({0}, Transform::mirrored(HORIZONTAL)),
         "1: 0,4 0,0 4,0 4,4 | 0 0 2 0\n2: 4,0 8,0 8,4 4,4 | 0 0 0 1\n",
         nullptr},
        {"a sealed pair stays sealed through a turn of both rooms",
         {WEST, EAST},
         [](Document& d) {
             // The sealing comes first so that the turn has a sealed pair to carry. The shared
             // edge is wall 1 of WEST and wall 3 of EAST, and the s must still stand at those
             // places afterwards.
             return then(doc::set_sealed(d, {0, 1}, true), [&] {
                 // About (4, 2), -180 gives the same corners as the 180 row above; the two layouts
                 // differ only in the s marks.
                 return doc::transform_sectors(d, {0, 1}, Transform::rotated(-180), 1);
             });
         },
         "1: 8,4 4,4 4,0 8,0 | 0 s 0 0\n2: 4,4 0,4 0,0 4,0 | 0 0 0 s\n",
         nullptr},
        {"scale one room by a half: the edge it shared is solid on both sides",
         {WEST, EAST},
         sectors({0}, Transform::scaled(0.5)),
         "1: 1,1 3,1 3,3 1,3 | 0 0 0 0\n2: 4,0 8,0 8,4 4,4 | 0 0 0 0\n",
         nullptr,
         "scale 1 sector by 0.5 about (2, 2)"},
        {"a turn by 45 degrees rounds each corner to a float",
         {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
         sectors({0}, Transform::rotated(45)),
         "1: -0.41421357,1 1,-0.41421357 2.4142137,1 1,2.4142137 | 0 0 0 0\n",
         nullptr},
        {"a turn by 30 degrees of a wall's points about their middle",
         {TRIANGLE},
         points({{0, 0}, {0, 1}}, Transform::rotated(30)),
         "1: 0.2679492,1 3.732051,-1 2,2 | 0 0 0\n",
         nullptr,
         "rotate 2 points by 30 degrees about (2, 0)"},
        {"every point of a room mirrored: the room is reversed whole",
         {WEST},
         points({{0, 0}, {0, 1}, {0, 2}, {0, 3}}, Transform::mirrored(VERTICAL)),
         "1: 4,0 4,4 0,4 0,0 | 0 0 0 0\n",
         nullptr},
        {"a shared corner moves for both rooms",
         {WEST, EAST},
         points({{0, 2}}, Transform::moved({1, 1})),
         "1: 0,0 4,0 5,5 0,4 | 0 2 0 0\n2: 4,0 8,0 8,4 5,5 | 0 0 0 1\n",
         nullptr},

        {"a quarter turn of a room whose east wall its two neighbours split: the corner where "
         "they meet does not stay behind on the turned wall, and the wall now east is split",
         {WEST, EAST_LOW, EAST_HIGH},
         sectors({0}, Transform::rotated(90)),
         "1: 0,4 0,0 4,0 4,2 4,4 | 0 0 2 3 0\n2: 4,0 8,0 8,2 4,2 | 0 0 3 1\n"
         "3: 4,2 8,2 8,4 4,4 | 2 0 0 1\n",
         nullptr},
        {"the same a quarter turn the other way",
         {WEST, EAST_LOW, EAST_HIGH},
         sectors({0}, Transform::rotated(-90)),
         "1: 4,0 4,2 4,4 0,4 0,0 | 2 3 0 0 0\n2: 4,0 8,0 8,2 4,2 | 0 0 3 1\n"
         "3: 4,2 8,2 8,4 4,4 | 2 0 0 1\n",
         nullptr},
        {"a corner on a straight wall the author drew stays through a quarter turn",
         {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}},
         sectors({0}, Transform::rotated(90)),
         "1: 0,4 0,2 0,0 4,0 4,4 | 0 0 0 0 0\n",
         nullptr},
        {"a turn by 30 degrees of the three rooms about the corner where they meet, which "
         "rounding leaves a float inside the line of its neighbours: it is moved back out",
         {WEST, EAST_LOW, EAST_HIGH},
         sectors({0, 1, 2}, Transform::rotated(-30)),
         "1: 1.5358983,-1.7320508 5,0.2679492 4.0000005,2.0000002 3,3.732051 "
         "-0.4641016,1.7320508 | 0 2 3 0 0\n"
         "2: 5,0.2679492 8.464102,2.267949 7.464102,4 4.0000005,2.0000002 | 0 0 3 1\n"
         "3: 4.0000005,2.0000002 7.464102,4 6.464102,5.732051 3,3.732051 | 2 0 0 1\n",
         nullptr},

        {"scaled by 2 the room would cover its neighbour",
         {WEST, EAST},
         sectors({0}, Transform::scaled(2)),
         nullptr,
         "sector 1 would overlap sector 2"},
        {"turned about the middle of two rooms, one would cover a third",
         {WEST, EAST, {{0, -4}, {4, -4}, {4, -1}, {0, -1}}},
         sectors({0, 1}, Transform::rotated(90)),
         nullptr,
         "would overlap sector 3"},
        {"the shared wall's ends turned: the rooms would be concave",
         {WEST, EAST},
         points({{0, 1}, {0, 2}}, Transform::rotated(90)),
         nullptr,
         "not be convex"},
        {"two corners of a triangle mirrored: it would turn over",
         {TRIANGLE},
         points({{0, 0}, {0, 2}}, Transform::mirrored(HORIZONTAL)),
         nullptr,
         "sector 1 would turn over"},
        {"scaled past the largest float",
         {WEST},
         sectors({0}, Transform::scaled(1e39)),
         nullptr,
         "would move beyond the range of numbers"},
        {"a quarter turn that a float cannot hold exactly is refused, not rounded",
         {{{33554432, 0}, {33554436, 0}, {33554436, 4}, {33554432, 4}}},
         sectors({0}, Transform::rotated(90)),
         nullptr,
         "would not land exactly: its new coordinates need more digits than a float holds"},
        {"a full turn moves nothing",
         {WEST},
         sectors({0}, Transform::rotated(360)),
         nullptr,
         "the transform would move nothing"},
        {"no sector",
         {WEST},
         sectors({}, Transform::rotated(90)),
         nullptr,
         "no sector is selected"},
        {"no point", {WEST}, points({}, Transform::rotated(90)), nullptr, "no point is selected"},
        {"a sector that is not there",
         {WEST},
         sectors({3}, Transform::rotated(90)),
         nullptr,
         "sector 4 does not exist"},
        {"a point that is not there",
         {WEST},
         points({{0, 9}}, Transform::rotated(90)),
         nullptr,
         "point 9 of sector 1 does not exist"},
        {"a factor of 0",
         {WEST},
         sectors({0}, Transform::scaled(0)),
         nullptr,
         "the scale factor must be a number above 0"},
        {"a negative factor",
         {WEST},
         sectors({0}, Transform::scaled(-1)),
         nullptr,
         "the scale factor must be a number above 0"},
        {"an angle that is no number",
         {WEST},
         sectors({0}, Transform::rotated(std::nan(""))),
         nullptr,
         "the angle is not a finite number"},
        {"an offset that is no number",
         {WEST},
         sectors({0}, Transform::moved({inf, 0})),
         nullptr,
         "the offset is not a finite number"},
        {"a grid of 0",
         {WEST},
         sectors({0}, Transform::rotated(90), 0),
         nullptr,
         "the grid step is not a positive number"},
    });
}

// Rounding can put a corner of a straight wall slightly inside the line, which would make the room
// concave. The 30 degree row above shows the remedy: the corner (4, 2) is the centre itself, yet
// ends at (4.0000005, 2.0000002).
TEST(Transform, TurnsKeepCornersThatRunStraightOn) {
    // At every whole degree, rooms that pair with a corner halfway along a
    // wall turn together, and a room with a corner the author put on a
    // straight wall turns alone: each keeps its corners and stays convex,
    // however the rounding falls.
    const std::vector<std::vector<std::vector<glm::vec2>>> maps = {
        {WEST, EAST_LOW, EAST_HIGH},
        {{{0, 0}, {1, 0}, {3, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {{{0.125f, 0.375f}, {2.625f, 0.375f}, {2.625f, 1.875f}, {2.625f, 3.125f}, {0.125f, 3.125f}},
         {{2.625f, 0.375f}, {5.375f, 0.375f}, {5.375f, 1.875f}, {2.625f, 1.875f}}},
    };
    // In each map sector 0 is the room with a corner on a straight wall. The last map uses eighths
    // and a neighbour that covers only part of the wall, so the corner is not at its middle.
    for (const auto& map : maps) {
        // 360 is left out because a full turn moves nothing and is refused.
        for (int degrees = 1; degrees < 360; ++degrees) {
            // The maps have 3, 1 and 2 sectors, so the count tells which one failed.
            SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(map.size()) +
                         " sectors");
            // Drawn afresh for each angle, so rounding from one turn does not carry into the next.
            Document d = operation_table::drawn(map);
            // Counted in the drawn document and not in the outline, because a neighbour's corner
            // can split a wall of sector 0.
            const std::size_t corners = d.sectors[0].points.size();
            std::vector<std::size_t> all;
            // Turning the whole map keeps the rooms in place relative to each other, so no portal
            // is lost and no overlap arises by design.
            for (std::size_t s = 0; s < d.sectors.size(); ++s) {
                all.push_back(s);
            }
            const Result r = doc::transform_sectors(d, all, Transform::rotated(degrees), 0.5f);
            // Stops here on a refusal, since the checks below are about a turned document.
            ASSERT_TRUE(r.ok) << r.reason;
            // A lower count means a straight corner was dropped, a higher one that a wall was
            // split again.
            EXPECT_EQ(d.sectors[0].points.size(), corners) << operation_table::layout(d);
            std::string problems = check_text(d);
            // The start point does not turn with the rooms, so at some angles it is left outside
            // them, which is expected here. Its message is cut off up to the first line break.
            // Were another problem listed first, the start point's text would remain and the check
            // below would still fail.
            if (problems.find("the start point") != std::string::npos) { // turned off it
                problems.erase(0, problems.find('\n') + 1);
            }
            EXPECT_EQ(problems, "") << doc::write_document(d);
        }
    }
}

// The box runs from 1000.25 to 1003.75 and from -3.5 to 7.5, so its middle is (1002, 2). The first
// corner is (-1.75, -5.5) from it and a turn by 90 takes it to (-5.5, 1.75), which is (996.5,
// 3.75), with no rounding.
TEST(Transform, QuarterTurnsAreExact) {
    // Four quarter turns either way give back every corner bit for bit, away
    // from the origin and off the grid (the box's middle is on it, so each
    // turn is about the same centre).
    Document d = operation_table::drawn({{{1000.25f, -3.5f}, {1003.75f, -3.5f}, {1001, 7.5f}}});
    // A copy, so it keeps the corners as drawn while d is turned.
    const Document first = d;
    // 270 and -450 amount to the same turn as -90, so angles outside a half turn must be exact
    // too. The document is not drawn again between angles: each set of four starts from what the
    // last one left.
    for (double degrees : {90.0, -90.0, 270.0, -450.0}) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(doc::transform_sectors(d, {0}, Transform::rotated(degrees), 0.5f).ok);
        }
        // Compared after the fourth turn, when the first corner is first again and the text should
        // match in full.
        EXPECT_EQ(operation_table::layout(d), operation_table::layout(first)) << degrees;
    }
}

} // namespace
