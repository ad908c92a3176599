/*
 * Turns pointer and key events into camera motion, clicks and height steps, and draws the map
 * picture with a highlight over the surface under the pointer. input() changes the orbit or leaves
 * a click, wheel count or height drop in a slot that the matching take method empties. update()
 * has to run before draw(), since it sets the first orbit, and draw() records the picture's
 * rectangle and the tables it shows. pick() reads both of these, so between two draws the hover is
 * worked out against what is on screen. The steering flags gate pick(), which is why input()
 * clears them before it picks on a release.
 */
#include "editor/preview_panel.h"

#include "editor/selection.h"
#include "gl/preview.h"
#include "map/pick.h"
#include "world/ball.h"
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <imgui.h>

namespace {

constexpr float PREVIEW_DISTANCE = 6.0f; // the first orbit: this far in front of the start eye

const ImU32 SPLITTER = IM_COL32(60, 62, 70, 255);
const ImU32 HOVER_FILL = IM_COL32(255, 225, 60, 70);
const ImU32 HOVER_EDGE = IM_COL32(255, 225, 60, 255);

constexpr double CLICK_SLACK = 4.0; // pixels the pointer may move in a click

// The part of the segment a..b (clip space) in front of the near plane.
bool clipNear(glm::vec4& a, glm::vec4& b) {
    // In clip space a point is in front of the near plane when z + w is at least 0, so this sum
    // serves as a signed distance to it.
    const float da = a.z + a.w;
    const float db = b.z + b.w;
    if (da < 0.0f && db < 0.0f) {
        return false;
    }
    if (da < 0.0f) {
        // The distance changes linearly along the segment, so da / (da - db) is the fraction at
        // which it reaches zero. With da = -1 and db = 3 that is 0.25, and a moves a quarter of
        // the way towards b. The end in front stays as it was.
        a = a + (b - a) * (da / (da - db));
    } else if (db < 0.0f) {
        b = b + (a - b) * (db / (db - da));
    }
    return true;
}

} // namespace

// The constructor and destructor are defined here because the header only declares Preview, and
// the unique_ptr to it needs the complete type to delete it.
PreviewPanel::PreviewPanel() = default;
PreviewPanel::~PreviewPanel() = default;

// A later draw() makes a new renderer and loads its data again, so nothing else has to be reset
// here.
void PreviewPanel::releaseGL() {
    scene_.reset();
}

void PreviewPanel::setShare(float share) {
    share_ = std::clamp(share, MIN_PREVIEW_SHARE, MAX_PREVIEW_SHARE);
}

// Only marks the state as stale: the next update() computes the orbit and the next draw() loads
// the data. Until then pick() finds nothing and cameraMark() reports itself as not visible.
void PreviewPanel::reset() {
    orbitSet_ = false;
    dataFor_.reset();
}

void PreviewPanel::stopSteering() {
    orbiting_ = flying_ = splitting_ = false;
    // Key releases are ignored once flying has ended, so a key left set here would still count as
    // held when the next flight starts.
    std::fill(std::begin(flyKeys_), std::end(flyKeys_), false);
}

// The preview opens on the viewer's start view, orbiting a point in front.
void PreviewPanel::resetOrbit(const MapState& map) {
    const Camera start;
    // The eye height comes from the map at the start's x and z rather than from the start camera's
    // own y.
    const glm::vec3 eye(start.position.x, settledEyeHeight(map, start.position.x, start.position.z),
                        start.position.z);
    orbit_ = OrbitView();
    orbit_.yaw = start.yaw;
    orbit_.pitch = 0.0f;
    orbit_.distance = PREVIEW_DISTANCE;
    orbit_.target = eye + start.front * PREVIEW_DISTANCE;
    orbitSet_ = true;
}

// Takes the box around all points of the selected items and hands it, with the current orbit, to
// framedFromInside(). When no item yields a point it returns false and leaves the orbit and the
// visibility alone; otherwise it also shows a hidden preview.
bool PreviewPanel::frameSelection(const Session& session, const ShownDocument& shown) {
    const doc::Selection& selection = session.selection();
    // The corners start inside out, so the first point replaces both. They mean nothing until a
    // point is found, which `any` records.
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
        return false;
    }
    orbit_ = framedFromInside(shown.tables()->compiled.map, low, high, orbit_);
    orbitSet_ = true;
    visible_ = true;
    return true;
}

// There is one slot, so a second click before this is called replaces the first, whereas wheel
// steps add up: two up and one down give 1.
std::optional<PreviewPanel::Click> PreviewPanel::takeClick() {
    std::optional<Click> click = click_;
    click_.reset();
    return click;
}

