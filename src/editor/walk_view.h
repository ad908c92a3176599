// Walking the map in the whole window, as the viewer does: its camera,
// walking, floor following, jump, wireframe toggle and ball (world/walk.h),
// on the shown document's tables, taken again when its revision changes
// under the walk (an edit at the crosshair: the eye follows the new floor).
// A crosshair in the middle marks the surface the edits there act on.
#pragma once

#include "editor/session.h"
#include "editor/shaping.h"
#include "editor/shown_document.h"
#include "world/walk.h"

#include <glm/vec2.hpp>
#include <memory>
#include <optional>

class Preview;

class WalkView {
  public:
    explicit WalkView(Session& session) : session_(session) {}

    bool walking() const { return walking_; }
    // From the map point `at` facing `yaw` (the camera's degrees), at the
    // timer's `now`; refused in the status line when the document does not
    // fit the viewer's tables.
    void start(const ShownDocument& shown, glm::vec2 at, float yaw, double now);
    void stop();
    // True once, in the frame after the walk ended: that frame's events
    // were the walk's.
    bool ended();

    // One of the viewer's frames: the walking keys as held now (polled as
    // the viewer polls them) at the timer's `now`.
    void frame(const KeyStates& keys, double now);
    // The cursor's and the wheel's motion turn and zoom the camera.
    void cursor(double x, double y);
    void wheel(double yoffset);

    // The shown document's tables again when they changed and fit, the walk
    // going on where it is (on the last that fit when they do not).
    void refresh(const ShownDocument& shown);
    // The surface at the crosshair: the camera's ray.
    std::optional<DocSurface> atCrosshair() const;

    void draw(Preview* renderer) const;

  private:
    Session& session_;
    bool walking_ = false;
    bool ended_ = false;
    WalkState walk_;
    bool wireframe_ = false;
    std::shared_ptr<const ShownTables> walked_;
};
