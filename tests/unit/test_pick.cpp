// The mesh's surfaces and the rays picked against them: what each triangle
// says it belongs to, the surface a ray meets first, and the view that
// frames a selection from inside the map.
#include "map/map.h"
#include "map/mesh.h"
#include "map/pick.h"
#include "world/camera.h"
#include "world/orbit.h"

#include <cstdio>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Two rooms of 4 x 4 side by side, the east one a step of 0.5 up, its
// ceiling 0.5 lower: the west side has a lower and an upper step.
const char* const TWO_ROOMS = R"([SECTOR]
1 0 4 0 3
2 4 4 0.5 2.5
[WALL]
0 0 4 0 0
4 0 4 4 2
4 4 0 4 0
0 4 0 0 0
4 0 8 0 0
8 0 8 4 0
8 4 4 4 0
4 4 4 0 1
)";

void load(const std::string& which, MapState& map) {
    map = MapState{};
    std::string message;
    bool ok = false;
    if (which == "bundled" || which == "full") {
        const std::string path =
            which == "bundled" ? std::string(SECTORWALK_SOURCE_DIR "/map.txt")
                               : std::string(SECTORWALK_SOURCE_DIR "/tests/data/maps/full.txt");
        ok = load_map(map, path.c_str(), message);
    } else {
        ok = load_map_text(map, which, "test.txt", message);
    }
    ASSERT_TRUE(ok) << message;
}

class Surfaces : public testing::TestWithParam<const char*> {};

