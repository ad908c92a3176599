// The 3D preview beside the plan, walking the map from anywhere, and the map
// handed to the real viewer: all three through the viewer's own code (the
// renderer of gl/preview.h, the walking frame of world/walk.h, the scratch
// folder of files/viewer_folder.h).
//
// The preview's picture is drawn again only when what it shows changed (the
// document or the drag's document, its camera, its size): an idle editor
// draws nothing.
#include "editor.h"

#include "editor/selection.h"
#include "gl/preview.h"
#include "world/ball.h"
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <imgui.h>

namespace {

constexpr float SPLITTER_WIDTH = 6.0f; // between plan and preview, at content scale 1
constexpr float MIN_SHARE = 0.1f;
constexpr float MAX_SHARE = 0.95f;
constexpr float PREVIEW_DISTANCE = 6.0f; // the first orbit: this far in front of the start eye

const ImU32 CAMERA_MARK = IM_COL32(180, 140, 255, 255);
const ImU32 SPLITTER = IM_COL32(60, 62, 70, 255);

// The compiled map stands in the loaded map (`state`) for the lookups that
// read it, and the editor's own is given back after.
class MapStandIn {
  public:
    explicit MapStandIn(const MapState& map) : saved_(state) { state = map; }
    ~MapStandIn() { state = saved_; }
    MapStandIn(const MapStandIn&) = delete;
    MapStandIn& operator=(const MapStandIn&) = delete;

  private:
    MapState saved_;
};

} // namespace

Editor::~Editor() = default;

void Editor::releaseGL() {
    scene_.reset();
}

bool Editor::compiledShown(MapState& map) const {
    doc::Compiled compiled;
    std::string reason;
    if (!doc::compile_document(preview_ ? preview_->document : document(), compiled, reason)) {
        return false;
    }
    map = compiled.map;
    return true;
}

// The preview opens on the viewer's start view, orbiting a point in front.
void Editor::resetOrbit() {
    MapState map{};
    compiledShown(map);
    const MapStandIn standIn(map);
    const Camera start;
    const glm::vec3 eye(start.position.x, settledEyeHeight(start.position.x, start.position.z),
                        start.position.z);
    orbit_ = OrbitView();
    orbit_.yaw = start.yaw;
    orbit_.pitch = 0.0f;
    orbit_.distance = PREVIEW_DISTANCE;
    orbit_.target = eye + start.front * PREVIEW_DISTANCE;
    orbitSet_ = true;
    aimedSelection_ = session_.selection();
}

// A new selection becomes what the camera orbits: the middle of its corners,
// at the eye height over the floor there.
void Editor::aimAtSelection() {
    const doc::Selection& selection = session_.selection();
    if (selection == aimedSelection_) {
        return;
    }
    aimedSelection_ = selection;
    glm::vec2 low(1e30f);
    glm::vec2 high(-1e30f);
    bool any = false;
    for (const plan::Item& item : items_of(document(), session_.selection())) {
        for (const glm::vec2& p : plan::item_points(derived().geometry, item)) {
            low = glm::min(low, p);
            high = glm::max(high, p);
            any = true;
        }
    }
    if (!any) {
        return;
    }
    const glm::vec2 middle = (low + high) * 0.5f;
    MapState map{};
    compiledShown(map);
    const MapStandIn standIn(map);
    const int s = get_sector_at(middle.x, middle.y);
    const float eye = s < 0 ? EYE_HEIGHT : state.sectors.items[s].floor_height + EYE_HEIGHT;
    orbit_ = aimedAt(orbit_, {middle.x, eye, middle.y});
}

bool Editor::overPreview(glm::dvec2 at) const {
    const glm::dvec2 local = at - previewOrigin_;
    return showPreview_ && local.x >= 0.0 && local.y >= 0.0 && local.x < previewSize_.x &&
           local.y < previewSize_.y;
}

bool Editor::overSplitter(glm::dvec2 at) const {
    return showPreview_ && at.x >= splitterX_ && at.x < splitterX_ + SPLITTER_WIDTH * scale_ &&
           at.y >= planOrigin_.y && at.y < planOrigin_.y + view_.size.y;
}

// The part of the area between the panels that the plan takes.
float Editor::planWidth(float area) const {
    if (!showPreview_) {
        return area;
    }
    return std::max(1.0f, std::floor((area - SPLITTER_WIDTH * scale_) * (1.0f - previewShare_)));
}

