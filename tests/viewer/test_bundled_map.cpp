// Properties of the map that ships with the viewer. Nothing in the loader
// checks them, but the mesh and the lookup rely on them: a sector's corners
// are fanned from its first wall's start (so it must be convex and closed), a
// step at a portal is built once by one side (so each portal needs its twin),
// and the ball bounces on the plane y = -0.5 above the start point.
#include "map/map.h"
#include "viewer/globals.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class BundledMap : public testing::Test {
  protected:
    void SetUp() override {
        std::memset(&state, 0, sizeof state);
        testing::internal::CaptureStdout();
        const bool ok = load_map(SECTORWALK_SOURCE_DIR "/map.txt");
        std::fflush(stdout);
        const std::string output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << output;
        EXPECT_EQ(output, "");
    }

    static std::size_t sector_count() { return state.sectors.count - 1; }
    static const Sector& sector(std::size_t slot) { return state.sectors.items[slot]; }
    static const Wall& wall(const Sector& s, std::size_t i) {
        return state.walls.items[s.first_wall + i];
    }
};

double cross(glm::vec2 a, glm::vec2 b) {
    return static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
}
double dot(glm::vec2 a, glm::vec2 b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
}

std::string point(glm::vec2 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

TEST_F(BundledMap, FitsTheTablesAndListsEveryWallOnce) {
    EXPECT_GE(sector_count(), 8u);
    EXPECT_LE(state.sectors.count, SECTOR_CAPACITY);
    EXPECT_LE(state.walls.count, WALL_CAPACITY);
    // The wall numbers of the sector lines are kept by hand: each sector must
    // start where the previous one ended, and together they take every wall.
    std::size_t next = 0;
    for (std::size_t s = 1; s < state.sectors.count; ++s) {
        EXPECT_EQ(sector(s).first_wall, next) << "sector " << s;
        next = sector(s).first_wall + sector(s).wall_count;
    }
    EXPECT_EQ(next, state.walls.count);
}

TEST_F(BundledMap, EverySectorIsAClosedConvexOutline) {
    for (std::size_t s = 1; s < state.sectors.count; ++s) {
        SCOPED_TRACE("sector " + std::to_string(s));
        const Sector& sec = sector(s);
        ASSERT_GE(sec.wall_count, 3u);
        ASSERT_LE(sec.first_wall + sec.wall_count, state.walls.count);
        int left = 0, right = 0;
        glm::vec2 centre(0.0f);
        for (std::size_t i = 0; i < sec.wall_count; ++i) {
            const Wall& w = wall(sec, i);
            const Wall& next = wall(sec, (i + 1) % sec.wall_count);
            EXPECT_EQ(w.end, next.start)
                << "wall " << sec.first_wall + i << " ends at " << point(w.end)
                << ", the next starts at " << point(next.start);
            const double turn = cross(w.end - w.start, next.end - next.start);
            left += turn > 0;
            right += turn < 0;
            // A straight corner (where a portal splits a side) must go on forward.
            if (turn == 0) {
                EXPECT_GT(dot(w.end - w.start, next.end - next.start), 0)
                    << "wall " << sec.first_wall + i << " doubles back";
            }
            centre += w.start;
        }
        EXPECT_TRUE(left == 0 || right == 0) << left << " left turns, " << right << " right turns";
        EXPECT_GE(left + right, 3);
        // Overlapping sectors would give the lower slot's floor to both.
        centre /= static_cast<float>(sec.wall_count);
        EXPECT_EQ(get_sector_at(centre.x, centre.y), static_cast<int>(s))
            << "at the centre " << point(centre);
    }
}

TEST_F(BundledMap, EveryPortalHasExactlyOneWallBack) {
    for (std::size_t s = 1; s < state.sectors.count; ++s) {
        const Sector& sec = sector(s);
        for (std::size_t i = 0; i < sec.wall_count; ++i) {
            const Wall& w = wall(sec, i);
            if (w.portal == 0) {
                continue;
            }
            SCOPED_TRACE("sector " + std::to_string(s) + ", wall " +
                         std::to_string(sec.first_wall + i) + " to " + std::to_string(w.portal));
            ASSERT_GT(w.portal, 0);
            ASSERT_LT(static_cast<std::size_t>(w.portal), state.sectors.count);
            EXPECT_NE(static_cast<std::size_t>(w.portal), s);
            const Sector& other = sector(static_cast<std::size_t>(w.portal));
            int twins = 0;
            for (std::size_t j = 0; j < other.wall_count; ++j) {
                const Wall& back = wall(other, j);
                twins += back.start == w.end && back.end == w.start &&
                         back.portal == static_cast<int32_t>(s);
            }
            EXPECT_EQ(twins, 1);
        }
    }
}

TEST_F(BundledMap, BallFallsIntoATallRoomWithItsFloorOnTheBouncePlane) {
    const int s = get_sector_at(1.0f, 1.0f);
    ASSERT_NE(s, -1);
    EXPECT_FLOAT_EQ(sector(static_cast<std::size_t>(s)).floor_height, -0.5f);
    EXPECT_GT(sector(static_cast<std::size_t>(s)).ceiling_height, 5.0f);
}

} // namespace
