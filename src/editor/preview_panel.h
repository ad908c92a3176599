// The 3D preview beside the plan: the map as the viewer shows it, drawn by
// the viewer's own renderer (gl/preview.h) into a picture of its own, with a
// camera the author steers (orbit, zoom, fly), and the bar between plan and
// preview that shares the room. The picture is drawn again only when what it
// shows changed (the document or the drag result, the camera, the size): an
// idle editor draws nothing. The camera stays where the author left it; only
// frameSelection() moves it to the selection.
//
// Editing in it: the surface under the pointer is picked from the camera's
// ray (map/pick.h) and outlined over the picture, which stays the viewer's. A
// click (the pointer still) asks to select it, Ctrl+wheel to raise or lower
// it, and a drag with Ctrl held moves its height in steps, shown live and
// given to the editor when released.
#pragma once

#include "editor/command_buttons.h"
#include "editor/input.h"
#include "editor/layout.h"
#include "editor/plan_panel.h"
#include "editor/session.h"
#include "editor/shaping.h"
#include "editor/shown_document.h"
#include "world/orbit.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Preview;

class PreviewPanel {
  public:
    PreviewPanel();
    ~PreviewPanel();
    PreviewPanel(const PreviewPanel&) = delete;
    PreviewPanel& operator=(const PreviewPanel&) = delete;

    bool visible() const { return visible_; }
    float share() const { return share_; }
    void toggle() { visible_ = !visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void setShare(float share);
    bool flying() const { return flying_; }

    // A pointer event, or a key while flying (W, A, S and D steer the
    // camera); true when the preview used it.
    bool input(const InputEvent& event, const Layout& layout, double now);
    // Once a frame before the plan is drawn: the first camera, a step of the
    // flight.
    void update(const ShownDocument& shown, double now);
    // Looks at the selection from inside the map, at the eye height; false
    // when nothing is selected.
    bool frameSelection(const Session& session, const ShownDocument& shown);
    // Draws into its area (when visible): the shown document's mesh, given to
    // the renderer when its revision is new, and picked from until the next
    // draw; a button pressed asks for its command.
    void draw(const Layout& layout, const ShownDocument& shown, const std::string& mapPath,
              const CommandButtons& buttons);

    // The surface under the pointer, as of the last pick.
    const std::optional<DocSurface>& hovered() const { return hovered_; }
    // A click on the picture with the pointer still: what it was on (none:
    // the clear colour) and whether Shift was held. Taken once.
    struct Click {
        std::optional<DocSurface> surface;
        bool adding = false;
    };
    std::optional<Click> takeClick();
    // Ctrl+wheel steps over the picture since the last call (up: positive).
    int takeHeightWheel();
    // The Ctrl+drag of a height: the surface and the steps so far; and, once,
    // where it ended when the button was let go.
    struct HeightDrag {
        DocSurface surface;
        int steps = 0;
    };
    const std::optional<HeightDrag>& heightDrag() const { return heightDrag_; }
    std::optional<HeightDrag> takeHeightDrop();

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
    void resetOrbit(const MapState& map);
    void pick();
    void drawHighlight(const Rect& picture) const;

    std::unique_ptr<Preview> scene_;
    std::optional<std::string> dataFor_; // the map path whose data the renderer has
    std::string problem_;
    bool visible_ = true;
    float share_ = 0.5f; // of the room between the side panels
    Rect picture_;       // under the buttons, where it was last drawn
    OrbitView orbit_;
    bool orbitSet_ = false;
    bool orbiting_ = false;
    bool flying_ = false;
    bool splitting_ = false;
    bool flyKeys_[4] = {}; // W, A, S, D
    double flownAt_ = 0.0;
    glm::dvec2 dragFrom_{0.0, 0.0};

    std::shared_ptr<const ShownTables> drawn_; // what the picture shows, for picking
    glm::dvec2 pointer_{-1.0, -1.0};
    std::optional<MeshSurface> under_; // by the tables' slots
    std::optional<DocSurface> hovered_;
    std::optional<glm::dvec2> pressedAt_; // a left press that may be a click
    bool pressAdds_ = false;
    std::optional<Click> click_;
    int heightWheel_ = 0;
    std::optional<HeightDrag> heightDrag_;
    std::optional<HeightDrag> heightDrop_;
    double heightFrom_ = 0.0; // the drag's first window y
    float heightStepPixels_ = 12.0f;
};
