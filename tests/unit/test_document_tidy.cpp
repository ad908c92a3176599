// Tidying walls (tables: see operation_table.h).
#include "operation_table.h"

#include "document/tidy.h"

#include <gtest/gtest.h>

namespace {

using namespace operation_table;

const std::vector<glm::vec2> ROOM = square(0, 0);     // over the start point (1, 1)
const std::vector<glm::vec2> EAST = square(2, 0);     // shares ROOM's east wall
// With ROOM and EAST on the map, the long wall has a corner at (2, 2), where its portal changes
// from one to the other.
const std::vector<glm::vec2> NORTH = square(0, 2, 4); // a long wall along ROOM and EAST
const char* const PAIR = "1: 0,0 2,0 2,2 0,2 | 0 2 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 1\n";

// An empty list means the whole map, as the two wordings of the refusal show.
auto tidy(std::vector<std::size_t> sectors = {}) {
    return [=](Document& d) { return doc::tidy_walls(d, sectors); };
}

TEST(DocumentTidy, MergesWallsThatRunStraightOn) {
    // Splits run in order, and each reference counts walls as the earlier splits left them: after
    // the split at (1, 0), wall 0 ends there, so the next one at (0.5, 0) cuts its first half. A
    // refused split is returned at once, so it shows up with its own reason and not as a tidy
    // result.
    auto split_then_tidy = [](std::vector<std::pair<doc::WallRef, glm::vec2>> splits,
                              std::vector<std::size_t> sectors = {}) {
        return [=](Document& d) {
            for (const auto& [wall, at] : splits) {
                const Result r = doc::split_wall(d, wall, at);
                if (!r) {
                    return r;
                }
            }
            return doc::tidy_walls(d, sectors);
        };
    };
    // A corner goes only if its two walls are in line with the same portal and no other sector's
    // corner rests there. One side of a portal cannot merge alone, or the pair would no longer
    // match, so selecting just sector 1 still removes a wall on each side, 2 in all.
    run({
        {"a solid wall in two pieces",
         {ROOM},
         split_then_tidy({{{0, 0}, {1, 0}}}),
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr,
         "tidy walls: 1 fewer"},
        {"in three pieces",
         {ROOM},
         split_then_tidy({{{0, 0}, {1, 0}}, {{0, 0}, {0.5f, 0}}}),
         "1: 0,0 2,0 2,2 0,2 | 0 0 0 0\n",
         nullptr,
         "tidy walls: 2 fewer"},
        {"a portal in two pieces: both sides merge, the other one unselected",
         {ROOM, EAST},
         split_then_tidy({{{0, 1}, {2, 1}}}, {0}),
         PAIR,
         nullptr,
         "tidy walls: 2 fewer"},
        {"a sealed pair stays sealed",
         {ROOM, EAST},
         [&](Document& d) {
             return then(doc::set_sealed(d, {0, 1}, true), [&] {
                 return split_then_tidy({{{0, 1}, {2, 1}}})(d);
             });
         },
         "1: 0,0 2,0 2,2 0,2 | 0 s 0 0\n2: 2,0 4,0 4,2 2,2 | 0 0 0 s\n",
         nullptr},
        {"only the selected sectors",
         {ROOM, square(4, 0)},
         split_then_tidy({{{0, 0}, {1, 0}}, {{1, 0}, {5, 0}}}, {1}),
         "1: 0,0 1,0 2,0 2,2 0,2 | 0 0 0 0 0\n2: 4,0 6,0 6,2 4,2 | 0 0 0 0\n",
         nullptr,
         "tidy walls: 1 fewer"},
        {"a corner where the portal changes stays",
         {ROOM, EAST, NORTH},
         tidy(),
         nullptr,
         "nothing to tidy: no two walls in the map run straight on with the same portal"},
        {"a corner between a portal and a solid wall stays",
         {ROOM, NORTH},
         tidy({1}),
         nullptr,
         "nothing to tidy: no two walls of the selected sectors run straight on"},
        {"a corner another sector touches stays",
         {ROOM, {{0, -2}, {2, -2}, {1, 0}}},
         tidy(),
         nullptr,
         "nothing to tidy"},
        {"no such sector", {ROOM}, tidy({2}), nullptr, "sector 3 does not exist"},
    });
}

TEST(DocumentTidy, LeavesAFilesUnpairedPortalsAlone) {
    // Sector 1's wall 0 is split at (1, 0) and claims a portal to sector 2,
    // which has no wall back.
    Document d = open_text("[SECTOR]\n1 0 5 0 4\n2 5 4 0 4\n[WALL]\n0 0 1 0 0\n1 0 2 0 0\n"
                           "2 0 2 2 0\n2 2 0 2 0\n0 2 0 0 2\n5 0 7 0 0\n7 0 7 2 0\n7 2 5 2 0\n"
                           "5 2 5 0 0\n");
    // Walls 0 and 1 are both solid and in line, but wall 4, from (0, 2) to (0, 0), names sector 2
    // without a match. That is enough to leave the whole sector alone.
    const Document before = d;
    EXPECT_EQ(doc::tidy_walls(d, {0}).reason,
              "nothing to tidy: no two walls of the selected sectors run straight on with the "
              "same portal");
    EXPECT_TRUE(d == before);
}

} // namespace
