// Choosing where the viewer starts (tables: see operation_table.h).
#include "operation_table.h"

#include "document/start.h"

#include <gtest/gtest.h>

namespace {

using namespace operation_table;
using doc::Facing;

const std::vector<glm::vec2> ROOM = square(0, 0); // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0); // shares ROOM's east wall

auto start(glm::vec2 at, Facing facing) {
    return [=](Document& d) { return doc::set_start(d, at, facing); };
}

TEST(DocumentStart, MovesAndTurnsTheMap) {
    // The chosen point lands on the fixed start (1, 1), and the map turns about it until the
    // chosen direction points to -y. With (dx, dy) measured from the chosen point, facing right
    // sends a corner to (1 + dy, 1 - dx): (0, 0) seen from (3, 1) is (-3, -1) and goes to (0, 4).
    // Corner order is kept, so portals keep their wall indices. Just above 2^24 floats are 2
    // apart: 16777218 moved by -0.5 fits none, while the half turn gives 2 - 16777218 = -16777216
    // exactly.
    run({
        {"facing up: moved only",
         {ROOM, EAST},
         start({3, 1}, Facing::up),
         "1: -2,0 0,0 0,2 -2,2 | 0 2 0 0\n2: 0,0 2,0 2,2 0,2 | 0 0 0 1\n",
         nullptr,
         "set start at (3, 1) facing up"},
        {"facing right: +x turns to -y",
         {ROOM, EAST},
         start({3, 1}, Facing::right),
         "1: 0,4 0,2 2,2 2,4 | 0 2 0 0\n2: 0,2 0,0 2,0 2,2 | 0 0 0 1\n",
         nullptr,
         "set start at (3, 1) facing right"},
        {"facing down: turned half round",
         {ROOM, EAST},
         start({1, 1}, Facing::down),
         "1: 2,2 0,2 0,0 2,0 | 0 2 0 0\n2: 0,2 -2,2 -2,0 0,0 | 0 0 0 1\n",
         nullptr},
        {"facing left: -x turns to -y",
         {ROOM, EAST},
         start({3, 1}, Facing::left),
         "1: 2,-2 2,0 0,0 0,-2 | 0 2 0 0\n2: 2,0 2,2 0,2 0,0 | 0 0 0 1\n",
         nullptr},
        {"in no sector",
         {ROOM, EAST},
         start({10, 10}, Facing::up),
         nullptr,
         "(10, 10) is in no sector: the viewer would start outside the map"},
        {"where it is already",
         {ROOM},
         start({1, 1}, Facing::up),
         nullptr,
         "the viewer already starts at (1, 1) facing up"},
        {"a coordinate a float cannot hold after the move",
         {ROOM, square(16777218, 0, 16)},
         start({1.5f, 1}, Facing::up),
         nullptr,
         "sector 2's corner (16777218, 0) would not stay exactly where it is against the "
         "others: its new coordinates need more digits than a float holds"},
        {"the same far corner, moved by a whole number",
         {ROOM, square(16777218, 0, 16)},
         start({1, 1}, Facing::down),
         "1: 2,2 0,2 0,0 2,0 | 0 0 0 0\n"
         "2: -16777216,2 -16777232,2 -16777232,-14 -16777216,-14 | 0 0 0 0\n",
         nullptr},
    });
}

TEST(DocumentStart, MovesOpenEndsAndLooseWallsAndKeepsTheRest) {
    // Sector 2's last wall ends at (5, 0.5), not at its first corner (5, 0), and the eighth wall
    // is in neither sector's range, so the map has both an open end and a loose wall.
    Document d = open_text("# the map\n[SECTOR]\n1 0 4 0.5 3  # hall\n2 4 3 0 4\n[WALL]\n"
                           "0 0 2 0 0\n2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 0\n5 0 6 0 0\n6 0 6 1 0\n"
                           "6 1 5 0.5 0\n9 9 8 8 0\n");
    Document expected = d;
    const Result r = doc::set_start(d, {1, 1}, Facing::down);
    ASSERT_TRUE(r.ok) << r.reason;
    // A half turn about (1, 1) takes (x, y) to (2 - x, 2 - y), so (5, 0.5) becomes (-3, 1.5).
    EXPECT_EQ(d.sectors[1].open_ends[2], glm::vec2(-3, 1.5f));
    EXPECT_EQ(d.loose_walls[0].start, glm::vec2(-7, -7));
    EXPECT_EQ(d.loose_walls[0].end, glm::vec2(-6, -6));
    // Turned back, it is the map it was, comments, heights and all.
    ASSERT_TRUE(doc::set_start(d, {1, 1}, Facing::down).ok);
    EXPECT_TRUE(d == expected);
    EXPECT_EQ(doc::write_document(d), doc::write_document(expected));
}

} // namespace
