/*
 * Checks the triangle list held in the global map_mesh, both as push_wall_quad appends to it and
 * as build_map_mesh rebuilds it from the sector and wall tables in the global state. The single
 * quad is compared with literal vertices first. The larger maps then take their expected lists
 * from small helpers that repeat that vertex order. Because both globals outlive a test, the
 * fixtures plant old contents before each case and clear them afterwards. A last test compares the
 * raw bits of one quad instead of allowing a float tolerance.
 */
#include "map/map.h"
#include "map/mesh.h"
#include "viewer/globals.h"

#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Compares by index, so the order of the vertices counts as well as their values. EXPECT_FLOAT_EQ
// accepts a difference of up to 4 ulps, which is why exact bits need a test of their own below.
void expect_vertices(const std::vector<MapVertex>& actual, const std::vector<MapVertex>& expected) {
    // The size check guards the indexing in the loop. ASSERT leaves only this helper: the calling
    // test carries on, already marked as failed.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MapVertex& a = actual[i];
        const MapVertex& e = expected[i];
        EXPECT_FLOAT_EQ(a.position.x, e.position.x) << "vertex " << i;
        EXPECT_FLOAT_EQ(a.position.y, e.position.y) << "vertex " << i;
        EXPECT_FLOAT_EQ(a.position.z, e.position.z) << "vertex " << i;
        EXPECT_FLOAT_EQ(a.uv.x, e.uv.x) << "vertex " << i;
        EXPECT_FLOAT_EQ(a.uv.y, e.uv.y) << "vertex " << i;
    }
}

// No expected vertex in these tables has a coordinate of -7, so an old vertex left behind, or one
// overwritten by mistake, cannot pass for a built one.
const MapVertex SENTINEL{{-7, -7, -7}, {-7, -7}};

// ---- push_wall_quad ----

struct QuadCase {
    std::string name;
    // Map points are 2D: their y becomes the z of the vertex, and the height goes into the
    // vertex's y. The end {3, 4} at height 2 is therefore expected at {3, 2, 4}.
    glm::vec2 start;
    glm::vec2 end;
    float bottom;
    float top;
    // Two triangles that share the diagonal from start-bottom to end-top: start-bottom,
    // end-bottom, end-top, then start-bottom, end-top, start-top.
    std::vector<MapVertex> expected;
};

class WallQuad : public testing::TestWithParam<QuadCase> {
  protected:
    // Something is already in the list: the quad goes after it.
    void SetUp() override { map_mesh.assign(30, SENTINEL); }
    // map_mesh is global, so without this the vertices would still be there for the next test.
    void TearDown() override { map_mesh.clear(); }
};

TEST_P(WallQuad, AppendsSixVerticesAfterWhatIsThere) {
    const QuadCase& c = GetParam();
    push_wall_quad(c.start, c.end, c.bottom, c.top);
    // 30 old vertices plus 6 new ones. This has to hold before the ranges below are cut at begin()
    // + 30, which would lie outside a shorter vector.
    ASSERT_EQ(map_mesh.size(), 36u);
    // Appending may move the vector's storage, but the earlier vertices must keep their values and
    // places.
    expect_vertices(std::vector<MapVertex>(map_mesh.begin(), map_mesh.begin() + 30),
                    std::vector<MapVertex>(30, SENTINEL));
    expect_vertices(std::vector<MapVertex>(map_mesh.begin() + 30, map_mesh.end()), c.expected);
}

