/*
 * Turns views into cameras and checks where the eye, target and front end up. A view is set by a
 * target, a distance and two angles in degrees, and orbitCamera derives the eye from them as the
 * target minus the front times the distance. The steering functions take a view and return a
 * changed one, so each check compares the view before with the view after. One table covers
 * orbiting, looking around, zooming and aiming; another covers flying.
 */
#include "world/orbit.h"

#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, const std::string& what) {
    // One distance bounds the error of all three components together. The message prints both
    // vectors because the distance alone would not show which axis is off.
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ")";
}

// The camera looks at the target from the distance, along its own front.
TEST(Orbit, CameraLooksAtTheTargetFromTheDistance) {
    OrbitView view;
    view.target = {3.0f, 1.0f, -2.0f};
    view.distance = 5.0f;
    // At yaw -90 and pitch 0 the front is (0, 0, -1), so the eye is the target moved back 5 along
    // +z: -2 + 5 = 3.
    view.yaw = -90.0f;
    view.pitch = 0.0f;
    const Camera cam = orbitCamera(view);
    expectNear(cam.position, {3.0f, 1.0f, 3.0f}, "eye behind the target along +z");
    expectNear(cam.front, {0.0f, 0.0f, -1.0f}, "looking along -z");
    EXPECT_EQ(cam.zoom, 90.0f);
}

struct SteerCase {
    const char* name;
    std::function<OrbitView(const OrbitView&)> steer;
    // False leaves the target unchecked; it does not demand that the target moved. The same holds
    // for keepsEye.
    bool keepsTarget;
    bool keepsEye;
    float yaw;
    float pitch;
    float distance;
};

class Steer : public testing::TestWithParam<SteerCase> {};

TEST_P(Steer, MovesWhatItShouldAndKeepsTheRest) {
    const SteerCase& c = GetParam();
    OrbitView view;
    view.target = {2.0f, 0.5f, 4.0f};
    view.distance = 10.0f;
    view.yaw = -90.0f;
    view.pitch = -30.0f;
    const OrbitView after = c.steer(view);
    if (c.keepsTarget) {
        expectNear(after.target, view.target, "target");
    }
    if (c.keepsEye) {
        // The steered view describes the eye indirectly, so both eyes have to be worked out by
        // orbitCamera before they can be compared.
        expectNear(orbitCamera(after).position, orbitCamera(view).position, "eye");
    }
    EXPECT_FLOAT_EQ(after.yaw, c.yaw);
    EXPECT_FLOAT_EQ(after.pitch, c.pitch);
    EXPECT_FLOAT_EQ(after.distance, c.distance);
    // Whatever the steering, the camera still looks at the target.
    const Camera cam = orbitCamera(after);
    // Holds for all rows, including those with both keep flags false: a steering that changed one
    // value without its partners would break it.
    expectNear(cam.position + cam.front * after.distance, after.target, "looks at the target");
}

// The start is yaw -90, pitch -30, distance 10. Dragging 100 across adds 30 degrees, so 0.3 for
// each unit, and 50 down takes off 15. Two wheel steps give 10 * 0.85 * 0.85 = 7.225, so zooming
// multiplies and does not subtract. The tilt ends at 89 degrees either way, since straight up or
// down leaves no sideways direction to build a camera from. Names become test names, so they must
// be unique and hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steering, Steer,
    testing::Values(
        SteerCase{"drag_right_orbits", [](const OrbitView& v) { return orbited(v, 100.0f, 0.0f); },
                  true, false, -60.0f, -30.0f, 10.0f},
        SteerCase{"drag_down_tilts_down",
                  [](const OrbitView& v) { return orbited(v, 0.0f, 50.0f); }, true, false, -90.0f,
                  -45.0f, 10.0f},
        SteerCase{"tilt_stops_short_of_straight_down",
                  [](const OrbitView& v) { return orbited(v, 0.0f, 1000.0f); }, true, false, -90.0f,
                  -89.0f, 10.0f},
        SteerCase{"tilt_stops_short_of_straight_up",
                  [](const OrbitView& v) { return orbited(v, 0.0f, -1000.0f); }, true, false,
                  -90.0f, 89.0f, 10.0f},
        SteerCase{"looking_around_keeps_the_eye",
                  [](const OrbitView& v) { return lookedAround(v, -100.0f, 20.0f); }, false, true,
                  -120.0f, -36.0f, 10.0f},
        SteerCase{"wheel_forward_comes_closer", [](const OrbitView& v) { return zoomed(v, 2.0f); },
                  true, false, -90.0f, -30.0f, 7.225f},
        SteerCase{"wheel_stops_near_the_target",
                  [](const OrbitView& v) { return zoomed(v, 100.0f); }, true, false, -90.0f, -30.0f,
                  ORBIT_MIN_DISTANCE},
        SteerCase{"wheel_stops_far_away", [](const OrbitView& v) { return zoomed(v, -100.0f); },
                  true, false, -90.0f, -30.0f, ORBIT_MAX_DISTANCE},
        SteerCase{"aimed_elsewhere",
                  [](const OrbitView& v) {
                      // Angles and distance stay, so the new target carries the eye along with it
                      // and neither keep flag can be set.
                      return aimedAt(v, {9.0f, 0.0f, 9.0f});
                  },
                  false, false, -90.0f, -30.0f, 10.0f}),
    [](const testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

// Flying moves eye and target together, at the flying speed, along the view
// and across it; keys against each other cancel.
TEST(Orbit, FlyingMovesEyeAndTargetTogether) {
    struct Case {
        const char* name;
        bool forward, back, left, right;
        // With 1.0 as the last argument a single key moves 8 units. Two keys share that length: 8
        // / sqrt(2) = 5.656854 on each axis.
        glm::vec3 moved;
    };
    const Case cases[] = {
        {"forward: along the view, down with it", true, false, false, false, {0.0f, 0.0f, -8.0f}},
        {"right: across the view", false, false, false, true, {8.0f, 0.0f, 0.0f}},
        {"back and forward cancel", true, true, false, false, {0.0f, 0.0f, 0.0f}},
        {"left and forward: diagonal, not faster",
         true,
         false,
         true,
         false,
         {-5.656854f, 0.0f, -5.656854f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitView view;
        view.yaw = -90.0f;
        view.pitch = 0.0f;
        const OrbitView after = flown(view, c.forward, c.back, c.left, c.right, 1.0f);
        // Differences are compared, so the default target and distance of the view do not matter
        // here.
        expectNear(after.target - view.target, c.moved, "target");
        expectNear(orbitCamera(after).position - orbitCamera(view).position, c.moved, "eye");
    }
}

} // namespace
