// The viewer's globals and its functions over them give, bit for bit, what
// the libraries' functions give on a map, a mesh and a walk of the caller's:
// the viewer draws and walks exactly as the other programs show it.
#include "scratch_file.h"
#include "viewer/globals.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

template <typename T> bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Field by field: the camera's padding after its last one is anything.
bool sameCamera(const Camera& a, const Camera& b) {
    return sameBits(a.position, b.position) && sameBits(a.front, b.front) && sameBits(a.up, b.up) &&
           sameBits(a.right, b.right) && sameBits(a.worldUp, b.worldUp) && sameBits(a.yaw, b.yaw) &&
           sameBits(a.pitch, b.pitch) && sameBits(a.moveSpeed, b.moveSpeed) &&
           sameBits(a.mouseSensitivity, b.mouseSensitivity) && sameBits(a.zoom, b.zoom) &&
           sameBits(a.verticalVelocity, b.verticalVelocity) && sameBits(a.gravity, b.gravity) &&
           sameBits(a.jumpVelocity, b.jumpVelocity) && a.onGround == b.onGround;
}

struct MapCase {
    std::string name;
    std::string file; // a map of the repository, or empty for `text`
    std::string text;
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class SameAsTheLibraries : public ScratchFile, public testing::WithParamInterface<MapCase> {
  protected:
    void SetUp() override {
        ScratchFile::SetUp();
        const MapCase& c = GetParam();
        if (c.file.empty()) {
            write(c.text);
        }
        const std::string mapPath = c.file.empty() ? path : c.file;
        std::memset(&state, 0, sizeof state);
        testing::internal::CaptureStdout();
        const bool viewerLoaded = load_map(mapPath.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        std::string message;
        const bool loaded = load_map(map, mapPath.c_str(), message);
        ASSERT_TRUE(viewerLoaded && loaded) << printed << message;
        ASSERT_TRUE(same_tables(state, map));
    }
    void TearDown() override {
        std::memset(&state, 0, sizeof state);
        map_mesh.clear();
        camera = Camera();
        firstMouse = true;
        ScratchFile::TearDown();
    }

    // Points over the map's extent, a little beyond it, and on its corners.
    std::vector<glm::vec2> probes() const {
        glm::vec2 low(0.0f);
        glm::vec2 high(0.0f);
        std::vector<glm::vec2> points;
        for (std::size_t i = 0; i < map.walls.count; ++i) {
            const Wall& w = map.walls.items[i];
            low = glm::min(low, glm::min(w.start, w.end));
            high = glm::max(high, glm::max(w.start, w.end));
            points.push_back(w.start);
        }
        for (int i = -2; i <= 42; ++i) {
            for (int j = -2; j <= 42; ++j) {
                points.push_back(low + (high - low) * glm::vec2(float(i), float(j)) / 40.0f);
            }
        }
        return points;
    }

    MapState map{};
};

TEST_P(SameAsTheLibraries, MeshLookupAndEyeHeight) {
    build_map_mesh();
    std::vector<MapVertex> mesh;
    build_map_mesh(map, mesh);
    ASSERT_EQ(map_mesh.size(), mesh.size());
    EXPECT_TRUE(mesh.empty() ||
                std::memcmp(map_mesh.data(), mesh.data(), mesh.size() * sizeof(MapVertex)) == 0);

    for (const glm::vec2 p : probes()) {
        EXPECT_EQ(get_sector_at(p.x, p.y), get_sector_at(map, p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_TRUE(sameBits(settledEyeHeight(p.x, p.y), settledEyeHeight(map, p.x, p.y)))
            << p.x << ", " << p.y;
    }
}

// The viewer's frames (its clock, its walking frame, then its cursor and
// wheel) against a walk of one's own, from starts all over the map.
TEST_P(SameAsTheLibraries, Walking) {
    struct Frame {
        double now;
        glm::dvec2 cursor;
        double wheel;
        KeyStates keys;
    };
    KeyStates forwardRight;
    forwardRight.forward = forwardRight.right = true;
    KeyStates jumpBack;
    jumpBack.jump = jumpBack.back = true;
    KeyStates left;
    left.left = true;
    const std::vector<Frame> frames = {
        {0.7, {400.0, 300.0}, 0.0, {}},        {0.716, {433.5, 291.25}, 1.0, forwardRight},
        {0.75, {390.0, 260.0}, 0.0, jumpBack}, {0.9, {-1200.0, 5000.0}, -3.0, jumpBack},
        {1.0, {-1100.0, 4000.0}, 0.5, left},   {1.3, {-1100.0, 4000.0}, 0.0, forwardRight},
    };
    for (const glm::vec2 at : probes()) {
        lastFrame = 0.25f;
        Ball ball = startWalking(at, 30.0f);
        WalkState walk;
        walk.clock.last = 0.25f;
        startWalking(map, walk, at, 30.0f);
        for (const Frame& f : frames) {
            advanceClock(f.now);
            stepWalking(f.keys, deltaTime, ball);
            cursorMoved(f.cursor.x, f.cursor.y);
            wheelScrolled(f.wheel);

            advanceClock(walk.clock, f.now);
            stepWalking(map, walk, f.keys);
            cursorMoved(walk.camera, walk.look, f.cursor.x, f.cursor.y);
            wheelScrolled(walk.camera, f.wheel);
        }
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        EXPECT_TRUE(sameCamera(camera, walk.camera));
        EXPECT_TRUE(sameBits(ball.position, walk.ball.position));
        EXPECT_TRUE(sameBits(ball.velocity, walk.ball.velocity));
        EXPECT_TRUE(sameBits(deltaTime, walk.clock.delta));
        EXPECT_TRUE(sameBits(lastFrame, walk.clock.last));
        EXPECT_EQ(firstMouse, walk.look.first);
        EXPECT_TRUE(sameBits(lastX, walk.look.last.x));
        EXPECT_TRUE(sameBits(lastY, walk.look.last.y));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, SameAsTheLibraries,
    testing::Values(MapCase{"Bundled", SECTORWALK_SOURCE_DIR "/map.txt", ""},
                    MapCase{"Full", SECTORWALK_SOURCE_DIR "/tests/data/maps/full.txt", ""},
                    // Steps on both sides of a portal, numbers that need every digit, a
                    // sector without walls.
                    MapCase{
                        "PortalsWithSteps", "",
                        "[SECTOR]\n1 0 4 0.1 3.3333333\n2 4 4 0.6 2.5\n3 0 0 0 1\n[WALL]\n"
                        "0 0 4.1 0 0\n4.1 0 4.1 4 0\n4.1 4 1e-7 4 2\n1e-7 4 0 0 0\n"
                        "1e-7 4 4.1 4 1\n4.1 4 4.1 6.123457 0\n4.1 6.123457 -1234.5678 6.123457 0\n"
                        "-1234.5678 6.123457 1e-7 4 0\n"},
                    // Fanned from a corner that does not see the whole outline, overlapping
                    // a second sector, with its walls shared and one wall of no sector.
                    MapCase{"ConcaveOverlappingAndShared", "",
                            "[SECTOR]\n1 0 6 -1 2\n2 0 3 0.5 1.5\n[WALL]\n"
                            "0 0 4 0 0\n4 0 4 1 0\n4 1 1 1 0\n1 1 1 4 0\n1 4 0 4 0\n0 4 0 0 0\n"
                            "9 9 8 8 0\n"},
                    MapCase{"NoSectors", "", "[SECTOR]\n[WALL]\n0 0 1 0 0\n"}),
    [](const testing::TestParamInfo<MapCase>& info) { return info.param.name; });

} // namespace