// The u coordinate runs along the wall and v up it, both in map units: from {0, 0} to {3, 4} u
// ends at sqrt(9 + 16) = 5, and heights 0 to 2 give v = 2. A quad without length or height is not
// dropped; it still yields six vertices, some of them equal.
INSTANTIATE_TEST_SUITE_P(Quads, WallQuad,
                         testing::Values(QuadCase{"ThreeFourFive",
                                                  {0, 0},
                                                  {3, 4},
                                                  0,
                                                  2,
                                                  {{{0, 0, 0}, {0, 0}},
                                                   {{3, 0, 4}, {5, 0}},
                                                   {{3, 2, 4}, {5, 2}},
                                                   {{0, 0, 0}, {0, 0}},
                                                   {{3, 2, 4}, {5, 2}},
                                                   {{0, 2, 0}, {0, 2}}}},
                                         QuadCase{"ZeroLength",
                                                  {1, 2},
                                                  {1, 2},
                                                  0.5f,
                                                  1.5f,
                                                  {{{1, 0.5f, 2}, {0, 0}},
                                                   {{1, 0.5f, 2}, {0, 0}},
                                                   {{1, 1.5f, 2}, {0, 1}},
                                                   {{1, 0.5f, 2}, {0, 0}},
                                                   {{1, 1.5f, 2}, {0, 1}},
                                                   {{1, 1.5f, 2}, {0, 1}}}},
                                         QuadCase{"ZeroHeight",
                                                  {0, 0},
                                                  {-3, -4},
                                                  2,
                                                  2,
                                                  {{{0, 2, 0}, {0, 0}},
                                                   {{-3, 2, -4}, {5, 0}},
                                                   {{-3, 2, -4}, {5, 0}},
                                                   {{0, 2, 0}, {0, 0}},
                                                   {{-3, 2, -4}, {5, 0}},
                                                   {{0, 2, 0}, {0, 0}}}},
                                         // Nothing is swapped: v runs down to the negative height.
                                         QuadCase{"BottomAboveTop",
                                                  {0, 0},
                                                  {3, 4},
                                                  2,
                                                  0,
                                                  {{{0, 2, 0}, {0, 0}},
                                                   {{3, 2, 4}, {5, 0}},
                                                   {{3, 0, 4}, {5, -2}},
                                                   {{0, 2, 0}, {0, 0}},
                                                   {{3, 0, 4}, {5, -2}},
                                                   {{0, 0, 0}, {0, -2}}}}),
                         [](const testing::TestParamInfo<QuadCase>& info) {
                             // googletest makes this part of the test's name, so each name must be
                             // unique within its suite and consist of letters and digits, without
                             // spaces.
                             return info.param.name;
                         });

// ---- build_map_mesh ----

// A wall quad as the table of push_wall_quad has it (checked literally above).
std::vector<MapVertex> quad(const Wall& w, float bottom, float top) {
    const float len = glm::length(w.end - w.start);
    // Negative when bottom lies above top, in line with the BottomAboveTop case.
    const float h = top - bottom;
    return {{{w.start.x, bottom, w.start.y}, {0, 0}}, {{w.end.x, bottom, w.end.y}, {len, 0}},
            {{w.end.x, top, w.end.y}, {len, h}},      {{w.start.x, bottom, w.start.y}, {0, 0}},
            {{w.end.x, top, w.end.y}, {len, h}},      {{w.start.x, top, w.start.y}, {0, h}}};
}

// Keeps the parts in the order given. That order is part of the expectation, since the comparison
// goes index by index.
std::vector<MapVertex> join(std::initializer_list<std::vector<MapVertex>> parts) {
    std::vector<MapVertex> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

struct SectorRow {
    float floor;
    float ceiling;
    // Index into the case's walls, counted from 0. Ranges of different sectors may overlap, and a
    // wall may lie in no range at all.
    std::size_t first_wall;
    std::size_t wall_count;
};

struct MeshCase {
    std::string name;
    std::vector<SectorRow> sectors; // slots 1, 2, ...
    std::vector<Wall> walls;
    std::vector<MapVertex> expected;
};

// Writes a case into the global state that build_map_mesh reads. Sectors go in from slot 1 and
// walls from index 0, so a portal number of 2 means the second row of the case.
void load_tables(const std::vector<SectorRow>& sectors, const std::vector<Wall>& walls) {
    // Clears every slot, not just those about to be filled. PortalToAnUnfilledSlot depends on it:
    // slot 5 must read as zero heights whatever ran before.
    std::memset(&state, 0, sizeof state);
    // The count includes slot 0, which stays zeroed: two rows give a count of 3, with slots 1 and
    // 2 in use.
    state.sectors.count = 1 + sectors.size();
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        Sector& s = state.sectors.items[1 + i];
        // Ids start at 100 so that they differ from the slots. Slot 2 has id 101, and a portal
        // resolved by id instead of by slot would miss its neighbour.
        s.id = static_cast<int32_t>(100 + i);
        s.floor_height = sectors[i].floor;
        s.ceiling_height = sectors[i].ceiling;
        s.first_wall = sectors[i].first_wall;
        s.wall_count = sectors[i].wall_count;
    }
    state.walls.count = walls.size();
    for (std::size_t i = 0; i < walls.size(); ++i) {
        state.walls.items[i] = walls[i];
    }
}

