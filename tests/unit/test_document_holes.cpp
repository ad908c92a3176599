// Holes cut from sectors: pillars and inner sectors (tables: see operation_table.h).
#include "operation_table.h"

#include "document/holes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace operation_table;

// The pillar lies 3 units from each of the hall's walls, so its four pieces are alike.
const std::vector<glm::vec2> HALL = square(0, 0, 8);
const std::vector<glm::vec2> PILLAR = square(3, 3);
// The corner at (4, 4) turns inwards. The hull runs straight from (4, 6) to (2, 4) and leaves the
// triangle of those three corners as the pocket, which becomes a piece of its own.
const std::vector<glm::vec2> ELL = {{2, 2}, {6, 2}, {6, 6}, {4, 6}, {4, 4}, {2, 4}};

// A hole cut from sector 1.
auto hole(std::vector<glm::vec2> outline, doc::HoleOptions options = {}) {
    // Captured by value: the function is called from the case table after these parameters are
    // gone, so references would dangle.
    return [=](Document& d) { return doc::cut_hole(d, 0, outline, options); };
}

doc::HoleOptions platform(float floor, float ceiling) {
    doc::HoleOptions o;
    // Fills the hole with a sector of its own; without this the hole stays solid, as the pillar
    // cases show with their portals of 0. A floor below the host's makes a pit.
    o.inner_sector = true;
    o.floor = floor;
    o.ceiling = ceiling;
    return o;
}

// A circle of `n` integer corners, far from the start.
std::vector<glm::vec2> circle(int n) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        // Centred on (3000, 0) with radius 1000, so it stays at x 2000 or more, clear of the hall.
        // With 116 corners the steps are about 54 units, so rounding cannot make two neighbours
        // meet.
        points.push_back({static_cast<float>(std::round(3000 + 1000 * std::cos(a))),
                          static_cast<float>(std::round(1000 * std::sin(a)))});
    }
    return points;
}

// Results are compared as text. The host's slot goes to the first piece and the other pieces are
// added at the end, so a neighbour keeps its number, and the inner sectors come last.
TEST(DocumentHoles, CutHole) {
    std::vector<std::vector<glm::vec2>> twenty_eight;
    for (int i = 0; i < 28; ++i) {
        // Rooms 8 wide stand 10 apart; the gap of 2 keeps them from sharing walls, so no portals
        // arise and only the counts matter.
        twenty_eight.push_back(square(static_cast<float>(10 * i), 0, 8));
    }
    // A pillar turns one sector into four: 28 rooms would give 31 and just fit, 29 give 32. An
    // inner sector adds one more, so 28 are enough there. At 32 sectors of 4 walls the map has 128
    // walls, which still fit, so the sector table is the one that refuses.
    std::vector<std::vector<glm::vec2>> twenty_nine = twenty_eight;
    twenty_nine.push_back(square(280, 0, 8));
    // Each number after the bar belongs to the wall from the corner in that place to the next. In
    // piece 1 the wall from 5,3 to 3,3 is the pillar's side, solid, and the one from 3,3 to 0,0 is
    // a cut leading to piece 4.
    const char* const SQUARE_CUT = "1: 5,3 3,3 0,0 8,0 | 0 4 0 2\n2: 5,5 5,3 8,0 8,8 | 0 1 0 3\n"
                                   "3: 3,5 5,5 8,8 0,8 | 0 2 0 4\n4: 3,3 3,5 0,8 0,0 | 0 3 0 1\n";
    // Corners such as 1.1484375 (147/128) are exact in a float, so the texts can match digit for
    // digit. In the wall table case the hall's four pieces have 16 walls and the circle 116,
    // together 132.
    run({
        {"a square pillar: four pieces, cut from its corners",
         {HALL},
         hole(PILLAR),
         SQUARE_CUT,
         nullptr,
         "cut a pillar from sector 1 (4 sectors)",
         "0/4 0/4 0/4 0/4"},
        {"drawn clockwise, the same",
         {HALL},
         hole({{3, 3}, {3, 5}, {5, 5}, {5, 3}}),
         SQUARE_CUT,
         nullptr},
        {"a raised platform: its own heights, portals all round",
         {HALL},
         hole(PILLAR, platform(1, 4)),
         "1: 5,3 3,3 0,0 8,0 | 5 4 0 2\n2: 5,5 5,3 8,0 8,8 | 5 1 0 3\n"
         "3: 3,5 5,5 8,8 0,8 | 5 2 0 4\n4: 3,3 3,5 0,8 0,0 | 5 3 0 1\n"
         "5: 3,3 5,3 5,5 3,5 | 1 2 3 4\n",
         nullptr,
         "cut an inner sector from sector 1 (5 sectors)",
         "0/4 0/4 0/4 0/4 1/4"},
        {"a triangle: three pieces, their cuts ending exactly on the host's walls",
         {HALL},
         hole({{3, 3}, {5, 3}, {4, 5}}),
         "1: 5,3 3,3 0,1.1484375 0,0 8,0 8,1.1484375 | 0 3 0 0 0 2\n"
         "2: 4,5 5,3 8,1.1484375 8,8 4,8 | 0 1 0 0 3\n"
         "3: 3,3 4,5 4,8 0,8 0,1.1484375 | 0 2 0 0 1\n",
         nullptr},
        {"a concave pillar: its hull's pieces and the pocket's",
         {HALL},
         hole(ELL),
         "1: 6,2 2,2 0,0 8,0 | 0 6 0 2\n2: 6,6 6,2 8,0 8,8 | 0 1 0 3\n"
         "3: 4,6 6,6 8,8 3.171875,8 | 0 2 0 4\n"
         "4: 2,4 4,6 3.171875,8 0,8 0,4.828125 | 5 3 0 0 6\n5: 4,6 2,4 4,4 | 4 0 0\n"
         "6: 2,2 2,4 0,4.828125 0,0 | 0 4 0 1\n",
         nullptr},
        {"a concave pit: split into convex sectors, as drawing splits it",
         {HALL},
         hole(ELL, platform(-1, 4)),
         "1: 6,2 2,2 0,0 8,0 | 7 6 0 2\n2: 6,6 6,2 8,0 8,8 | 8 1 0 3\n"
         "3: 4,6 6,6 8,8 3.171875,8 | 8 2 0 4\n"
         "4: 2,4 4,6 3.171875,8 0,8 0,4.828125 | 5 3 0 0 6\n5: 4,6 2,4 4,4 | 4 7 8\n"
         "6: 2,2 2,4 0,4.828125 0,0 | 7 4 0 1\n7: 2,4 2,2 6,2 4,4 | 6 1 8 5\n"
         "8: 6,2 6,6 4,6 4,4 | 2 3 5 7\n",
         nullptr,
         "",
         "0/4 0/4 0/4 0/4 0/4 0/4 -1/4 -1/4"},
        {"the host's portal to a neighbour goes to the piece along it",
         {HALL, square(8, 0, 8)},
         hole(PILLAR),
         "1: 5,3 3,3 0,0 8,0 | 0 5 0 3\n2: 8,0 16,0 16,8 8,8 | 0 0 0 3\n"
         "3: 5,5 5,3 8,0 8,8 | 0 1 2 4\n4: 3,5 5,5 8,8 0,8 | 0 3 0 5\n"
         "5: 3,3 3,5 0,8 0,0 | 0 4 0 1\n",
         nullptr},
        {"a neighbour's wall that a cut meets is split there",
         {HALL, square(8, 0, 8)},
         hole({{3, 3}, {5, 3}, {4, 5}}),
         "1: 5,3 3,3 0,1.1484375 0,0 8,0 8,1.1484375 | 0 4 0 0 2 3\n"
         "2: 8,0 16,0 16,8 8,8 8,1.1484375 | 0 0 0 3 1\n"
         "3: 4,5 5,3 8,1.1484375 8,8 4,8 | 0 1 2 0 4\n"
         "4: 3,3 4,5 4,8 0,8 0,1.1484375 | 0 3 0 0 1\n",
         nullptr},
        {"over the host's edge", {HALL}, hole(square(7, 3)), nullptr,
         "the shape is not wholly inside sector 1: (9, 3) is on or beyond its walls"},
        {"touching the host's wall", {HALL}, hole(square(0, 3)), nullptr,
         "the shape is not wholly inside sector 1: (0, 3) is on or beyond its walls"},
        {"a shape crossing itself", {HALL}, hole({{3, 3}, {5, 5}, {5, 3}, {3, 5}}), nullptr,
         "cross"},
        {"a platform with its ceiling under its floor", {HALL}, hole(PILLAR, platform(4, 1)),
         nullptr, "the ceiling 1 is at or below the floor 4"},
        {"past the sector table: how many it needs", twenty_nine, hole(PILLAR), nullptr,
         "the hole needs 4 sectors: the map would have 32, and the table holds 31"},
        {"past the sector table with the inner sector", twenty_eight,
         hole(PILLAR, platform(1, 4)), nullptr,
         "the hole needs 5 sectors: the map would have 32, and the table holds 31"},
        {"past the wall table", {HALL, circle(116)}, hole(PILLAR), nullptr,
         "the hole needs 4 sectors: too many walls: the map would have 132, and the table "
         "holds 128"},
        {"no such sector", {}, hole(PILLAR), nullptr, "sector 1 does not exist"},
    });
}