bool Editor::previewInput(const InputEvent& event) {
    const bool ctrl = (event.mods & plan::MOD_CONTROL) != 0;
    const bool typing = ImGui::GetIO().WantTextInput;
    if (event.kind == InputKind::KeyDown || event.kind == InputKind::KeyUp) {
        const bool down = event.kind == InputKind::KeyDown;
        // Flying: W, A, S and D steer the camera, not the tools.
        if (flying_) {
            const EditorKey keys[] = {EditorKey::W, EditorKey::A, EditorKey::S, EditorKey::D};
            for (int i = 0; i < 4; ++i) {
                if (event.key == keys[i]) {
                    flyKeys_[i] = down;
                    return true;
                }
            }
        }
        if (!down || typing || event.repeat) {
            return false;
        }
        if (ctrl && event.key == EditorKey::R) {
            openInViewer();
            return true;
        }
        if (!ctrl && event.key == EditorKey::G) {
            walkFromHere();
            return true;
        }
        if (!ctrl && event.key == EditorKey::P) {
            showPreview_ = !showPreview_;
            changed_ = true;
            return true;
        }
        return false;
    }
    const glm::dvec2 delta = event.at - dragFrom_;
    switch (event.kind) {
    case InputKind::ButtonDown:
        if (overSplitter(event.at) && event.button == MouseButton::Left) {
            splitting_ = true;
        } else if (overPreview(event.at) && event.button == MouseButton::Left) {
            orbiting_ = true;
        } else if (overPreview(event.at) && event.button == MouseButton::Right) {
            flying_ = true;
            flownAt_ = now_;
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
            const float area = planAreaWidth_ - SPLITTER_WIDTH * scale_;
            const float planSide = float(event.at.x - planOrigin_.x);
            previewShare_ =
                std::clamp(1.0f - planSide / std::max(area, 1.0f), MIN_SHARE, MAX_SHARE);
        } else if (orbiting_) {
            orbit_ = orbited(orbit_, float(delta.x), float(delta.y));
        } else if (flying_) {
            orbit_ = lookedAround(orbit_, float(delta.x), float(delta.y));
        } else {
            return false;
        }
        dragFrom_ = event.at;
        changed_ = true;
        return true;
    case InputKind::Scroll:
        if (!overPreview(event.at)) {
            return false;
        }
        orbit_ = zoomed(orbit_, float(event.wheel));
        changed_ = true;
        return true;
    default:
        return false;
    }
}

void Editor::drawPreview() {
    if (!scene_) {
        scene_ = std::make_unique<Preview>();
        sceneDataFor_.reset();
    }
    if (!sceneDataFor_ || *sceneDataFor_ != files_.path()) {
        sceneDataFor_ = files_.path();
        ViewerData data;
        std::vector<std::string> missing;
        sceneProblem_.clear();
        if (!findViewerData(dataFolders(files_.path()), data, missing)) {
            sceneProblem_ = missing.front();
        } else if (std::string error; !scene_->load(data, error)) {
            sceneProblem_ = error;
        }
    }
    if (!orbitSet_) {
        resetOrbit();
    }
    aimAtSelection();
    if (flying_ &&
        std::find(std::begin(flyKeys_), std::end(flyKeys_), true) != std::end(flyKeys_)) {
        const float dt = std::clamp(float(now_ - flownAt_), 0.0f, 0.1f);
        orbit_ = flown(orbit_, flyKeys_[0], flyKeys_[2], flyKeys_[1], flyKeys_[3], dt);
    }
    flownAt_ = now_;
    if (!showPreview_) {
        return;
    }

    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin(float(splitterX_ + SPLITTER_WIDTH * scale_), float(planOrigin_.y));
    const ImVec2 size(std::max(1.0f, float(planOrigin_.x + planAreaWidth_) - origin.x),
                      float(view_.size.y));
    ImGui::SetNextWindowPos(origin);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f * scale_, 0.0f));
    ImGui::Begin("Preview", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);
    if (ImGui::Button("Walk from here (G)")) {
        startWalk({orbitCamera(orbit_).position.x, orbitCamera(orbit_).position.z}, orbit_.yaw);
    }
    ImGui::SameLine();
    if (ImGui::Button("Open in the viewer (Ctrl+R)")) {
        openInViewer();
    }
    const ImVec2 imageAt = ImGui::GetCursorScreenPos();
    previewOrigin_ = {imageAt.x, imageAt.y};
    previewSize_ = {size.x, std::max(1.0f, origin.y + size.y - imageAt.y)};

    MapState map{};
    if (compiledShown(map)) {
        scene_->setMap(map);
    }
    PreviewFrame frame;
    frame.width = int(std::lround(previewSize_.x * io.DisplayFramebufferScale.x));
    frame.height = int(std::lround(previewSize_.y * io.DisplayFramebufferScale.y));
    frame.camera = orbitCamera(orbit_);
    frame.ballPosition = ballStartPosition(Camera().position);
    scene_->draw(frame);
    if (scene_->texture() != 0) {
        ImGui::Image(ImTextureID(std::intptr_t(scene_->texture())),
                     ImVec2(float(previewSize_.x), float(previewSize_.y)), ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f));
    }
    if (!sceneProblem_.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(imageAt.x + 4.0f * scale_, imageAt.y + 4.0f * scale_));
        ImGui::PushTextWrapPos(origin.x + size.x - 4.0f * scale_);
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", sceneProblem_.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();

    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddRectFilled(ImVec2(float(splitterX_), origin.y), ImVec2(origin.x, origin.y + size.y),
                        SPLITTER);
}

