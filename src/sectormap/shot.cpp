// shot: what the viewer would show, rendered with no display into a PNG.
#include "command.h"

#include "files/image.h"
#include "gl/offscreen.h"
#include "map/check.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int runShot(const Options& o) {
    ShotView view;
    if (!o.eye.empty()) {
        if (o.eye.size() != 3) {
            return fail("--eye takes three numbers: X,Y,Z");
        }
        view.eye = {o.eye[0], o.eye[1], o.eye[2]};
    }
    char x = 0;
    char rest = 0;
    if (std::sscanf(o.size.c_str(), "%d%c%d%c", &view.width, &x, &view.height, &rest) != 3 ||
        x != 'x' || view.width < 1 || view.height < 1 || view.width > 16384 ||
        view.height > 16384) {
        return fail("--size takes WIDTHxHEIGHT, each 1 to 16384: " + o.size);
    }
    view.yaw = o.yaw;
    view.pitch = o.pitch;
    view.fov = o.fov;
    view.data_dir = o.data.empty() ? fs::path(o.map).parent_path().string() : o.data;
    if (view.data_dir.empty()) {
        view.data_dir = ".";
    }

    MapCheck check;
    std::string reason;
    if (!loadUsableMap(o.map, check, reason)) {
        return fail(reason);
    }
    std::vector<unsigned char> rgba;
    std::string error;
    if (!renderShot(view, rgba, error)) {
        return fail(error);
    }
    std::string png;
    if (!encodePng(rgba.data(), view.width, view.height, png)) {
        return fail("cannot encode the picture as PNG");
    }
    const fs::path data(view.data_dir);
    const std::vector<std::string> inputs = {
        o.map, (data / VERTEX_SHADER).string(), (data / FRAGMENT_SHADER).string(),
        (data / BALL_TEXTURE).string(), (data / MAP_TEXTURE).string()};
    if (!emit(o.output, png, inputs, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