TEST(DocumentHoles, TheHostKeepsItsOwn) {
    Document d = drawn({HALL});
    // None of these is a drawn sector's default (id 1, floor 0, no note), so a piece that failed
    // to take them from the host would show.
    d.sectors[0].id = 7;
    d.sectors[0].floor = 0.5f;
    d.sectors[0].notes.before = "# the courtyard\n";
    const Result r = doc::cut_hole(d, 0, PILLAR, platform(1, 3));
    ASSERT_TRUE(r.ok) << r.reason;
    ASSERT_EQ(d.sectors.size(), 5u);
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(d.sectors[s].id, 7);
        EXPECT_EQ(d.sectors[s].floor, 0.5f);
        // The note stays with the first piece alone; copied to all four, it would be written to
        // the file four times.
        EXPECT_EQ(d.sectors[s].notes.before, s == 0 ? "# the courtyard\n" : "");
    }
    EXPECT_EQ(d.sectors[4].id, 5); // the inner sector's own slot number
    // Indexes count from 0. The three further pieces of the host are not listed, though they are
    // new sectors too.
    EXPECT_EQ(r.created, std::vector<std::size_t>{4});
}

// The shape must lie strictly inside one sector. The square from x = 6 to 8 only touches the wall
// at x = 8 and already has no host, although the sector beyond that wall is joined by a portal.
TEST(DocumentHoles, TheHostIsTheSectorHoldingTheShape) {
    const Document d = drawn({HALL, square(8, 0, 8)});
    struct Case {
        const char* name;
        std::vector<glm::vec2> shape;
        std::optional<std::size_t> host;
    };
    for (const Case& c : std::vector<Case>{
             {"inside the first", PILLAR, 0},
             {"inside the second", square(10, 2), 1},
             {"over the shared wall", square(7, 2), std::nullopt},
             {"a corner on a wall", square(6, 2), std::nullopt},
             {"outside both", square(20, 2), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // The answer is an index from 0, the same form in which cut_hole takes its host.
        EXPECT_EQ(doc::hole_host(d, c.shape), c.host);
    }
}

} // namespace
