// The 3D preview beside the plan: the map as the viewer shows it, drawn by
// the viewer's own renderer (gl/preview.h) into a picture of its own, with a
// camera the author steers (orbit, zoom, fly), and the bar between plan and
// preview that shares the room. The picture is drawn again only when what it
// shows changed (the document or the drag result, the camera, the size): an
// idle editor draws nothing.
#pragma once

#include "editor/command_buttons.h"
#include "editor/input.h"
#include "editor/layout.h"
#include "editor/plan_panel.h"
#include "editor/session.h"
#include "world/orbit.h"

#include <memory>
#include <optional>
#include <string>

class Preview;

class PreviewPanel {
  public:
    PreviewPanel();
    ~PreviewPanel();
    PreviewPanel(const PreviewPanel&) = delete;
    PreviewPanel& operator=(const PreviewPanel&) = delete;

    bool shown() const { return shown_; }
    float share() const { return share_; }
    void toggle() { shown_ = !shown_; }
    void setShown(bool shown) { shown_ = shown; }
    void setShare(float share);
    bool flying() const { return flying_; }

    // A pointer event, or a key while flying (W, A, S and D steer the
    // camera); true when the preview used it.
    bool input(const InputEvent& event, const Layout& layout, double now);
    // Once a frame before the plan is drawn: the first camera, the camera
    // aimed at a new selection, a step of the flight.
    void update(const Session& session, const doc::Document& shown, double now);
    // Draws into its area (when shown); the command of a button pressed, or "".
    std::string draw(const Layout& layout, const doc::Document& shown, const std::string& mapPath,
                     const CommandButtons& buttons);

    CameraMark cameraMark() const;
    const OrbitView& orbit() const { return orbit_; }
    // Another document: the camera starts again, the data files are looked
    // for again.
    void reset();
    // Walking takes over: the pointer's drags end.
    void stopSteering();

    // The renderer, made on the first draw; walking draws with it too.
    Preview* renderer() { return scene_.get(); }
    // Its GL objects go while the context is still current.
    void releaseGL();

  private:
    void resetOrbit(const Session& session, const MapState& map);
    void aimAtSelection(const Session& session, const MapState& map);

    std::unique_ptr<Preview> scene_;
    std::optional<std::string> dataFor_; // the map path whose data the renderer has
    std::string problem_;
    bool shown_ = true;
    float share_ = 0.5f; // of the room between the side panels
    Rect picture_;       // under the buttons, where it was last drawn
    OrbitView orbit_;
    bool orbitSet_ = false;
    doc::Selection aimed_;
    bool orbiting_ = false;
    bool flying_ = false;
    bool splitting_ = false;
    bool flyKeys_[4] = {}; // W, A, S, D
    double flownAt_ = 0.0;
    glm::dvec2 dragFrom_{0.0, 0.0};
};