// Asking for the surfaces leaves the viewer's mesh as it was, byte for byte,
// and every triangle lies where its surface is.
TEST_P(Surfaces, LeaveTheMeshAsItIsAndSayWhereEachTriangleLies) {
    MapState map;
    ASSERT_NO_FATAL_FAILURE(load(GetParam(), map));
    std::vector<MapVertex> plain;
    build_map_mesh(map, plain);
    std::vector<MapVertex> mesh;
    std::vector<MeshSurface> surfaces;
    build_map_mesh(map, mesh, surfaces);
    ASSERT_EQ(mesh.size(), plain.size());
    EXPECT_EQ(std::memcmp(mesh.data(), plain.data(), mesh.size() * sizeof(MapVertex)), 0);
    ASSERT_EQ(surfaces.size() * 3, mesh.size());

    for (std::size_t t = 0; t < surfaces.size(); ++t) {
        const MeshSurface& s = surfaces[t];
        ASSERT_GE(s.sector, 1u);
        ASSERT_LT(s.sector, map.sectors.count);
        const Sector& sector = map.sectors.items[s.sector];
        const Wall& wall = map.walls.items[s.wall];
        const Sector& next = map.sectors.items[wall.portal];
        if (s.kind != SurfaceKind::floor && s.kind != SurfaceKind::ceiling) {
            ASSERT_GE(s.wall, sector.first_wall) << "triangle " << t;
            ASSERT_LT(s.wall, sector.first_wall + sector.wall_count) << "triangle " << t;
            EXPECT_EQ(wall.portal == 0, s.kind == SurfaceKind::wall) << "triangle " << t;
        }
        for (int v = 0; v < 3; ++v) {
            const glm::vec3 p = mesh[3 * t + v].position;
            switch (s.kind) {
            case SurfaceKind::floor:
                EXPECT_EQ(p.y, sector.floor_height) << "triangle " << t;
                break;
            case SurfaceKind::ceiling:
                EXPECT_EQ(p.y, sector.ceiling_height) << "triangle " << t;
                break;
            case SurfaceKind::wall:
                EXPECT_TRUE(p.y == sector.floor_height || p.y == sector.ceiling_height);
                break;
            case SurfaceKind::lower_step:
                EXPECT_TRUE(p.y == sector.floor_height || p.y == next.floor_height);
                break;
            case SurfaceKind::upper_step:
                EXPECT_TRUE(p.y == next.ceiling_height || p.y == sector.ceiling_height);
                break;
            }
            if (s.kind != SurfaceKind::floor && s.kind != SurfaceKind::ceiling) {
                const bool atStart = p.x == wall.start.x && p.z == wall.start.y;
                const bool atEnd = p.x == wall.end.x && p.z == wall.end.y;
                EXPECT_TRUE(atStart || atEnd) << "triangle " << t << " off wall " << s.wall;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, Surfaces, testing::Values("bundled", "full", TWO_ROOMS));

struct RayCase {
    const char* name;
    const char* map; // "bundled" or the map text
    Ray ray;
    bool hits;
    MeshSurface surface; // what it meets first
    float distance;      // along the ray's direction, for a hit
};

class Rays : public testing::TestWithParam<RayCase> {};

TEST_P(Rays, MeetTheSurfaceInFront) {
    const RayCase& c = GetParam();
    MapState map;
    ASSERT_NO_FATAL_FAILURE(load(c.map, map));
    std::vector<MapVertex> mesh;
    std::vector<MeshSurface> surfaces;
    build_map_mesh(map, mesh, surfaces);
    const std::optional<SurfaceHit> hit = pick_surface(mesh, surfaces, c.ray);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!c.hits) {
        return;
    }
    EXPECT_EQ(int(hit->surface.kind), int(c.surface.kind));
    EXPECT_EQ(hit->surface.sector, c.surface.sector);
    if (c.surface.kind != SurfaceKind::floor && c.surface.kind != SurfaceKind::ceiling) {
        EXPECT_EQ(hit->surface.wall, c.surface.wall);
    }
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    const glm::vec3 expected = c.ray.origin + c.ray.direction * c.distance;
    EXPECT_NEAR(glm::distance(hit->point, expected), 0.0f, 1e-4f);
}

using K = SurfaceKind;
const glm::vec3 START_EYE{1.0f, 0.5f, 1.0f}; // the hall's floor is -0.5

INSTANTIATE_TEST_SUITE_P(
    Table, Rays,
    testing::Values(
        RayCase{"HallFloorStraightDown",
                "bundled",
                {START_EYE, {0, -1, 0}},
                true,
                {K::floor, 1, 0},
                1.0f},
        RayCase{"HallCeilingStraightUp",
                "bundled",
                {START_EYE, {0, 1, 0}},
                true,
                {K::ceiling, 1, 0},
                7.0f},
        // Over the first steps' risers to the fourth one's, below the fifth floor.
        RayCase{"LowerPartOfAStep",
                "bundled",
                {START_EYE, {0, 0, -1}},
                true,
                {K::lower_step, 4, 18},
                6.25f},
        // Down through the hall's portal onto the first step's floor.
        RayCase{"FloorSeenThroughAPortal",
                "bundled",
                {START_EYE, {0, -0.7f, -4.4f}},
                true,
                {K::floor, 2, 0},
                1.0f},
        // From the platform up at the shrine's lintel.
        RayCase{"UpperPartOfAPortal",
                "bundled",
                {{1, 2.3f, -8}, {0, 1, -1}},
                true,
                {K::upper_step, 7, 31},
                3.0f},
        // Exactly on the diagonal between the two triangles of a wall.
        RayCase{"DiagonalInsideAWall",
                "bundled",
                {{1, 3.5f, 1}, {0, 0, 1}},
                true,
                {K::wall, 1, 6},
                4.0f},
        // Along the lower edge of the lintel over the low passage.
        RayCase{
            "EdgeOfAStep", "bundled", {{1, 1.8f, 1}, {1, 0, 0}}, true, {K::upper_step, 1, 4}, 4.0f},
        // Just below it, the ray runs on through the passage and across the pit room.
        RayCase{"JustBelowTheEdgeIntoTheNextRooms",
                "bundled",
                {{1, 1.79f, 1}, {1, 0, 0}},
                true,
                {K::wall, 14, 69},
                18.0f},
        RayCase{"OutsideLookingAway", "bundled", {{1, 0.5f, 100}, {0, 0, 1}}, false, {}, 0.0f},
        RayCase{"BehindTheEye", TWO_ROOMS, {{2, 1, 2}, {0, 0, 0}}, false, {}, 0.0f},
        RayCase{"StepUpIntoTheEastRoom",
                TWO_ROOMS,
                {{2, 0.25f, 2}, {1, 0, 0}},
                true,
                {K::lower_step, 1, 1},
                2.0f},
        RayCase{"HeadUnderTheEastCeiling",
                TWO_ROOMS,
                {{2, 2.75f, 2}, {1, 0, 0}},
                true,
                {K::upper_step, 1, 1},
                2.0f},
        RayCase{"ThroughTheOpeningOntoTheFarWall",
                TWO_ROOMS,
                {{2, 1, 2}, {1, 0, 0}},
                true,
                {K::wall, 2, 5},
                6.0f},
        // A wall seen from outside the map is a surface too: either face counts.
        RayCase{"BackOfAWallFromOutside",
                TWO_ROOMS,
                {{2, 1, -5}, {0, 0, 1}},
                true,
                {K::wall, 1, 0},
                5.0f},
        RayCase{"PastTheMapFromOutside", TWO_ROOMS, {{2, 5, -5}, {0, 0, 1}}, false, {}, 0.0f}),
    [](const testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

// The ray through a picture's middle is the camera's front; through its
// corners it spans the field of view.
TEST(PixelRay, FollowsTheProjection) {
    Camera cam;
    cam.position = {2.0f, 1.0f, 3.0f};
    const glm::vec2 size(200.0f, 100.0f);
    const Ray middle = pixelRay(cam, size * 0.5f, size);
    EXPECT_EQ(middle.origin, cam.position);
    EXPECT_NEAR(glm::distance(glm::normalize(middle.direction), cam.front), 0.0f, 1e-6f);
    // 90° vertically: the top edge is 45° up, the right edge twice as far across.
    const Ray corner = pixelRay(cam, {200.0f, 0.0f}, size);
    EXPECT_NEAR(glm::dot(corner.direction, cam.up) / glm::dot(corner.direction, cam.front), 1.0f,
                1e-5f);
    EXPECT_NEAR(glm::dot(corner.direction, cam.right) / glm::dot(corner.direction, cam.front), 2.0f,
                1e-5f);
}

struct FrameCase {
    const char* name;
    glm::vec2 low;
    glm::vec2 high;
    float yaw; // of the view before
};

class Framing : public testing::TestWithParam<FrameCase> {};

// The camera stands in a sector at the eye height over its floor and looks at
// the middle of what is framed, at the floor there.
TEST_P(Framing, StandsInsideTheMapAtEyeHeightLookingAtIt) {
    const FrameCase& c = GetParam();
    MapState map;
    ASSERT_NO_FATAL_FAILURE(load("bundled", map));
    OrbitView before;
    before.yaw = c.yaw;
    const OrbitView view = framedFromInside(map, c.low, c.high, before);
    const Camera cam = orbitCamera(view);
    const int stand = get_sector_at(map, cam.position.x, cam.position.z);
    ASSERT_GE(stand, 1) << "eye at " << cam.position.x << ", " << cam.position.z;
    const Sector& s = map.sectors.items[stand];
    EXPECT_NEAR(cam.position.y, std::min(s.floor_height + EYE_HEIGHT, s.ceiling_height - 0.1f),
                1e-4f);
    const glm::vec2 middle = (c.low + c.high) * 0.5f;
    EXPECT_NEAR(view.target.x, middle.x, 1e-4f);
    EXPECT_NEAR(view.target.z, middle.y, 1e-4f);
    const glm::vec3 to = glm::normalize(view.target - cam.position);
    EXPECT_NEAR(glm::dot(to, cam.front), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    BundledMap, Framing,
    testing::Values(FrameCase{"TheHall", {-3, -3}, {5, 5}, -90.0f},
                    // Corners on the map's edge: once the camera went outside.
                    FrameCase{"ACornerOfTheHall", {5, -3}, {5, -3}, -90.0f},
                    FrameCase{"AnOuterCorner", {19, 5}, {19, 5}, 90.0f},
                    FrameCase{"TheShrineBehindItsSill", {-1, -14}, {3, -11}, -90.0f},
                    FrameCase{"AStepSeenFromBehind", {-1, -4.5f}, {3, -3.75f}, 90.0f},
                    FrameCase{"AWallOfThePit", {13.5f, -0.5f}, {16.5f, -0.5f}, 0.0f}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

} // namespace
