// The editor behind the window: the document and its history, the plan's
// view and tools, the panels, the files and the recovery file. The shell
// (main.cpp) owns the window and feeds it input events in the order they
// came; everything here is drawn with ImGui.
//
// Positions of input events are ImGui's: window coordinates, (0, 0) the
// top-left corner.
#pragma once

#include "document/document.h"
#include "document/problems.h"
#include "editor/edits.h"
#include "editor/file_dialogs.h"
#include "editor/file_side.h"
#include "editor/input.h"
#include "editor/session.h"
#include "files/viewer_folder.h"
#include "plan/hit.h"
#include "plan/tools.h"
#include "plan/view.h"
#include "world/orbit.h"
#include "world/walk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Preview;
struct ImDrawList;

// The layout, in pixels at content scale 1; the plan takes what is left.
constexpr float LEFT_PANEL_WIDTH = 250.0f;
constexpr float RIGHT_PANEL_WIDTH = 340.0f;

class Editor {
  public:
    // Will open `path` (or start a new map there when there is no such
    // file), or an untitled map when it is empty, at openPending(): the
    // shell shows the window first. Writes nothing.
    explicit Editor(std::string path);
    void openPending();

    // The window got the focus: the file may have changed on disk.
    void focused();
    // A signal ends the editor: the unsaved work goes to the recovery file.
    // What was done, for standard error.
    std::string endBySignal(int signal);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The preview's GL objects go while the context is still current.
    void releaseGL();

    // Builds one frame of the interface from the events since the last one;
    // true when the document or the view changed (more frames to settle).
    bool frame(const std::vector<InputEvent>& events, float scale);

    // Work between frames (the recovery file); true when it wants a frame.
    bool tick(double now);
    // A dialog fades the window behind it in over a few frames.
    // Walking and flying the preview's camera animate too.
    bool animating() const {
        return now_ < animateUntil_ || fileDialogs_.animating(now_) || walking_ || flying_;
    }
    bool dragging() const { return select_.dragging(); }

    // The window's close button: asks first when there are unsaved changes.
    void requestClose();

    // Walking the map in the whole window, as the viewer does: one frame with
    // the walking keys as held now (polled as the viewer polls them) and the
    // frame's time. The shell captures the cursor while walking() and gives
    // the cursor's and the wheel's motion to the camera, as the viewer does.
    bool walking() const { return walking_; }
    void walkFrame(const KeyStates& keys, float dt);

    // Files dropped on the window: the first is opened (asking first when
    // there are unsaved changes).
    void dropped(const std::vector<std::string>& paths);
    bool quit() const { return files_.quit(); }

    std::string title() const { return files_.title(); }

  private:
    // The document.
    const doc::Document& document() const { return session_.document(); }
    const Session::Derived& derived() const { return session_.derived(); }
    void refresh();
    void status(const std::string& text, bool refusal = false) { session_.status(text, refusal); }
    void opened();

    // Input on the plan.
    void handle(const InputEvent& event);
    bool overPlan(glm::dvec2 at) const;
    plan::ToolContext context(int mods) const;
    glm::dvec2 mapAt(glm::dvec2 windowAt) const;
    void takeAction(const plan::ToolAction& action);
    void updateDragPreview();
    void frameMap();
    void setTool(plan::Tool tool);

    // The preview, walking and the real viewer (preview_panel.cpp).
    bool compiledShown(MapState& map) const;
    void resetOrbit();
    void aimAtSelection();
    bool overPreview(glm::dvec2 at) const;
    bool overSplitter(glm::dvec2 at) const;
    float planWidth(float area) const;
    bool previewInput(const InputEvent& event);
    void drawPreview();
    void drawCameraMarker(ImDrawList* list) const;
    void walkFromHere();
    void startWalk(glm::vec2 at, float yaw);
    void stopWalking();
    bool drawWalk(const std::vector<InputEvent>& events);
    void openInViewer();
    bool viewerEnded();

    // Panels (panels.cpp) and the plan (plan_draw.cpp).
    void drawMenu();
    void drawLeftPanel();
    void drawRightPanel();
    void drawStatus();
    void drawModals();
    void drawPlan();
    void focusProblem(const doc::Problem& problem);
    // The fill of a floor height, by its rank among the map's floors.
    unsigned floorColour(float floor) const;

    Session session_;
    FileSide files_{session_};
    FileDialogs fileDialogs_{files_};
    // The revision whose drag and caches these are.
    std::uint64_t cachedRevision_ = ~std::uint64_t(0);

    // A drag in progress is shown as the document it would give.
    std::optional<DragResult> preview_;

    plan::Tool tool_ = plan::Tool::Select;
    plan::SelectTool select_;
    plan::DrawTool draw_;
    doc::DrawOptions drawOptions_;
    std::string drawRefusal_;

    plan::View view_;
    bool viewFramed_ = false;
    glm::dvec2 planOrigin_{0.0, 0.0}; // the plan's top-left corner in the window
    glm::dvec2 cursor_{0.0, 0.0};     // window coordinates
    int mods_ = 0;
    bool panning_ = false;
    glm::dvec2 panFrom_{0.0, 0.0};
    float scale_ = 1.0f;

    bool helpShown_ = false;
    bool openHelp_ = false; // the help is to be opened this frame

    double now_ = 0.0;
    double animateUntil_ = 0.0;
    bool changed_ = false;

    // The preview beside the plan.
    std::unique_ptr<Preview> scene_;
    std::optional<std::string> sceneDataFor_; // the map path whose data the preview has
    std::string sceneProblem_;
    bool showPreview_ = true;
    float previewShare_ = 0.5f; // of the area between the panels
    float planAreaWidth_ = 1.0f;
    double splitterX_ = 0.0;
    glm::dvec2 previewOrigin_{0.0, 0.0}; // the picture's top-left corner in the window
    glm::dvec2 previewSize_{1.0, 1.0};
    OrbitView orbit_;
    bool orbitSet_ = false;
    doc::Selection aimedSelection_;
    bool orbiting_ = false;
    bool flying_ = false;
    bool splitting_ = false;
    bool flyKeys_[4] = {}; // W, A, S, D
    double flownAt_ = 0.0;
    glm::dvec2 dragFrom_{0.0, 0.0};

    // Walking.
    bool walking_ = false;
    bool walkEnded_ = false; // in the frame that ended it: its events were the walk's
    Ball ball_;
    bool wireframe_ = false;
    MapState ownersMap_{};

    ViewerRun viewerRun_;
};
