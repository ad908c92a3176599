#include "map/map.h"
#include "viewer/globals.h"
#include "world/camera.h"
#include "world/player.h"

#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// One square sector over 0..10 x 0..10 with the given floor; the player
// stands at its middle unless a case moves them.
class PlayerTest : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        std::memset(&state, 0, sizeof state);
    }
    static void reset() {
        camera = Camera();
        firstMouse = true;
    }
    static void load_floor(float floor) {
        std::memset(&state, 0, sizeof state);
        state.sectors.count = 2;
        state.sectors.items[1] = {1, floor, floor + 3, 0, 4};
        state.walls.count = 4;
        state.walls.items[0] = {{0, 0}, {10, 0}, 0};
        state.walls.items[1] = {{10, 0}, {10, 10}, 0};
        state.walls.items[2] = {{10, 10}, {0, 10}, 0};
        state.walls.items[3] = {{0, 10}, {0, 0}, 0};
    }
    // One frame in the loop's order; returns whether Space took off.
    static bool frame(float dt, bool space) {
        const float ground = followFloor(dt);
        updatePhysics(dt, ground);
        KeyStates keys;
        keys.jump = space;
        const bool wasOnGround = camera.onGround;
        applyKeys(keys, dt);
        return wasOnGround && !camera.onGround;
    }
};

// ---- floor follow and physics, one frame each ----

struct FrameCase {
    std::string name;
    float floor;
    bool insideSector;
    float y;
    bool onGround;
    float velocity;
    float dt;
    float ground;      // what followFloor reports
    float yAfterPull;  // after followFloor
    float yAfterFrame; // after updatePhysics
    bool landed;       // onGround afterwards
    float velocityAfter;
};

class OneFrame : public PlayerTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(OneFrame, FollowThenPhysics) {
    const FrameCase& c = GetParam();
    load_floor(c.floor);
    camera.position = {c.insideSector ? 5.0f : 20.0f, c.y, 5.0f};
    camera.onGround = c.onGround;
    camera.verticalVelocity = c.velocity;

