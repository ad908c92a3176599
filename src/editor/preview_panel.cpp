#include "editor/preview_panel.h"

#include "editor/selection.h"
#include "gl/preview.h"
#include "world/ball.h"
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <imgui.h>

namespace {

constexpr float PREVIEW_DISTANCE = 6.0f; // the first orbit: this far in front of the start eye

const ImU32 SPLITTER = IM_COL32(60, 62, 70, 255);

// The viewer's tables of the document, or empty ones when it does not fit them.
MapState compiled(const doc::Document& d) {
    doc::Compiled out;
    std::string reason;
    if (!doc::compile_document(d, out, reason)) {
        return MapState{};
    }
    return out.map;
}

} // namespace

PreviewPanel::PreviewPanel() = default;
PreviewPanel::~PreviewPanel() = default;

void PreviewPanel::releaseGL() {
    scene_.reset();
}

void PreviewPanel::setShare(float share) {
    share_ = std::clamp(share, MIN_PREVIEW_SHARE, MAX_PREVIEW_SHARE);
}

void PreviewPanel::reset() {
    orbitSet_ = false;
    dataFor_.reset();
}

void PreviewPanel::stopSteering() {
    orbiting_ = flying_ = splitting_ = false;
    std::fill(std::begin(flyKeys_), std::end(flyKeys_), false);
}

// The preview opens on the viewer's start view, orbiting a point in front.
void PreviewPanel::resetOrbit(const Session& session, const MapState& map) {
    const Camera start;
    const glm::vec3 eye(start.position.x, settledEyeHeight(map, start.position.x, start.position.z),
                        start.position.z);
    orbit_ = OrbitView();
    orbit_.yaw = start.yaw;
    orbit_.pitch = 0.0f;
    orbit_.distance = PREVIEW_DISTANCE;
    orbit_.target = eye + start.front * PREVIEW_DISTANCE;
    orbitSet_ = true;
    aimed_ = session.selection();
}

// A new selection becomes what the camera orbits: the middle of its corners,
// at the eye height over the floor there.
void PreviewPanel::aimAtSelection(const Session& session, const MapState& map) {
    const doc::Selection& selection = session.selection();
    if (selection == aimed_) {
        return;
    }
    aimed_ = selection;
    glm::vec2 low(1e30f);
    glm::vec2 high(-1e30f);
    bool any = false;
    for (const plan::Item& item : items_of(session.document(), selection)) {
        for (const glm::vec2& p : plan::item_points(session.derived().geometry, item)) {
            low = glm::min(low, p);
            high = glm::max(high, p);
            any = true;
        }
    }
    if (!any) {
        return;
    }
    const glm::vec2 middle = (low + high) * 0.5f;
    const float eye = settledEyeHeight(map, middle.x, middle.y);
    orbit_ = aimedAt(orbit_, {middle.x, eye, middle.y});
}

bool PreviewPanel::input(const InputEvent& event, const Layout& layout, double now) {
    if (event.kind == InputKind::KeyDown || event.kind == InputKind::KeyUp) {
        if (!flying_) {
            return false;
        }
        // Flying: W, A, S and D steer the camera, not the tools.
        const EditorKey keys[] = {EditorKey::W, EditorKey::A, EditorKey::S, EditorKey::D};
        for (int i = 0; i < 4; ++i) {
            if (event.key == keys[i]) {
                flyKeys_[i] = event.kind == InputKind::KeyDown;
                return true;
            }
        }
        return false;
    }
    const bool overPicture = shown_ && picture_.contains(event.at);
    const glm::dvec2 delta = event.at - dragFrom_;
    switch (event.kind) {
    case InputKind::ButtonDown:
        if (shown_ && layout.splitter.contains(event.at) && event.button == MouseButton::Left) {
            splitting_ = true;
        } else if (overPicture && event.button == MouseButton::Left) {
            orbiting_ = true;
        } else if (overPicture && event.button == MouseButton::Right) {
            flying_ = true;
            flownAt_ = now;
        } else {
            return false;
        }
        dragFrom_ = event.at;
        return true;
    case InputKind::ButtonUp:
        if (event.button == MouseButton::Left && (orbiting_ || splitting_)) {
            orbiting_ = splitting_ = false;
            return true;
        }
        if (event.button == MouseButton::Right && flying_) {
            flying_ = false;
            std::fill(std::begin(flyKeys_), std::end(flyKeys_), false);
            return true;
        }
        return false;
    case InputKind::Move:
        if (splitting_) {
            share_ = preview_share_at(layout, event.at.x);
        } else if (orbiting_) {
            orbit_ = orbited(orbit_, float(delta.x), float(delta.y));
        } else if (flying_) {
            orbit_ = lookedAround(orbit_, float(delta.x), float(delta.y));
        } else {
            return false;
        }
        dragFrom_ = event.at;
        return true;
    case InputKind::Scroll:
        if (!overPicture) {
            return false;
        }
        orbit_ = zoomed(orbit_, float(event.wheel));
        return true;
    default:
        return false;
    }
}

