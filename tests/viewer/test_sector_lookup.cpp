/*
 * Checks that get_sector_at returns the lowest slot whose walls enclose a point, or -1 when there
 * is none. The fixture copies each case's walls and sector ranges into the global state before the
 * test and zeroes it afterwards, and the test then asks for every probe point of the case against
 * those same tables.
 */
#include "map/map.h"
#include "viewer/globals.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A sector as a range of the case's wall list. The lookup cases need no heights, so these stay
// zero.
struct Outline {
    std::size_t first_wall;
    std::size_t wall_count;
};

struct Probe {
    float x;
    float z;
    // The slot expected, counted from 1, or -1 for no sector.
    int sector;
};

struct LookupCase {
    std::string name;
    std::vector<Wall> walls;
    std::vector<Outline> sectors; // slots 1, 2, ...
    std::vector<Probe> probes;
};

const std::vector<Wall> UNIT_SQUARE = {
    {{0, 0}, {1, 0}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 1}, {0, 1}, 0}, {{0, 1}, {0, 0}, 0}};

// Four walls in the same order and direction as UNIT_SQUARE, for x0 < x1 and z0 < z1.
std::vector<Wall> square(float x0, float z0, float x1, float z1) {
    return {{{x0, z0}, {x1, z0}, 0},
            {{x1, z0}, {x1, z1}, 0},
            {{x1, z1}, {x0, z1}, 0},
            {{x0, z1}, {x0, z0}, 0}};
}

// Takes a by value, so the append works on a copy. The walls of b begin at index a.size(): after
// one square that is 4, the first_wall of the second outline.
std::vector<Wall> concat(std::vector<Wall> a, const std::vector<Wall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SectorLookup : public testing::TestWithParam<LookupCase> {
  protected:
    void SetUp() override {
        std::memset(&state, 0, sizeof state);
        const LookupCase& c = GetParam();
        state.sectors.count = 1 + c.sectors.size();
        for (std::size_t i = 0; i < c.sectors.size(); ++i) {
            Sector& s = state.sectors.items[1 + i];
            s.id = static_cast<int32_t>(i + 1);
            s.first_wall = c.sectors[i].first_wall;
            s.wall_count = c.sectors[i].wall_count;
        }
        state.walls.count = c.walls.size();
        for (std::size_t i = 0; i < c.walls.size(); ++i) {
            state.walls.items[i] = c.walls[i];
        }
    }
    void TearDown() override { std::memset(&state, 0, sizeof state); }
};

TEST_P(SectorLookup, FindsTheFirstContainingSlot) {
    // EXPECT lets the loop go on after a miss, so one run reports every wrong point.
    for (const Probe& p : GetParam().probes) {
        EXPECT_EQ(get_sector_at(p.x, p.z), p.sector) << "at (" << p.x << ", " << p.z << ")";
    }
}

// An odd number of walls towards larger x means inside. From {-0.5, 0.5} the unit square shows
// two, so the point is outside; from {0, 0.5} only the wall at x = 1 counts. A wall's lower z end
// counts and its upper one does not, hence the hit at {-1, 0} and the miss at {-1, 10} for
// SingleWall.
INSTANTIATE_TEST_SUITE_P(
    Maps, SectorLookup,
    testing::Values(
        // Half-open: the low edges belong to the square, the high edges do not.
        LookupCase{"UnitSquare",
                   UNIT_SQUARE,
                   {{0, 4}},
                   {{0.5f, 0.5f, 1},
                    {0, 0.5f, 1},
                    {0.5f, 0, 1},
                    {0, 0, 1},
                    {1, 0.5f, -1},
                    {0.5f, 1, -1},
                    {1, 0, -1},
                    {0, 1, -1},
                    {1, 1, -1},
                    {-0.5f, 0.5f, -1},
                    {2, 0.5f, -1}}},
        // One wall alone still counts crossings: everything left of it is inside.
        LookupCase{"SingleWall",
                   {{{0, 0}, {0, 10}, 0}},
                   {{0, 1}},
                   {{-1, 5, 1}, {-1, 0, 1}, {1, 5, -1}, {0, 5, -1}, {-1, 10, -1}}},
        // Slot 2 is read from wall 4 on; in the overlap slot 1 answers.
        LookupCase{"OverlapGoesToTheLowerSlot",
                   concat(square(0, 0, 4, 4), square(2, 2, 6, 6)),
                   {{0, 4}, {4, 4}},
                   {{3, 3, 1}, {1, 1, 1}, {5, 5, 2}, {3, 5, 2}, {7, 7, -1}}},
        LookupCase{"OverlapWithTheSmallerFirst",
                   concat(square(2, 2, 3, 3), square(0, 0, 10, 10)),
                   {{0, 4}, {4, 4}},
                   {{2.5f, 2.5f, 1}, {5, 5, 2}}},
        // An empty sector is passed over, not taken as the end of the search.
        LookupCase{
            "SectorWithoutWalls", UNIT_SQUARE, {{0, 0}, {0, 4}}, {{0.5f, 0.5f, 2}, {3, 3, -1}}},
        LookupCase{"OnlySectorsWithoutWalls", UNIT_SQUARE, {{0, 0}, {2, 0}}, {{0.5f, 0.5f, -1}}},
        LookupCase{"NoSectors", UNIT_SQUARE, {}, {{0.5f, 0.5f, -1}, {0, 0, -1}}}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

// A zero-filled table (count 0, not even the reserved slot) finds nothing either.
TEST(SectorLookupEmptyState, ZeroCountFindsNothing) {
    std::memset(&state, 0, sizeof state);
    EXPECT_EQ(get_sector_at(0, 0), -1);
}

} // namespace
