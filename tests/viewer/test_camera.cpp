/*
 * Drives the viewer's global camera with cursor and wheel events and compares its angles, vectors
 * and zoom with values worked out by hand, then does the same for the projection and view
 * matrices. The cursor handler keeps its state in globals (firstMouse, lastX, lastY), so the
 * fixture puts them and the camera back around each test. Because the first event after a reset
 * just records a position, the tests that turn the camera send one event to set the reference and
 * further ones to move. The projection tests pass everything as arguments and so do without that
 * fixture.
 */
#include "viewer/globals.h"
#include "world/camera.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CameraTest : public testing::Test {
  protected:
    // Resetting both before and after means a test neither sees what an earlier one did to the
    // globals nor leaves a turned camera to tests of other suites in the same program.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        camera = Camera();
        // With this set, the next cursorMoved records its position without turning the camera.
        firstMouse = true;
        lastX = 0.0f;
        lastY = 0.0f;
    }
};

// Compares each component with an absolute tolerance, because expected zeros come out as tiny
// nonzero values that a relative comparison would refuse. The default 1e-6 is about eight float
// steps at 1.
void expect_vec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- construction ----

// -90 degrees in single-precision radians is just short of -pi/2, hence the
// tiny components.
TEST_F(CameraTest, ConstructedVectors) {
    const Camera c;
    EXPECT_FLOAT_EQ(c.front.x, -4.371139e-8f);
    EXPECT_EQ(c.front.y, 0.0f);
    EXPECT_EQ(c.front.z, -1.0f);
    EXPECT_EQ(c.right.x, 1.0f);
    EXPECT_EQ(c.right.y, 0.0f);
    // The expected right is front crossed with +y: (-4.37e-8, 0, -1) x (0, 1, 0) = (1, 0,
    // -4.37e-8), so the tiny x of front reappears here as z.
    EXPECT_FLOAT_EQ(c.right.z, -4.371139e-8f);
    EXPECT_EQ(c.up, glm::vec3(0, 1, 0));
    EXPECT_EQ(c.position, glm::vec3(1, 1, 1));
    EXPECT_EQ(c.yaw, -90.0f);
    EXPECT_EQ(c.pitch, 0.0f);
    EXPECT_EQ(c.zoom, 90.0f);
    EXPECT_TRUE(c.onGround);
    EXPECT_EQ(c.verticalVelocity, 0.0f);
}

TEST_F(CameraTest, VectorsFollowTheAngles) {
    camera.yaw = 0.0f; // along +x
    camera.pitch = 30.0f;
    // Setting the angles does not move the vectors; this call derives them. Front is (cos 30, sin
    // 30, 0). Its cross product with +y has length cos 30 = 0.866, so expecting (0, 0, 1) also
    // shows that right is normalised. Up is right x front = (-0.5, 0.866, 0).
    camera.updateCameraVectors();
    expect_vec(camera.front, {std::cos(30.0 * M_PI / 180), 0.5f, 0});
    expect_vec(camera.right, {0, 0, 1});
    expect_vec(camera.up, {-0.5f, std::cos(30.0 * M_PI / 180), 0});
    EXPECT_NEAR(glm::length(camera.up), 1.0f, 1e-6f);
}

// ---- cursor ----

TEST_F(CameraTest, FirstCursorEventOnlyRecordsThePosition) {
    cursorMoved(400, 300);
    EXPECT_EQ(camera.yaw, -90.0f);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(lastX, 400.0f);
    EXPECT_EQ(lastY, 300.0f);
    EXPECT_FALSE(firstMouse);
}

