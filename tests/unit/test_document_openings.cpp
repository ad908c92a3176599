// Openings between rooms (tables: see operation_table.h).
#include "operation_table.h"

#include "document/openings.h"

#include <gtest/gtest.h>

namespace {

using namespace operation_table;

// Corners run counter-clockwise from (0, 0), so wall 1 is the east wall from (4, 0) to (4, 4).
const std::vector<glm::vec2> ROOM = square(0, 0, 4);
// The values are width, sill and top. The heights are measured from the floor of the room whose
// wall is clicked.
const doc::OpeningOptions WINDOW{1, 1, 3};
const doc::OpeningOptions DOOR{1, 0, 2.5f};

// An opening in sector 1's east wall, clicked at `at`.
auto opening(glm::vec2 at, doc::OpeningOptions options = WINDOW) {
    // The copies captured here are needed because the closure runs later, when the parameters are
    // gone.
    return [=](Document& d) { return doc::make_opening(d, {0, 1}, at, options); };
}

TEST(DocumentOpenings, MakeOpening) {
    // The opening is centred on the click: 2 with width 1 gives 1.5 to 2.5. Near the end, 3.9
    // would give 3.4 to 4.4, so it slides to 3 to 4 and reuses the corner (4, 4). Rooms that touch
    // leave no gap, so 0.25 is taken from each, giving a sector from x = 3.75 to 4.25. What is
    // left of each room is cut in three to stay convex: seven sectors in all. The room too far
    // away has a gap of 5, over the limit of 4.
    run({
        {"across a gap: the thin sector fills it, the rooms' walls split to pair with it",
         {ROOM, square(6, 0, 4)},
         opening({4, 2}),
         "1: 0,0 4,0 4,1.5 4,2.5 4,4 0,4 | 0 0 3 0 0 0\n"
         "2: 6,0 10,0 10,4 6,4 6,2.5 6,1.5 | 0 0 0 0 3 0\n"
         "3: 4,2.5 4,1.5 6,1.5 6,2.5 | 1 0 2 0\n",
         nullptr,
         "make an opening between sector 1 and sector 2",
         "0/4 0/4 1/3"},
        {"a door: its sill is the floor",
         {ROOM, square(6, 0, 4)},
         opening({4, 1}, DOOR),
         "1: 0,0 4,0 4,0.5 4,1.5 4,4 0,4 | 0 0 3 0 0 0\n"
         "2: 6,0 10,0 10,4 6,4 6,1.5 6,0.5 | 0 0 0 0 3 0\n"
         "3: 4,1.5 4,0.5 6,0.5 6,1.5 | 1 0 2 0\n",
         nullptr,
         "make a door between sector 1 and sector 2",
         "0/4 0/4 0/2.5"},
        {"clicked near the wall's end: moved along it to fit",
         {ROOM, square(6, 0, 4)},
         opening({4, 3.9f}),
         "1: 0,0 4,0 4,3 4,4 0,4 | 0 0 3 0 0\n2: 6,0 10,0 10,4 6,4 6,3 | 0 0 0 3 0\n"
         "3: 4,4 4,3 6,3 6,4 | 1 0 2 0\n",
         nullptr},
        {"rooms that touch: cut a quarter deep into each, each room cut in three round it",
         {ROOM, square(4, 0, 4)},
         opening({4, 2}),
         "1: 0,1.5 0,0 4,0 4,1.5 3.75,1.5 | 0 0 5 7 4\n2: 8,2.5 8,4 4,4 4,2.5 4.25,2.5 | 0 0 3 7 6\n"
         "3: 4,2.5 4,4 0,4 0,2.5 3.75,2.5 | 2 0 0 4 7\n4: 3.75,1.5 3.75,2.5 0,2.5 0,1.5 | 7 3 0 1\n"
         "5: 4,1.5 4,0 8,0 8,1.5 4.25,1.5 | 1 0 0 6 7\n6: 4.25,2.5 4.25,1.5 8,1.5 8,2.5 | 7 5 0 2\n"
         "7: 4.25,1.5 4.25,2.5 4,2.5 3.75,2.5 3.75,1.5 4,1.5 | 6 2 3 4 1 5\n",
         nullptr,
         "",
         "0/4 0/4 0/4 0/4 0/4 0/4 1/3"},
        {"a room too far", {ROOM, square(9, 0, 4)}, opening({4, 2}), nullptr,
         "wall 1 of sector 1 is shared with no room and faces none within 4"},
        {"a room beside, but not across from the opening", {ROOM, square(6, 1.5f, 4)},
         opening({4, 0.5f}), nullptr, "faces none within 4"},
        {"wider than the wall", {ROOM, square(6, 0, 4)}, opening({4, 2}, {5, 1, 3}), nullptr,
         "the opening is 5 wide, and wall 1 of sector 1 only 4 long"},
        {"a top at its sill", {ROOM, square(6, 0, 4)}, opening({4, 2}, {1, 2, 2}), nullptr,
         "the opening's top 2 is at or below its sill 2"},
        {"no width", {ROOM, square(6, 0, 4)}, opening({4, 2}, {0, 1, 2}), nullptr,
         "an opening needs a width above 0"},
        {"no such wall", {}, opening({4, 2}), nullptr, "wall 1 of sector 1 does not exist"},
    });
}

TEST(DocumentOpenings, TheSillAndTopStandOnTheChosenRoomsFloor) {
    Document d = drawn({ROOM, square(6, 0, 4)});
    // The two floors now differ, so the result shows which one is used: sill 1 and top 3 on a
    // floor of 0.5 give 1.5 and 3.5.
    d.sectors[0].floor = 0.5f;
    const Result r = doc::make_opening(d, {0, 1}, {4, 2}, WINDOW);
    ASSERT_TRUE(r.ok) << r.reason;
    // The created list holds indexes from 0, so 2 is sector 3.
    ASSERT_EQ(r.created, std::vector<std::size_t>{2});
    EXPECT_EQ(heights(d), "0.5/4 0/4 1.5/3.5");
}

} // namespace