int PreviewPanel::takeHeightWheel() {
    const int steps = heightWheel_;
    heightWheel_ = 0;
    return steps;
}

std::optional<PreviewPanel::HeightDrag> PreviewPanel::takeHeightDrop() {
    std::optional<HeightDrag> drop = heightDrop_;
    heightDrop_.reset();
    return drop;
}

// The surface on the camera's ray through the pointer, while the pointer is
// on the picture and the camera is not being steered.
void PreviewPanel::pick() {
    // Returning before the resets keeps the last surface during a drag, so a height drag goes on
    // highlighting the surface it began on.
    if (orbiting_ || flying_ || splitting_ || heightDrag_) {
        return;
    }
    under_.reset();
    hovered_.reset();
    if (!visible_ || !orbitSet_ || !drawn_ || !picture_.contains(pointer_)) {
        return;
    }
    // Window coordinates become picture coordinates: a pointer at (310, 90) over a picture at
    // (300, 50) gives (10, 40).
    const glm::vec2 at(float(pointer_.x - picture_.at.x), float(pointer_.y - picture_.at.y));
    const glm::vec2 size(float(picture_.size.x), float(picture_.size.y));
    const std::optional<SurfaceHit> hit =
        pick_surface(drawn_->mesh, drawn_->surfaces, pixelRay(orbitCamera(orbit_), at, size));
    if (hit) {
        // The same hit is kept in two forms: the mesh's own surface, which drawHighlight()
        // compares with the triangles, and the document's surface, which clicks and height drags
        // hand out.
        under_ = hit->surface;
        hovered_ = doc_surface(drawn_->compiled, hit->surface);
    }
}

bool PreviewPanel::input(const InputEvent& event, const Layout& layout, double now) {
    // As on the plan, Escape and Ctrl+Z give up a height drag, and only that:
    // the history stays as it was.
    if (heightDrag_ && event.kind == InputKind::KeyDown &&
        (event.key == EditorKey::Escape ||
         (event.key == EditorKey::Z && (event.mods & plan::MOD_CONTROL) != 0))) {
        heightDrag_.reset();
        return true;
    }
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
    const bool overPicture = visible_ && picture_.contains(event.at);
    const glm::dvec2 delta = event.at - dragFrom_;
    if (event.kind != InputKind::Focus && event.kind != InputKind::Char) {
        pointer_ = event.at;
    }
    if (heightDrag_) {
        if (event.kind == InputKind::Move) {
            // Window y grows downwards, so moving up gives positive steps. They are counted from
            // the press and not added up, so returning to the start gives 0. From y 300 to 270
            // with 12 pixels a step is 2.5, which lround takes to 3.
            heightDrag_->steps = int(std::lround((heightFrom_ - event.at.y) / heightStepPixels_));
        } else if (event.kind == InputKind::ButtonUp && event.button == MouseButton::Left) {
            heightDrop_ = heightDrag_;
            heightDrag_.reset();
            // The drag is cleared first, because pick() does nothing while one is under way.
            pick();
        }
        return true;
    }
    switch (event.kind) {
    case InputKind::ButtonDown:
        if (visible_ && layout.splitter.contains(event.at) && event.button == MouseButton::Left) {
            splitting_ = true;
        } else if (overPicture && event.button == MouseButton::Left &&
                   (event.mods & plan::MOD_CONTROL) != 0) {
            // A height to drag; elsewhere Ctrl+drag orbits as a plain drag does.
            pick();
            // The pick just above makes hovered_ belong to this press. A surface without a height
            // falls through to an orbit that sets no pressedAt_, so it turns from the first move.
            if (hovered_ && surface_height(*hovered_)) {
                heightDrag_ = HeightDrag{*hovered_, 0};
                heightFrom_ = event.at.y;
                heightStepPixels_ = 12.0f * layout.scale;
                return true;
            }
            orbiting_ = true;
        } else if (overPicture && event.button == MouseButton::Left) {
            orbiting_ = true;
            pressedAt_ = event.at;
            pressAdds_ = (event.mods & plan::MOD_SHIFT) != 0;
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
            // Cleared before the pick below, which would otherwise return early and leave the
            // click with an old surface.
            orbiting_ = splitting_ = false;
            if (pressedAt_ && glm::length(event.at - *pressedAt_) <= CLICK_SLACK) {
                pick();
                click_ = Click{hovered_, pressAdds_};
            }
            pressedAt_.reset();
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
            // dragFrom_ is not moved on while within the slack. Pressed at x 100, a move to 103
            // does nothing, and one to 106 turns by the full 6 pixels. pressedAt_ is then dropped,
            // so coming back to the start no longer makes a click.
            if (pressedAt_ && glm::length(event.at - *pressedAt_) <= CLICK_SLACK) {
                return true; // still a click: the turn counts from the press once it is a drag
            }
            pressedAt_.reset();
            orbit_ = orbited(orbit_, float(delta.x), float(delta.y));
        } else if (flying_) {
            orbit_ = lookedAround(orbit_, float(delta.x), float(delta.y));
        } else {
            // A plain move updates the hover but is reported as unused, so the caller can still
            // pass it on.
            pick();
            return false;
        }
        dragFrom_ = event.at;
        return true;
    case InputKind::Scroll:
        if (!overPicture) {
            return false;
        }
        if ((event.mods & plan::MOD_CONTROL) != 0) {
            pick();
            // Only the wheel's sign counts, so an event of 0.3 and one of 3.0 are both one step.
            heightWheel_ += event.wheel > 0.0 ? 1 : event.wheel < 0.0 ? -1 : 0;
            return true;
        }
        orbit_ = zoomed(orbit_, float(event.wheel));
        return true;
    default:
        return false;
    }
}