    const float ground = followFloor(c.dt);
    EXPECT_FLOAT_EQ(ground, c.ground);
    EXPECT_FLOAT_EQ(camera.position.y, c.yAfterPull);
    updatePhysics(c.dt, ground);
    EXPECT_FLOAT_EQ(camera.position.y, c.yAfterFrame);
    EXPECT_EQ(camera.onGround, c.landed);
    EXPECT_FLOAT_EQ(camera.verticalVelocity, c.velocityAfter);
    EXPECT_EQ(camera.position.x, c.insideSector ? 5.0f : 20.0f);
    EXPECT_EQ(camera.position.z, 5.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OneFrame,
    testing::Values(
        FrameCase{"StandingOnFloorZero", 0, true, 1, true, 0, 0.016f, 1, 1, 1, true, 0},
        // Stepping up: the pull gets part way, the landing the rest.
        FrameCase{"StepUp", 0.5f, true, 1, true, 0, 0.016f, 1.5f, 1.08f, 1.5f, true, 0},
        // Stepping down glides: no gravity, still on the ground.
        FrameCase{"StepDown", 0, true, 2, true, 0, 0.016f, 1, 1.84f, 1.84f, true, 0},
        FrameCase{"TenthOfASecondArrives", 0.5f, true, 1, true, 0, 0.1f, 1.5f, 1.5f, 1.5f, true, 0},
        // t = 1.5 overshoots by half the rise and is left there.
        FrameCase{"LongFrameOvershoots", 1, true, 1, true, 0, 0.15f, 2, 2.5f, 2.5f, true, 0},
        // In the air nothing pulls: v = 9 - 20 * 0.5, y = 1.5 - 0.5 hits 1 exactly.
        FrameCase{"LandsOnEquality", 0, true, 1.5f, false, 9, 0.5f, 1, 1.5f, 1, true, 0},
        FrameCase{"StillInTheAir", 0, true, 1.5f, false, 9.5f, 0.5f, 1, 1.5f, 1.25f, false, -0.5f},
        FrameCase{"FallsOntoAHigherFloor", 2, true, 4, false, -1, 0.5f, 3, 4, 3, true, 0},
        // Outside every sector the ground is 1 and the eye is never pulled.
        FrameCase{"OutsideStandingHigh", 2, false, 3, true, 0, 0.016f, 1, 3, 3, true, 0},
        FrameCase{"OutsideStandingLow", 2, false, 0.5f, true, 0, 0.016f, 1, 0.5f, 1, true, 0},
        FrameCase{"OutsideFalling", 2, false, 3, false, 0, 0.5f, 1, 3, 1, true, 0}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// ---- jumping over many frames ----

TEST_F(PlayerTest, SpaceJumpsOnlyFromTheGround) {
    load_floor(0);
    KeyStates space;
    space.jump = true;
    camera.onGround = false;
    camera.verticalVelocity = 3;
    applyKeys(space, 0.016f);
    EXPECT_EQ(camera.verticalVelocity, 3.0f);
    EXPECT_FALSE(camera.onGround);

    camera.onGround = true;
    camera.verticalVelocity = 0;
    applyKeys(space, 0.016f);
    EXPECT_EQ(camera.verticalVelocity, 8.0f);
    EXPECT_FALSE(camera.onGround);
    EXPECT_EQ(camera.position.y, 1.0f); // the rise starts next frame
}

TEST_F(PlayerTest, JumpApexAndDurationAtSixtyFps) {
    load_floor(0);
    const float dt = 1.0f / 60.0f;
    ASSERT_TRUE(frame(dt, true));
    float apex = camera.position.y;
    int airFrames = 0;
    while (!camera.onGround && airFrames < 600) {
        frame(dt, false);
        apex = std::max(apex, camera.position.y);
        ++airFrames;
    }
    ASSERT_TRUE(camera.onGround);
    EXPECT_NEAR(apex - 1.0f, 1.53f, 0.01f);
    EXPECT_NEAR(airFrames * dt, 0.8f, 0.03f);
    EXPECT_EQ(camera.position.y, 1.0f);
}

TEST_F(PlayerTest, JumpApexInTheLimitOfShortFrames) {
    load_floor(0);
    const float dt = 1e-4f;
    ASSERT_TRUE(frame(dt, true));
    float apex = camera.position.y;
    for (int i = 0; i < 20000 && !camera.onGround; ++i) {
        frame(dt, false);
        apex = std::max(apex, camera.position.y);
    }
    ASSERT_TRUE(camera.onGround);
    EXPECT_NEAR(apex - 1.0f, 1.6f, 0.005f);
}

// Landing (physics) and take-off (keys) share a frame, so the player never
// ends a frame standing while Space is held.
TEST_F(PlayerTest, HoldingSpaceKeepsJumping) {
    load_floor(0);
    const float dt = 1.0f / 60.0f;
    int takeOffs = 0;
    for (int i = 0; i < 180; ++i) {
        if (frame(dt, true)) {
            ++takeOffs;
            EXPECT_EQ(camera.position.y, 1.0f) << "frame " << i;
        }
        EXPECT_FALSE(camera.onGround) << "frame " << i;
    }
    EXPECT_EQ(takeOffs, 4); // frames 0, 47, 94 and 141
}

// ---- keys ----

struct MoveCase {
    std::string name;
    float yaw;
    float pitch;
    KeyStates keys;
    glm::vec3 direction; // unit horizontal direction of the net motion, or 0
    float steps;         // length of the motion in steps of moveSpeed * dt
};

KeyStates keys(bool w, bool s, bool a, bool d) {
    KeyStates k;
    k.forward = w;
    k.back = s;
    k.left = a;
    k.right = d;
    return k;
}

class Walking : public PlayerTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(Walking, MovesHorizontallyByWholeSteps) {
    const MoveCase& c = GetParam();
    camera.yaw = c.yaw;
    camera.pitch = c.pitch;
    camera.updateCameraVectors();
    const glm::vec3 before = camera.position;
    const float dt = 0.02f;
    applyKeys(c.keys, dt);
    const glm::vec3 moved = camera.position - before;
    EXPECT_EQ(moved.y, 0.0f);
    EXPECT_NEAR(glm::length(moved), c.steps * 5.0f * dt, 1e-6f);
    if (c.steps > 0) {
        const glm::vec3 d = glm::normalize(moved);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(d.z, c.direction.z, 1e-5f);
    }
    EXPECT_TRUE(camera.onGround);
}

const float H = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(
    Keys, Walking,
    testing::Values(MoveCase{"Forward", -90, 0, keys(1, 0, 0, 0), {0, 0, -1}, 1},
                    // Looking almost straight down still walks at full speed.
                    MoveCase{"ForwardLookingDown", -90, -89, keys(1, 0, 0, 0), {0, 0, -1}, 1},
                    MoveCase{"ForwardLookingUpEast", 0, 89, keys(1, 0, 0, 0), {1, 0, 0}, 1},
                    MoveCase{"Back", -90, 0, keys(0, 1, 0, 0), {0, 0, 1}, 1},
                    MoveCase{"Left", -90, 0, keys(0, 0, 1, 0), {-1, 0, 0}, 1},
                    MoveCase{"Right", -90, 0, keys(0, 0, 0, 1), {1, 0, 0}, 1},
                    // Combined keys are not normalised.
                    MoveCase{"ForwardRight", -90, 0, keys(1, 0, 0, 1), {H, 0, -H}, std::sqrt(2.0f)},
                    MoveCase{"ForwardBackCancel", -90, 30, keys(1, 1, 0, 0), {0, 0, 0}, 0},
                    MoveCase{"AllFourCancel", 45, -60, keys(1, 1, 1, 1), {0, 0, 0}, 0},
                    MoveCase{"NoKeys", -90, 0, keys(0, 0, 0, 0), {0, 0, 0}, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

struct ActionCase {
    std::string name;
    bool escape;
    bool f;
    bool h;
    bool close;
    PolygonMode mode;
};

class Actions : public PlayerTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, WindowAndPolygonMode) {
    const ActionCase& c = GetParam();
    KeyStates k;
    k.escape = c.escape;
    k.fill = c.f;
    k.wireframe = c.h;
    const InputActions a = applyKeys(k, 0.016f);
    EXPECT_EQ(a.close, c.close);
    EXPECT_EQ(a.polygonMode, c.mode);
    EXPECT_EQ(camera.position, glm::vec3(1, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Actions,
    testing::Values(ActionCase{"Nothing", false, false, false, false, PolygonMode::Unchanged},
                    ActionCase{"Escape", true, false, false, true, PolygonMode::Unchanged},
                    ActionCase{"F", false, true, false, false, PolygonMode::Fill},
                    ActionCase{"H", false, false, true, false, PolygonMode::Line},
                    ActionCase{"FAndHEndInWireframe", false, true, true, false, PolygonMode::Line},
                    ActionCase{"EscapeWithF", true, true, false, true, PolygonMode::Fill}),
    [](const testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

} // namespace

namespace {

// Where the standing eye comes to rest, by the frame loop itself: ten seconds
// at 60 frames a second from the start height, over each floor and outside.
TEST_F(PlayerTest, SettledEyeHeightIsWhereTheFramesBringTheEye) {
    struct Case {
        const char* name;
        float floor;
        glm::vec3 start;
    };
    const Case cases[] = {{"floor below the start eye", -0.5f, {5, 1, 5}},
                          {"level floor", 0.0f, {5, 1, 5}},
                          {"floor above the start eye", 2.5f, {5, 1, 5}},
                          {"outside every sector", 0.5f, {15, 1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        load_floor(c.floor);
        camera.position = c.start;
        for (int i = 0; i < 600; ++i) {
            frame(1.0f / 60.0f, false);
        }
        EXPECT_NEAR(settledEyeHeight(c.start.x, c.start.z), camera.position.y, 1e-5f);
    }
}

} // namespace
