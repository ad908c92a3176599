#include "world/ball.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// The highest height whose bottom is below the plane in float arithmetic;
// the next float up touches it exactly (y - 0.05 == -0.5).
float highest_below() {
    float y = -0.45f;
    while (y - BALL_RADIUS >= -0.5f) {
        y = std::nextafter(y, -1.0f);
    }
    while (std::nextafter(y, 1.0f) - BALL_RADIUS < -0.5f) {
        y = std::nextafter(y, 1.0f);
    }
    return y;
}

struct StepCase {
    std::string name;
    glm::vec3 position;
    glm::vec3 velocity;
    float dt;
    glm::vec3 positionAfter;
    glm::vec3 velocityAfter;
};

class BallStep : public testing::TestWithParam<StepCase> {};

TEST_P(BallStep, OneStep) {
    const StepCase& c = GetParam();
    glm::vec3 p = c.position;
    glm::vec3 v = c.velocity;
    stepBall(p, v, c.dt);
    EXPECT_FLOAT_EQ(p.x, c.positionAfter.x);
    EXPECT_FLOAT_EQ(p.y, c.positionAfter.y);
    EXPECT_FLOAT_EQ(p.z, c.positionAfter.z);
    EXPECT_FLOAT_EQ(v.x, c.velocityAfter.x);
    EXPECT_FLOAT_EQ(v.y, c.velocityAfter.y);
    EXPECT_FLOAT_EQ(v.z, c.velocityAfter.z);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BallStep,
    testing::Values(
        // The new speed moves the ball within the same step.
        StepCase{"Falling", {1, 5, 1}, {0, 1, 0}, 0.5f, {1, 3.0475f, 1}, {0, -3.905f, 0}},
        StepCase{"Bounces", {1, 0, 1}, {2, -10, 0}, 0.1f, {1.2f, -0.45f, 1}, {1.8f, 8.23575f, 0}},
        // Only the position counts: a ball below the rest height going up is
        // turned back down.
        StepCase{"BelowAndRising", {0, -1, 0}, {0, 2, 0}, 0.1f, {0, -0.45f, 0}, {0, -0.764250f, 0}},
        // Nothing moves, but a ball under the rest height is still put back.
        StepCase{"ZeroDtAbove", {1, 2, 3}, {0.5f, -4, 0}, 0, {1, 2, 3}, {0.5f, -4, 0}},
        StepCase{"ZeroDtBelow", {1, -0.6f, 3}, {0.5f, -4, 0}, 0, {1, -0.45f, 3}, {0.45f, 3, 0}},
        // One long first frame drops the ball through the plane at once.
        StepCase{"LongFirstFrame", {1, 5, 1}, {0, 1, 0}, 2, {1, -0.45f, 1}, {0, 13.965f, 0}}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(BallBounce, TouchingThePlaneIsNoBounce) {
    const float below = highest_below();
    const float touching = std::nextafter(below, 1.0f);
    ASSERT_EQ(touching - BALL_RADIUS, -0.5f);

    glm::vec3 p{0, touching, 0};
    glm::vec3 v{1, 0, 0};
    stepBall(p, v, 0);
    EXPECT_EQ(p.y, touching);
    EXPECT_EQ(v, glm::vec3(1, 0, 0));

    p = {0, below, 0};
    stepBall(p, v, 0);
    EXPECT_EQ(p.y, -0.45f);
    EXPECT_FLOAT_EQ(v.x, 0.9f);
}

TEST(BallBounce, StartsAboveTheCameraRising) {
    EXPECT_EQ(ballStartPosition({1, 1, 1}), glm::vec3(1, 5, 1));
    EXPECT_EQ(ballStartPosition({-3, 7, 2.5f}), glm::vec3(-3, 5, 2.5f));
    EXPECT_EQ(ballStartVelocity(), glm::vec3(0, 1, 0));
}

// At 60 frames a second from the start state: the first bounce, and the
// frame from which every frame bounces with a small upward speed left over.
TEST(BallBounce, SixtyFramesASecond) {
    glm::vec3 p = ballStartPosition({1, 1, 1});
    glm::vec3 v = ballStartVelocity();
    const float dt = 1.0f / 60.0f;
    const int frames = 3000;
    int firstBounce = 0;
    int lastFlight = 0; // last frame that did not end in a bounce
    for (int frame = 1; frame <= frames; ++frame) {
        const float unbounced = v.y + dt * -9.81f;
        stepBall(p, v, dt);
        const bool bounced = v.y != unbounced;
        if (bounced) {
            ASSERT_EQ(p.y, -0.45f) << "frame " << frame;
        }
        if (bounced && firstBounce == 0) {
            firstBounce = frame;
        }
        if (!bounced) {
            lastFlight = frame;
        }
        ASSERT_EQ(p.x, 1.0f);
        ASSERT_EQ(p.z, 1.0f);
    }
    EXPECT_EQ(firstBounce, 70);
    EXPECT_GE(lastFlight + 1, 400);
    EXPECT_LE(lastFlight + 1, 410);
    // It never comes to rest: each frame still leaves it rising at about 0.07.
    EXPECT_EQ(p.y, -0.45f);
    EXPECT_NEAR(v.y, 0.75f * 9.81f * dt / 1.75f, 1e-4f);
    EXPECT_GT(v.y, 0.0f);
}

} // namespace