// Not derived from a googletest class, so a parameterised fixture can inherit it beside
// TestWithParam without getting two testing::Test bases.
class MeshFixture {
  protected:
    // A stale mesh from before: building must replace it.
    void fill_stale() { map_mesh.assign(12, SENTINEL); }
    void reset() {
        std::memset(&state, 0, sizeof state);
        map_mesh.clear();
    }
};

class MapMesh : public testing::TestWithParam<MeshCase>, protected MeshFixture {
  protected:
    void SetUp() override { fill_stale(); }
    void TearDown() override { reset(); }
};

TEST_P(MapMesh, BuildsThisTriangleList) {
    const MeshCase& c = GetParam();
    // The tables must be in place before the build, which takes its whole input from the global
    // state.
    load_tables(c.sectors, c.walls);
    build_map_mesh();
    expect_vertices(map_mesh, c.expected);
}

// Each wall starts where the one before it ends, and the last closes the loop, so the wall starts
// give the corners for the floor and ceiling. The trailing 0 marks a wall with no portal, which is
// drawn over the sector's full height.
const std::vector<Wall> BOX = {
    {{0, 0}, {4, 0}, 0}, {{4, 0}, {4, 4}, 0}, {{4, 4}, {0, 4}, 0}, {{0, 4}, {0, 0}, 0}};

// The smallest outline that gets flats: n corners fan into n - 2 triangles, so one each for floor
// and ceiling here and two each for BOX.
const std::vector<Wall> TRIANGLE = {{{0, 0}, {2, 0}, 0}, {{2, 0}, {0, 2}, 0}, {{0, 2}, {0, 0}, 0}};

// Two one-wall sectors facing each other across x = 1 (no flats, so only the
// portal's steps show).
const Wall FROM_1_TO_2{{1, 0}, {1, 2}, 2};
// The same edge walked backwards. A step drawn from sector 2 thus starts at z = 2 rather than z =
// 0, which shows in the vertices which side drew it.
const Wall FROM_2_TO_1{{1, 2}, {1, 0}, 1};

