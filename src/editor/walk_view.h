// Walking the map in the whole window, as the viewer does: its camera,
// walking, floor following, jump, wireframe toggle and ball (world/walk.h),
// on the tables of the document as it was when the walk began.
#pragma once

#include "editor/session.h"
#include "map/map.h"
#include "world/walk.h"

#include <glm/vec2.hpp>

class Preview;

class WalkView {
  public:
    explicit WalkView(Session& session) : session_(session) {}

    bool walking() const { return walking_; }
    // From the map point `at` facing `yaw` (the camera's degrees), at the
    // timer's `now`; refused in the status line when the document does not
    // fit the viewer's tables.
    void start(const doc::Document& shown, glm::vec2 at, float yaw, double now);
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

    void draw(Preview* renderer) const;

  private:
    Session& session_;
    bool walking_ = false;
    bool ended_ = false;
    WalkState walk_;
    bool wireframe_ = false;
    MapState map_{};
};
