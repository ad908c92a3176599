// shot: what the viewer would show, rendered with no display into a PNG.
//
// The view is given in map terms (--at, --facing: where the player stands,
// the eye settled at the floor there plus the eye height, as the viewer would
// settle it) or in the camera's world terms (--eye, --yaw); by default it is
// the viewer's start view once the eye has settled.
#include "command.h"

#include "files/image.h"
#include "gl/offscreen.h"
#include "map/map.h"
#include "world/camera.h"
#include "world/player.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Degrees clockwise from -y on the plan to the camera's yaw, for which -90
// looks along -z (map -y) and 0 along +x.
float yawFacing(float facing) {
    return facing - 90.0f;
}

} // namespace

int runShot(const Options& o) {
    ShotView view;
    if (!o.eye.empty() && o.eye.size() != 3) {
        return fail("--eye takes three numbers: X,Y,Z");
    }
    if (!o.at.empty() && o.at.size() != 2) {
        return fail("--at takes two numbers: X,Y");
    }
    if (!pictureSize(o.size, 16384, view.width, view.height)) {
        return fail("--size takes WIDTHxHEIGHT, each 1 to 16384: " + o.size);
    }
    view.yaw = o.yaw_given ? o.yaw : yawFacing(o.facing);
    view.pitch = o.pitch;
    view.fov = o.fov;

    ViewerData data;
    if (const int status = findViewData(o, data); status != EXIT_OK) {
        return status;
    }
    view.vertex_shader = data.vertex_shader;
    view.fragment_shader = data.fragment_shader;
    view.ball_texture = data.ball_texture;
    view.map_texture = data.map_texture;
    const std::vector<std::string> inputs = {o.map, data.vertex_shader, data.fragment_shader,
                                             data.ball_texture, data.map_texture};
    // Before the picture is rendered, which takes a while.
    if (const std::string refusal = overwriteRefusal(o.output, inputs); !refusal.empty()) {
        return fail(refusal);
    }

    MapState map{};
    std::string reason;
    if (!loadUsableMap(o.map, map, reason)) {
        return fail(reason);
    }
    if (!o.eye.empty()) {
        view.eye = {o.eye[0], o.eye[1], o.eye[2]};
    } else {
        const Camera start;
        const float px = o.at.empty() ? start.position.x : o.at[0];
        const float py = o.at.empty() ? start.position.z : o.at[1];
        view.eye = {px, settledEyeHeight(map, px, py), py};
    }
    std::vector<unsigned char> rgba;
    std::string error;
    if (!renderShot(map, view, rgba, error)) {
        return fail(error);
    }
    std::string png;
    if (!encodePng(rgba.data(), view.width, view.height, png)) {
        return fail("cannot encode the picture as PNG");
    }
    if (!emit(o.output, png, inputs, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