TEST_F(CameraTest, OffsetsTurnByTheSensitivity) {
    // Sets the reference point. Ten pixels from here then give one degree, a sensitivity of 0.1:
    // yaw goes from -90 to -89, and 300 - 290 = +10 raises the pitch to 1.
    cursorMoved(400, 300);
    cursorMoved(410, 300); // right: yaw up
    EXPECT_FLOAT_EQ(camera.yaw, -89.0f);
    EXPECT_EQ(camera.pitch, 0.0f);
    cursorMoved(410, 290); // up the screen: pitch up
    EXPECT_FLOAT_EQ(camera.yaw, -89.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 1.0f);
    EXPECT_EQ(lastX, 410.0f);
    EXPECT_EQ(lastY, 290.0f);
    // The vectors are recomputed at once.
    EXPECT_NEAR(camera.front.y, std::sin(1.0 * M_PI / 180), 1e-6);
    // Front's x shrinks with the pitch as well as following the yaw: cos(pitch) * cos(yaw).
    EXPECT_NEAR(camera.front.x, std::cos(1.0 * M_PI / 180) * std::cos(-89.0 * M_PI / 180), 1e-6);
}

// One vertical motion from the reference (0, 0) with the pitch it must end at. 1000 pixels would
// be 100 degrees, beyond the limit of 89 either way; frontY is the sine of the clamped pitch.
struct ClampCase {
    std::string name;
    double dy; // window y grows downward
    float pitch;
    float frontY;
};

class PitchClamp : public CameraTest, public testing::WithParamInterface<ClampCase> {};