void PreviewPanel::update(const ShownDocument& shown, double now) {
    if (!orbitSet_) {
        resetOrbit(shown.tables()->compiled.map);
    }
    if (flying_ &&
        std::find(std::begin(flyKeys_), std::end(flyKeys_), true) != std::end(flyKeys_)) {
        // The step is capped at a tenth of a second, so after a stall of half a second the camera
        // doesn't leap ahead.
        const float dt = std::clamp(float(now - flownAt_), 0.0f, 0.1f);
        // flyKeys_ is stored as W, A, S, D but passed as W, S, A, D, hence the indices 0, 2, 1, 3.
        orbit_ = flown(orbit_, flyKeys_[0], flyKeys_[2], flyKeys_[1], flyKeys_[3], dt);
    }
    // Set on every call, flying or not, so that the next step covers only the time since the last
    // update.
    flownAt_ = now;
}

void PreviewPanel::draw(const Layout& layout, const ShownDocument& shown,
                        const std::string& mapPath, const CommandButtons& buttons) {
    const Rect& area = layout.preview;
    const float scale = layout.scale;
    // This and the data loading come before the visibility check, so renderer() has something to
    // return even while the preview is hidden. A new renderer holds no data, so dataFor_ is
    // cleared to force a load.
    if (!scene_) {
        scene_ = std::make_unique<Preview>();
        dataFor_.reset();
    }
    if (!dataFor_ || *dataFor_ != mapPath) {
        // Recorded before the load is tried, so a failure is not repeated every frame. Its message
        // stays until the path changes, reset() is called or the renderer is made anew.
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
    if (!visible_) {
        under_.reset();
        hovered_.reset();
        return;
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
    buttons.button("walk");
    ImGui::SameLine();
    buttons.button("open_in_viewer");
    const ImVec2 imageAt = ImGui::GetCursorScreenPos();
    picture_.at = {imageAt.x, imageAt.y};
    // The picture takes what the buttons leave: an area from y 40 and 600 high, with the cursor at
    // 64, leaves 576. The minimum of 1 keeps the height from reaching zero in a very low panel.
    picture_.size = {size.x, std::max(1.0f, origin.y + size.y - imageAt.y)};

    // A document that does not fit the tables leaves the last picture's mesh.
    drawn_ = shown.tables();
    if (drawn_->fits) {
        scene_->setMesh(drawn_->mesh, drawn_->revision);
    }
    // Picks again even if the pointer is still, since the tables, the camera or the picture's
    // place may have changed since the last event.
    pick();
    PreviewFrame frame;
    // ImGui's units are scaled to framebuffer pixels, so a picture 600 wide at a scale of 2 is
    // rendered 1200 wide.
    frame.width = int(std::lround(picture_.size.x * io.DisplayFramebufferScale.x));
    frame.height = int(std::lround(picture_.size.y * io.DisplayFramebufferScale.y));
    frame.camera = orbitCamera(orbit_);
    frame.ballPosition = ballStartPosition(Camera().position);
    scene_->draw(frame);
    if (scene_->texture() != 0) {
        // The v coordinates run from 1 to 0 because OpenGL's texture rows start at the bottom. The
        // highlight is drawn after the image and in the same window, which puts it on top.
        ImGui::Image(ImTextureID(std::intptr_t(scene_->texture())),
                     ImVec2(float(picture_.size.x), float(picture_.size.y)), ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f));
        drawHighlight(picture_);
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
}

CameraMark PreviewPanel::cameraMark() const {
    CameraMark mark;
    mark.visible = visible_ && orbitSet_;
    mark.camera = orbitCamera(orbit_);
    // A picture without height, as before the first draw, gives an aspect of 1 instead of a
    // division by zero.
    mark.aspect = picture_.size.y > 0.0 ? picture_.size.x / picture_.size.y : 1.0;
    return mark;
}

// The hovered surface's triangles, projected as the picture was drawn,
// filled over it and outlined along the edges they do not share.
void PreviewPanel::drawHighlight(const Rect& picture) const {
    const std::optional<MeshSurface>& surface = under_;
    if (!surface || !drawn_ || picture.size.x <= 0.0 || picture.size.y <= 0.0) {
        return;
    }
    const Camera camera = orbitCamera(orbit_);
    const glm::mat4 clip = projectionMatrix(int(picture.size.x), int(picture.size.y), camera.zoom) *
                           viewMatrix(camera);
    // Divides by w and maps -1..1 to the picture, turning y over: x 0 lands in the middle and y 1
    // at the top edge. Points must be clipped to the near plane first, as w may be zero or
    // negative behind it.
    auto screen = [&](const glm::vec4& c) {
        return ImVec2(float(picture.at.x + (c.x / c.w + 1.0) * 0.5 * picture.size.x),
                      float(picture.at.y + (1.0 - c.y / c.w) * 0.5 * picture.size.y));
    };
    std::vector<glm::vec3> corners;
    for (std::size_t t = 0; t < drawn_->surfaces.size(); ++t) {
        if (drawn_->surfaces[t] == *surface) {
            for (int v = 0; v < 3; ++v) {
                // The mesh has no index list: triangle t owns vertices 3t to 3t + 2, and surfaces
                // has one entry for each triangle.
                corners.push_back(drawn_->mesh[3 * t + v].position);
            }
        }
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ImVec2(float(picture.at.x), float(picture.at.y)),
                       ImVec2(float(picture.end().x), float(picture.end().y)), true);
    std::vector<ImVec2> polygon;
    // Without anti-aliasing the triangles' fills meet without a seam.
    const ImDrawListFlags flags = list->Flags;
    list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        // The triangle clipped to the near plane: at most four corners.
        polygon.clear();
        // Walks the edges from the previous corner to this one, adding the crossing point if the
        // edge passes the near plane, then this corner if it is in front. One corner behind gives
        // four points, two behind give three and all behind give none.
        for (int e = 0; e < 3; ++e) {
            const glm::vec4 from = clip * glm::vec4(corners[t + (e + 2) % 3], 1.0f);
            const glm::vec4 to = clip * glm::vec4(corners[t + e], 1.0f);
            const float df = from.z + from.w;
            const float dt = to.z + to.w;
            if ((df < 0.0f) != (dt < 0.0f)) {
                polygon.push_back(screen(from + (to - from) * (df / (df - dt))));
            }
            if (dt >= 0.0f) {
                polygon.push_back(screen(to));
            }
        }
        if (polygon.size() >= 3) {
            list->AddConvexPolyFilled(polygon.data(), int(polygon.size()), HOVER_FILL);
        }
    }
    list->Flags = flags;
    // An edge is left out when another triangle of the surface has the same two ends in either
    // order. For a rectangle of two triangles the diagonal goes and the four sides stay. The
    // positions are compared exactly, so corners that differ even slightly count as separate
    // edges. The search covers all pairs of triangles, so its cost grows with the square of their
    // number.
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const glm::vec3& p = corners[t + e];
            const glm::vec3& q = corners[t + (e + 1) % 3];
            bool shared = false;
            for (std::size_t u = 0; u + 2 < corners.size() && !shared; u += 3) {
                for (int f = 0; f < 3 && u != t; ++f) {
                    const glm::vec3& r = corners[u + f];
                    const glm::vec3& w = corners[u + (f + 1) % 3];
                    shared = shared || (p == w && q == r) || (p == r && q == w);
                }
            }
            glm::vec4 a = clip * glm::vec4(p, 1.0f);
            glm::vec4 b = clip * glm::vec4(q, 1.0f);
            // clipNear() moves the ends in place, so a line partly behind the camera is drawn only
            // up to the near plane.
            if (!shared && clipNear(a, b)) {
                list->AddLine(screen(a), screen(b), HOVER_EDGE, 2.0f);
            }
        }
    }
    list->PopClipRect();
}