// Where the preview's camera stands on the plan, and what it sees.
void Editor::drawCameraMarker(ImDrawList* list) const {
    if (!showPreview_ || !orbitSet_) {
        return;
    }
    const Camera cam = orbitCamera(orbit_);
    const auto screen = [this](glm::dvec2 map) {
        const glm::dvec2 p = plan::to_screen(view_, map) + planOrigin_;
        return ImVec2(float(p.x), float(p.y));
    };
    const ImVec2 eye = screen({cam.position.x, cam.position.z});
    const double facing = std::atan2(double(cam.front.z), double(cam.front.x));
    // Half the horizontal field of view, from the preview's shape.
    const double aspect = previewSize_.y > 0.0 ? previewSize_.x / previewSize_.y : 1.0;
    const double half = std::atan(std::tan(double(cam.zoom) * 0.5 * DEG_TO_RAD) * aspect);
    const float reach = 36.0f * scale_;
    for (const double side : {-half, half}) {
        const ImVec2 end(eye.x + reach * float(std::cos(facing + side)),
                         eye.y + reach * float(std::sin(facing + side)));
        list->AddLine(eye, end, CAMERA_MARK, 1.5f * scale_);
    }
    list->AddCircleFilled(eye, 4.0f * scale_, CAMERA_MARK);
}

// ---- walking ----

void Editor::walkFromHere() {
    if (overPlan(cursor_)) {
        const glm::dvec2 at = mapAt(cursor_);
        // Facing up the plan, as the viewer starts.
        startWalk({float(at.x), float(at.y)}, Camera().yaw);
    } else {
        const Camera cam = orbitCamera(orbit_);
        startWalk({cam.position.x, cam.position.z}, orbit_.yaw);
    }
}

void Editor::startWalk(glm::vec2 at, float yaw) {
    MapState map{};
    if (!compiledShown(map)) {
        status("Nothing to walk: the map does not fit the viewer's tables.", true);
        return;
    }
    if (!walking_) {
        ownersMap_ = state;
    }
    state = map;
    ball_ = startWalking(at, yaw);
    walking_ = true;
    wireframe_ = false;
    orbiting_ = flying_ = splitting_ = false;
    status(
        "Walking: W, A, S, D, Space to jump, H / F wireframe / filled, Escape back to the plan.");
}

void Editor::stopWalking() {
    if (!walking_) {
        return;
    }
    walking_ = false;
    walkEnded_ = true;
    state = ownersMap_;
    status("Back on the plan.");
}

void Editor::walkFrame(const KeyStates& keys, float dt) {
    if (!walking_) {
        return;
    }
    const InputActions actions = stepWalking(keys, dt, ball_);
    if (actions.polygonMode != PolygonMode::Unchanged) {
        wireframe_ = actions.polygonMode == PolygonMode::Line;
    }
    if (actions.close) {
        stopWalking();
    }
}

// The whole window shows the walk, as the viewer's window would.
bool Editor::drawWalk(const std::vector<InputEvent>& events) {
    if (!walking_) {
        return false;
    }
    // An Escape tapped between two polls of the keys still ends the walk.
    for (const InputEvent& event : events) {
        if (event.kind == InputKind::KeyDown && event.key == EditorKey::Escape) {
            stopWalking();
        }
    }
    if (!walking_) {
        return false;
    }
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
    if (scene_) {
        PreviewFrame frame;
        frame.width = int(std::lround(io.DisplaySize.x * io.DisplayFramebufferScale.x));
        frame.height = int(std::lround(io.DisplaySize.y * io.DisplayFramebufferScale.y));
        frame.camera = camera;
        frame.ballPosition = ball_.position;
        frame.wireframe = wireframe_;
        scene_->setMap(state);
        scene_->draw(frame);
        if (scene_->texture() != 0) {
            ImGui::Image(ImTextureID(std::intptr_t(scene_->texture())), io.DisplaySize,
                         ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        }
    }
    ImGui::End();
    return true;
}

// ---- the real viewer, and files dropped on the window ----

void Editor::openInViewer() {
    if (viewerRun_.running()) {
        status("The viewer is open already: close it first.", true);
        return;
    }
    ViewerData data;
    std::vector<std::string> missing;
    if (!findViewerData(dataFolders(files_.path()), data, missing)) {
        status("The viewer cannot start: " + missing.front(), true);
        return;
    }
    std::string error;
    if (!viewerRun_.start(programBeside("sectorwalk"), doc::write_document(document()), data,
                          error)) {
        status("The viewer cannot start: " + error, true);
        return;
    }
    status("The viewer runs on a copy of the map; the file is left alone.");
}

bool Editor::viewerEnded() {
    int exitStatus = 0;
    if (!viewerRun_.finished(exitStatus)) {
        return false;
    }
    if (exitStatus == 0) {
        status("The viewer was closed.");
    } else if (exitStatus == 255) {
        status("The viewer refused the map (see the problems).", true);
    } else {
        status("The viewer ended with status " + std::to_string(exitStatus) + ".", true);
    }
    return true;
}

void Editor::dropped(const std::vector<std::string>& paths) {
    if (paths.empty() || walking_) {
        return;
    }
    files_.dropped(paths);
}