TEST_P(PitchClamp, StopsOneDegreeShortOfVertical) {
    const ClampCase& c = GetParam();
    cursorMoved(0, 0);
    cursorMoved(0, c.dy);
    EXPECT_EQ(camera.pitch, c.pitch);
    EXPECT_NEAR(camera.front.y, c.frontY, 1e-5f);
    // Right stays exactly horizontal even this close to vertical, where front and +y are nearly
    // parallel.
    EXPECT_EQ(camera.right.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Motions, PitchClamp,
                         testing::Values(ClampCase{"Up", -1000, 89.0f, 0.99985f},
                                         ClampCase{"Down", 1000, -89.0f, -0.99985f}),
                         [](const testing::TestParamInfo<ClampCase>& info) {
                             return info.param.name;
                         });

TEST_F(CameraTest, YawIsNotWrapped) {
    cursorMoved(0, 0);
    // 3600 pixels are 360 degrees: -90 + 360 = 270, not folded back to -90.
    cursorMoved(3600, 0);
    EXPECT_FLOAT_EQ(camera.yaw, 270.0f);
}

// Beyond 2^24 floats are two apart: the motion of 1.5 is taken against the
// stored float in double, not rounded to 2 first.
TEST_F(CameraTest, OffsetsAreTakenInDouble) {
    cursorMoved(16777216.0, 0);
    cursorMoved(16777217.5, 0);
    // Rounding the new position first would make the offset 2 and the yaw -89.8 instead of -89.85.
    EXPECT_FLOAT_EQ(camera.yaw, -90.0f + 1.5f * 0.1f);
    // The stored position is still a float: 16777217.5 lies between 16777216 and 16777218 and
    // rounds to the nearer one.
    EXPECT_EQ(lastX, 16777218.0f);
}

// ---- scroll ----

struct ScrollCase {
    std::string name;
    float startZoom;
    // Wheel steps sent in order; a positive step narrows the zoom by that many degrees.
    std::vector<double> steps;
    float zoom;
};

class Scroll : public CameraTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(Scroll, ZoomStaysWithinOneToNinety) {
    const ScrollCase& c = GetParam();
    camera.zoom = c.startZoom;
    for (double step : c.steps) {
        wheelScrolled(step);
    }
    // Exact equality is possible because the limits and the results are representable floats. In
    // BackAndForth, 90 - 3 = 87 and 87 + 1.5 = 88.5; in HalfStepBelowOne, 1.2 - 0.5 = 0.7 is
    // raised to 1.
    EXPECT_EQ(camera.zoom, c.zoom);
    EXPECT_EQ(camera.front, Camera().front); // the view direction is untouched
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Scroll,
    testing::Values(ScrollCase{"ForwardNarrows", 90, {1}, 89},
                    ScrollCase{"StopsAtOne", 90, std::vector<double>(100, 1.0), 1},
                    ScrollCase{"BackwardAtNinetyStays", 90, {-1}, 90},
                    ScrollCase{"HalfStepBelowOne", 1.2f, {0.5}, 1},
                    ScrollCase{"HugeBackward", 1, {-1e9}, 90},
                    ScrollCase{"HugeForward", 90, {1e9}, 1},
                    ScrollCase{"BackAndForth", 90, {3, -1.5}, 88.5f}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

// ---- projection and view ----

// glm is column-major: m[column][row].
struct ProjectionCase {
    std::string name;
    int width;
    int height;
    float zoom;
    // m11 is 1 / tan(zoom / 2) and m00 is that divided by width / height. At 800x600 and 90
    // degrees, tan 45 = 1 gives m11 = 1 and m00 = 600 / 800 = 0.75.
    float m00;
    float m11;
};

class Projection : public testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, PerspectiveEntries) {
    const ProjectionCase& c = GetParam();
    const glm::mat4 p = projectionMatrix(c.width, c.height, c.zoom);
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float expected = 0.0f;
            if (row == 0 && col == 0) {
                expected = c.m00;
            } else if (row == 1 && col == 1) {
                expected = c.m11;
            } else if (row == 2 && col == 2) {
                // The depth entries follow from near and far planes at 0.1 and 100: -(100 + 0.1) /
                // 99.9 = -1.002002 here, and -2 * 100 * 0.1 / 99.9 = -0.2002002 in the last
                // column.
                expected = -1.002002f;
            } else if (row == 2 && col == 3) {
                expected = -0.2002002f;
            } else if (row == 3 && col == 2) {
                // Copies -z into w, so that the later division by w shrinks distant points.
                expected = -1.0f;
            }
            // The relative part scales with large entries such as 114.58865; the constant keeps a
            // nonzero tolerance for entries expected to be 0.
            EXPECT_NEAR(p[col][row], expected, std::fabs(expected) * 1e-5f + 1e-7f)
                << "row " << row << ", column " << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Projection,
    testing::Values(ProjectionCase{"Start800x600", 800, 600, 90, 0.75f, 1.0f},
                    ProjectionCase{"Wide1000x500", 1000, 500, 90, 0.5f, 1.0f},
                    // 1 / tan(0.5 degrees), and that over the aspect 4/3.
                    ProjectionCase{"ZoomOne", 800, 600, 1, 85.94116f, 114.58865f}),
    [](const testing::TestParamInfo<ProjectionCase>& info) { return info.param.name; });

TEST_F(CameraTest, StartViewIsTheTranslationToTheEye) {
    const glm::mat4 v = viewMatrix(camera);
    // The start camera at (1, 1, 1) already looks down -z, so no rotation is left and the view
    // just subtracts the position.
    const glm::mat4 translation = {
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -1, -1, 1}}; // columns
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(v[col][row], translation[col][row], 1e-6f)
                << "row " << row << ", column " << col;
        }
    }
}

// The view puts the eye at the origin looking down -z with the camera's right
// along +x and its up along +y.
TEST_F(CameraTest, ViewMapsTheCameraFrameToTheAxes) {
    camera.position = {2, 3, 4};
    camera.yaw = 20.0f;
    camera.pitch = -35.0f;
    camera.updateCameraVectors();
    const glm::mat4 v = viewMatrix(camera);
    // Takes a point given relative to the eye into view space. The w of 1 makes the view's
    // translation apply, so an offset of zero must land on the origin.
    auto seen = [&](const glm::vec3& offset) {
        return glm::vec3(v * glm::vec4(camera.position + offset, 1.0f));
    };
    expect_vec(seen({0, 0, 0}), {0, 0, 0}, 1e-5f);
    expect_vec(seen(camera.front), {0, 0, -1}, 1e-5f);
    expect_vec(seen(camera.right), {1, 0, 0}, 1e-5f);
    expect_vec(seen(camera.up), {0, 1, 0}, 1e-5f);
}

} // namespace