void PreviewPanel::update(const Session& session, const doc::Document& shown, double now) {
    const doc::Selection& selection = session.selection();
    if (!orbitSet_ || !(selection == aimed_)) {
        const MapState map = compiled(shown);
        if (!orbitSet_) {
            resetOrbit(session, map);
        }
        aimAtSelection(session, map);
    }
    if (flying_ &&
        std::find(std::begin(flyKeys_), std::end(flyKeys_), true) != std::end(flyKeys_)) {
        const float dt = std::clamp(float(now - flownAt_), 0.0f, 0.1f);
        orbit_ = flown(orbit_, flyKeys_[0], flyKeys_[2], flyKeys_[1], flyKeys_[3], dt);
    }
    flownAt_ = now;
}

std::string PreviewPanel::draw(const Layout& layout, const doc::Document& shown,
                               const std::string& mapPath, const CommandButtons& buttons) {
    const Rect& area = layout.preview;
    const float scale = layout.scale;
    if (!scene_) {
        scene_ = std::make_unique<Preview>();
        dataFor_.reset();
    }
    if (!dataFor_ || *dataFor_ != mapPath) {
        dataFor_ = mapPath;
        ViewerData data;
        std::vector<std::string> missing;
        problem_.clear();
        if (!findViewerData(dataFolders(mapPath), data, missing)) {
            problem_ = missing.front();
        } else if (std::string error; !scene_->load(data, error)) {
            problem_ = error;
        }
    }
    if (!shown_) {
        return {};
    }

    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin(float(area.at.x), float(area.at.y));
    const ImVec2 size(float(area.size.x), float(area.size.y));
    ImGui::SetNextWindowPos(origin);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f * scale, 0.0f));
    ImGui::Begin("Preview", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);
    std::string request;
    if (buttons.button("walk")) {
        request = "walk";
    }
    ImGui::SameLine();
    if (buttons.button("open_in_viewer")) {
        request = "open_in_viewer";
    }
    const ImVec2 imageAt = ImGui::GetCursorScreenPos();
    std::string problem;
    picture_.at = {imageAt.x, imageAt.y};
    picture_.size = {size.x, std::max(1.0f, origin.y + size.y - imageAt.y)};

    if (doc::Compiled out; doc::compile_document(shown, out, problem)) {
        scene_->setMap(out.map);
    }
    PreviewFrame frame;
    frame.width = int(std::lround(picture_.size.x * io.DisplayFramebufferScale.x));
    frame.height = int(std::lround(picture_.size.y * io.DisplayFramebufferScale.y));
    frame.camera = orbitCamera(orbit_);
    frame.ballPosition = ballStartPosition(Camera().position);
    scene_->draw(frame);
    if (scene_->texture() != 0) {
        ImGui::Image(ImTextureID(std::intptr_t(scene_->texture())),
                     ImVec2(float(picture_.size.x), float(picture_.size.y)), ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f));
    }
    if (!problem_.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(imageAt.x + 4.0f * scale, imageAt.y + 4.0f * scale));
        ImGui::PushTextWrapPos(origin.x + size.x - 4.0f * scale);
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", problem_.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();

    const Rect& bar = layout.splitter;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(float(bar.at.x), float(bar.at.y)),
                                                  ImVec2(float(bar.end().x), float(bar.end().y)),
                                                  SPLITTER);
    return request;
}

CameraMark PreviewPanel::cameraMark() const {
    CameraMark mark;
    mark.shown = shown_ && orbitSet_;
    mark.camera = orbitCamera(orbit_);
    mark.aspect = picture_.size.y > 0.0 ? picture_.size.x / picture_.size.y : 1.0;
    return mark;
}