// A portal wall gets a lower quad from its own floor up to a higher neighbouring floor, and an
// upper one from a lower neighbouring ceiling up to its own. With 0 to 3 facing 0.5 to 2.5, the
// first side draws 0 to 0.5 and 2.5 to 3, and the second draws nothing. Equal heights draw nothing
// either. Box adds up to 4 walls of 6 vertices plus 4 flat triangles of 3, 36 in all.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapMesh,
    testing::Values(MeshCase{"NoSectors", {}, {}, {}},
                    // Walls first in wall order, then floor and ceiling fanned from the
                    // first corner, the ceiling wound the other way.
                    MeshCase{"Box",
                             {{0, 3, 0, 4}},
                             BOX,
                             join({quad(BOX[0], 0, 3),
                                   quad(BOX[1], 0, 3),
                                   quad(BOX[2], 0, 3),
                                   quad(BOX[3], 0, 3),
                                   {{{0, 0, 0}, {0, 0}},
                                    {{4, 0, 0}, {4, 0}},
                                    {{4, 0, 4}, {4, 4}},
                                    {{0, 3, 0}, {0, 0}},
                                    {{4, 3, 4}, {4, 4}},
                                    {{4, 3, 0}, {4, 0}},
                                    {{0, 0, 0}, {0, 0}},
                                    {{4, 0, 4}, {4, 4}},
                                    {{0, 0, 4}, {0, 4}},
                                    {{0, 3, 0}, {0, 0}},
                                    {{0, 3, 4}, {0, 4}},
                                    {{4, 3, 4}, {4, 4}}}})},
                    MeshCase{"TooFewWallsForFlats",
                             {{0, 1, 0, 1}, {0, 2, 0, 2}},
                             BOX,
                             join({quad(BOX[0], 0, 1), quad(BOX[0], 0, 2), quad(BOX[1], 0, 2)})},
                    MeshCase{"ThreeWallsOneFlatEach",
                             {{1, 2, 0, 3}},
                             TRIANGLE,
                             join({quad(TRIANGLE[0], 1, 2),
                                   quad(TRIANGLE[1], 1, 2),
                                   quad(TRIANGLE[2], 1, 2),
                                   {{{0, 1, 0}, {0, 0}},
                                    {{2, 1, 0}, {2, 0}},
                                    {{0, 1, 2}, {0, 2}},
                                    {{0, 2, 0}, {0, 0}},
                                    {{0, 2, 2}, {0, 2}},
                                    {{2, 2, 0}, {2, 0}}}})},
                    MeshCase{"PortalWithEqualHeights",
                             {{0, 3, 0, 1}, {0, 3, 1, 1}},
                             {FROM_1_TO_2, FROM_2_TO_1},
                             {}},
                    // The taller, lower-floored side owns both steps.
                    MeshCase{"BothStepsFromOneSide",
                             {{0, 3, 0, 1}, {0.5f, 2.5f, 1, 1}},
                             {FROM_1_TO_2, FROM_2_TO_1},
                             join({quad(FROM_1_TO_2, 0, 0.5f), quad(FROM_1_TO_2, 2.5f, 3)})},
                    // Each side owns one step, drawn along its own wall.
                    MeshCase{"OneStepFromEachSide",
                             {{0, 3, 0, 1}, {1, 4, 1, 1}},
                             {FROM_1_TO_2, FROM_2_TO_1},
                             join({quad(FROM_1_TO_2, 0, 1), quad(FROM_2_TO_1, 3, 4)})},
                    // Slot 5 was never loaded and reads as floor 0, ceiling 0.
                    MeshCase{
                        "PortalToAnUnfilledSlot",
                        {{-1, 2, 0, 1}, {0.5f, -0.5f, 1, 1}},
                        {{{0, 0}, {1, 0}, 5}, {{2, 0}, {3, 0}, 5}},
                        join({quad({{0, 0}, {1, 0}, 5}, -1, 0), quad({{0, 0}, {1, 0}, 5}, 0, 2)})},
                    MeshCase{"PortalToItself", {{0, 3, 0, 1}}, {{{0, 0}, {1, 0}, 1}}, {}},
                    // Both sectors use walls 0 and 1; wall 2 belongs to none.
                    MeshCase{"SharedRangeAndAStrayWall",
                             {{0, 1, 0, 2}, {2, 3, 0, 2}},
                             {BOX[0], BOX[1], BOX[2]},
                             join({quad(BOX[0], 0, 1), quad(BOX[1], 0, 1), quad(BOX[0], 2, 3),
                                   quad(BOX[1], 2, 3)})}),
    [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

// Every float of the mesh, bit for bit, for a wall of irrational length. The
// length is the sum of two rounded squares; a fused multiply-add rounds once
// less and gives 0x1.43d138p-2, one ulp more, so this fails in a build that
// lets the compiler contract.
TEST(MeshBits, WallOfIrrationalLengthIsTheSameOnEveryMachine) {
    // This test has no fixture, so it empties the mesh itself; the quad must start at index 0 for
    // the comparison below.
    map_mesh.clear();
    push_wall_quad({0.0f, 0.0f}, {0.1f, 0.3f}, 0.0f, 0.7f);
    // A hexadecimal literal names the float exactly, with no decimal rounding in between.
    const float len = 0x1.43d136p-2f;
    const std::vector<MapVertex> expected = {
        {{0, 0, 0}, {0, 0}}, {{0.1f, 0, 0.3f}, {len, 0}},       {{0.1f, 0.7f, 0.3f}, {len, 0.7f}},
        {{0, 0, 0}, {0, 0}}, {{0.1f, 0.7f, 0.3f}, {len, 0.7f}}, {{0, 0.7f, 0}, {0, 0.7f}}};
    // Must come before memcmp, which reads this many vertices from map_mesh, and before the
    // message, which reads vertex 1.
    ASSERT_EQ(map_mesh.size(), expected.size());
    // Comparing bytes leaves no tolerance: a difference of one ulp fails, and so does -0 in place
    // of 0. The length is printed as hexfloat because so small a difference could vanish in the
    // default decimal output.
    EXPECT_EQ(std::memcmp(map_mesh.data(), expected.data(), sizeof(MapVertex) * expected.size()), 0)
        << "the length came out as " << std::hexfloat << map_mesh[1].uv.x;
    map_mesh.clear();
}

} // namespace
