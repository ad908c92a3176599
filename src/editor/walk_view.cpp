/*
 * Runs the walk through the map in 3D, from start until Escape or stop, and draws it over the
 * whole display. start takes a shared pointer to the shown tables, and movement, picking and
 * drawing all use that one set, so the mesh and the compiled map agree. refresh swaps the set when
 * the shown document changes, frame advances the walker, and ended reports the finish once.
 */
#include "editor/walk_view.h"

#include "gl/preview.h"
#include "map/pick.h"

#include <cmath>
#include <cstdint>
#include <imgui.h>
#include <string>
#include <utility>

namespace {

const ImU32 CROSSHAIR = IM_COL32(255, 255, 255, 220);
const ImU32 CROSSHAIR_SHADOW = IM_COL32(0, 0, 0, 160);

} // namespace

void WalkView::refresh(const ShownDocument& shown) {
    // walked_ is set before walking_ becomes true, so it can be followed here without a null
    // check.
    if (walking_ && shown.revision() != walked_->revision) {
        // Tables that do not fit are empty, so the walk stays on the last good ones. The revisions
        // then keep differing and this asks again on the next call, which costs little because the
        // tables are kept per revision.
        if (std::shared_ptr<const ShownTables> tables = shown.tables(); tables->fits) {
            walked_ = std::move(tables);
        }
    }
}

// Casts a ray from the camera along its view direction. The result is empty when not walking, when
// the ray hits nothing, or when the surface has no counterpart in the document.
std::optional<DocSurface> WalkView::atCrosshair() const {
    if (!walking_) {
        return std::nullopt;
    }
    const Ray ray{walk_.camera.position, walk_.camera.front};
    const std::optional<SurfaceHit> hit = pick_surface(walked_->mesh, walked_->surfaces, ray);
    return hit ? doc_surface(walked_->compiled, hit->surface) : std::nullopt;
}

void WalkView::start(const ShownDocument& shown, glm::vec2 at, float yaw, double now) {
    std::shared_ptr<const ShownTables> tables = shown.tables();
    // Checked before any member changes, so a refused start leaves the earlier state as it was.
    if (!tables->fits) {
        session_.status("Nothing to walk: the map does not fit the viewer's tables.", true);
        return;
    }
    walked_ = std::move(tables);
    startWalking(walked_->compiled.map, walk_, at, yaw);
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

// Reading clears the flag, so one stop is reported to one caller only; a second call returns
// false.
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
    const InputActions actions = stepWalking(walked_->compiled.map, walk_, keys);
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
    // Begin reads both style values, so they are pushed before it and can be popped right after.
    // Without them a margin would show around the picture.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("Walk", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoInputs);
    ImGui::PopStyleVar(2);
    if (renderer != nullptr) {
        PreviewFrame frame;
        // DisplaySize is in ImGui's units, while the picture needs real pixels: 1280 wide at a
        // scale of 1.5 renders at 1920.
        frame.width = int(std::lround(io.DisplaySize.x * io.DisplayFramebufferScale.x));
        frame.height = int(std::lround(io.DisplaySize.y * io.DisplayFramebufferScale.y));
        frame.camera = walk_.camera;
        frame.ballPosition = walk_.ball.position;
        frame.wireframe = wireframe_;
        renderer->setMesh(walked_->mesh, walked_->revision);
        renderer->draw(frame);
        if (renderer->texture() != 0) {
            // The vertical texture coordinates are swapped because OpenGL stores the bottom row
            // first, while ImGui draws from the top.
            ImGui::Image(ImTextureID(std::intptr_t(renderer->texture())), io.DisplaySize,
                         ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        }
    }
    // The crosshair, four arms around the middle pixel, which stays the
    // picture's; the surface it is on beside it.
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The half puts the centre in the middle of a pixel, so one-unit lines stay sharp at scale 1:
    // widths 1280 and 1281 both give 640.5.
    const ImVec2 c(std::floor(io.DisplaySize.x * 0.5f) + 0.5f,
                   std::floor(io.DisplaySize.y * 0.5f) + 0.5f);
    const float gap = 3.0f;
    const float arm = 9.0f;
    // The wide dark stroke comes first and the thin white one covers its middle, which leaves a
    // dark edge that keeps the cross visible on bright surfaces.
    for (const auto& [ink, width] :
         {std::pair(CROSSHAIR_SHADOW, 3.0f), std::pair(CROSSHAIR, 1.0f)}) {
        for (const auto& [dx, dy] : {std::pair(1.0f, 0.0f), std::pair(-1.0f, 0.0f),
                                     std::pair(0.0f, 1.0f), std::pair(0.0f, -1.0f)}) {
            list->AddLine(ImVec2(c.x + dx * gap, c.y + dy * gap),
                          ImVec2(c.x + dx * arm, c.y + dy * arm), ink, width);
        }
    }
    if (const std::optional<DocSurface> aimed = atCrosshair()) {
        const std::string name = surface_name(session_.document(), *aimed);
        const ImVec2 at(c.x + 2.0f * arm, c.y + 2.0f * arm);
        list->AddText(ImVec2(at.x + 1.0f, at.y + 1.0f), CROSSHAIR_SHADOW, name.c_str());
        list->AddText(at, CROSSHAIR, name.c_str());
    }
    ImGui::End();
}
