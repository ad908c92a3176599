#include "editor/walk_view.h"

#include "gl/preview.h"

#include <cmath>
#include <cstdint>
#include <imgui.h>

void WalkView::start(const doc::Document& shown, glm::vec2 at, float yaw, double now) {
    doc::Compiled compiled;
    std::string reason;
    if (!doc::compile_document(shown, compiled, reason)) {
        session_.status("Nothing to walk: the map does not fit the viewer's tables.", true);
        return;
    }
    map_ = compiled.map;
    startWalking(map_, walk_, at, yaw);
    // The first step runs from the frame that began the walk.
    walk_.clock.last = float(now);
    walking_ = true;
    wireframe_ = false;
    session_.status(
        "Walking: W, A, S, D, Space to jump, H / F wireframe / filled, Escape back to the plan.");
}

void WalkView::stop() {
    if (!walking_) {
        return;
    }
    walking_ = false;
    ended_ = true;
    session_.status("Back on the plan.");
}

bool WalkView::ended() {
    const bool was = ended_;
    ended_ = false;
    return was;
}

void WalkView::frame(const KeyStates& keys, double now) {
    if (!walking_) {
        return;
    }
    advanceClock(walk_.clock, now);
    const InputActions actions = stepWalking(map_, walk_, keys);
    if (actions.polygonMode != PolygonMode::Unchanged) {
        wireframe_ = actions.polygonMode == PolygonMode::Line;
    }
    if (actions.close) {
        stop();
    }
}

void WalkView::cursor(double x, double y) {
    cursorMoved(walk_.camera, walk_.look, x, y);
}

void WalkView::wheel(double yoffset) {
    wheelScrolled(walk_.camera, yoffset);
}

void WalkView::draw(Preview* renderer) const {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("Walk", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoInputs);
    ImGui::PopStyleVar(2);
    if (renderer != nullptr) {
        PreviewFrame frame;
        frame.width = int(std::lround(io.DisplaySize.x * io.DisplayFramebufferScale.x));
        frame.height = int(std::lround(io.DisplaySize.y * io.DisplayFramebufferScale.y));
        frame.camera = walk_.camera;
        frame.ballPosition = walk_.ball.position;
        frame.wireframe = wireframe_;
        renderer->setMap(map_);
        renderer->draw(frame);
        if (renderer->texture() != 0) {
            ImGui::Image(ImTextureID(std::intptr_t(renderer->texture())), io.DisplaySize,
                         ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        }
    }
    ImGui::End();
}
