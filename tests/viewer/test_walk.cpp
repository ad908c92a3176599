#include "map/map.h"
#include "viewer/globals.h"
#include "world/ball.h"
#include "world/camera.h"
#include "world/walk.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A 10 x 10 room with its floor at 2, around map (0..10, 0..10).
class WalkTest : public testing::Test {
  protected:
    void SetUp() override {
        std::memset(&state, 0, sizeof state);
        state.sectors.count = 2;
        state.sectors.items[1] = {1, 2.0f, 6.0f, 0, 4};
        state.walls.count = 4;
        state.walls.items[0] = {{0, 0}, {10, 0}, 0};
        state.walls.items[1] = {{10, 0}, {10, 10}, 0};
        state.walls.items[2] = {{10, 10}, {0, 10}, 0};
        state.walls.items[3] = {{0, 10}, {0, 0}, 0};
    }
    void TearDown() override {
        camera = Camera();
        firstMouse = true;
        std::memset(&state, 0, sizeof state);
    }
};

// Walking starts where asked with the eye already settled, whatever the
// camera did before (a jump, a zoom, a look down), and drops the ball anew.
TEST_F(WalkTest, StartsSettledAtThePointWithTheBallDroppedAbove) {
    struct Case {
        const char* name;
        glm::vec2 at;
        float eye;
    };
    const Case cases[] = {
        {"in the room: its floor plus the eye height", {4.0f, 7.0f}, 3.0f},
        {"outside every sector: the ground there", {-5.0f, 3.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.position = {50.0f, 9.0f, 50.0f};
        camera.onGround = false;
        camera.verticalVelocity = 4.0f;
        camera.zoom = 20.0f;
        camera.pitch = -60.0f;
        firstMouse = false;

        const Ball ball = startWalking(c.at, 30.0f);
        EXPECT_EQ(camera.position, glm::vec3(c.at.x, c.eye, c.at.y));
        EXPECT_EQ(camera.yaw, 30.0f);
        EXPECT_EQ(camera.pitch, 0.0f);
        EXPECT_EQ(camera.zoom, 90.0f);
        EXPECT_TRUE(camera.onGround);
        EXPECT_EQ(camera.verticalVelocity, 0.0f);
        EXPECT_TRUE(firstMouse) << "the first cursor event must not turn the view";
        EXPECT_FLOAT_EQ(camera.front.x, 0.8660254f);
        EXPECT_FLOAT_EQ(camera.front.z, 0.5f);
        EXPECT_EQ(ball.position, glm::vec3(c.at.x, 5.0f, c.at.y));
        EXPECT_EQ(ball.velocity, ballStartVelocity());
    }
}

// One frame as the viewer runs it: the keys' actions come back, the eye
// stays on the floor it settled on, a jump leaves it, the ball moves.
TEST_F(WalkTest, AFrameWalksJumpsAndMovesTheBall) {
    struct Case {
        const char* name;
        KeyStates keys;
        bool close;
        PolygonMode mode;
        glm::vec3 eye; // after one frame of 0.1 s from (5, 3, 5) facing +x
        bool onGround;
    };
    KeyStates none;
    KeyStates escape;
    escape.escape = true;
    KeyStates wireframe;
    wireframe.wireframe = true;
    KeyStates forward;
    forward.forward = true;
    KeyStates jump;
    jump.jump = true;
    const Case cases[] = {
        {"no keys", none, false, PolygonMode::Unchanged, {5.0f, 3.0f, 5.0f}, true},
        {"Escape", escape, true, PolygonMode::Unchanged, {5.0f, 3.0f, 5.0f}, true},
        {"H", wireframe, false, PolygonMode::Line, {5.0f, 3.0f, 5.0f}, true},
        {"W walks half a unit", forward, false, PolygonMode::Unchanged, {5.5f, 3.0f, 5.0f}, true},
        // Physics ran before the keys: the jump's speed moves the eye from
        // the next frame on.
        {"Space", jump, false, PolygonMode::Unchanged, {5.0f, 3.0f, 5.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ball ball = startWalking({5.0f, 5.0f}, 0.0f);
        const InputActions actions = stepWalking(c.keys, 0.1f, ball);
        EXPECT_EQ(actions.close, c.close);
        EXPECT_EQ(actions.polygonMode, c.mode);
        EXPECT_FLOAT_EQ(camera.position.x, c.eye.x);
        EXPECT_FLOAT_EQ(camera.position.y, c.eye.y);
        EXPECT_FLOAT_EQ(camera.position.z, c.eye.z);
        EXPECT_EQ(camera.onGround, c.onGround);
        EXPECT_LT(ball.position.y, 5.1f);
        EXPECT_GT(ball.position.y, 5.0f) << "rising at first, then falling";
    }
}

} // namespace
