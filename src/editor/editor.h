// The editor behind the window: the document and its history, the plan's
// view and tools, the panels, the files and the recovery file. The shell
// (main.cpp) owns the window and feeds it input events in the order they
// came; everything here is drawn with ImGui.
//
// Positions of input events are ImGui's: window coordinates, (0, 0) the
// top-left corner.
#pragma once

#include "document/document.h"
#include "document/history.h"
#include "document/problems.h"
#include "files/viewer_run.h"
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

enum class InputKind { KeyDown, KeyUp, ButtonDown, ButtonUp, Move, Scroll, Focus };
enum class MouseButton { Left, Middle, Right, Other };

enum class EditorKey {
    None,
    Escape,
    Enter,
    Delete,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    F1,
    Home,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
};

struct InputEvent {
    InputKind kind = InputKind::Move;
    EditorKey key = EditorKey::None;
    bool repeat = false;
    MouseButton button = MouseButton::Other;
    double wheel = 0.0;
    glm::dvec2 at{0.0, 0.0}; // the pointer when it happened
    int mods = 0;            // MOD_* as held after the event
};

// The layout, in pixels at content scale 1; the plan takes what is left.
constexpr float LEFT_PANEL_WIDTH = 250.0f;
constexpr float RIGHT_PANEL_WIDTH = 340.0f;

class Editor {
  public:
    // Opens `path` (or starts a new map there when there is no such file), or
    // an untitled map when it is empty. Writes nothing.
    explicit Editor(std::string path);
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
    bool animating() const { return now_ < animateUntil_ || walking_ || flying_; }
    bool dragging() const { return select_.dragging(); }

    // The window's close button: asks first when there are unsaved changes.
    void requestClose();

    // Walking the map in the whole window, as the viewer does: one frame with
    // the walking keys as held now (polled as the viewer polls them) at the
    // timer's `now`. The shell captures the cursor while walking() and gives
    // the cursor's and the wheel's motion to the camera, as the viewer does.
    bool walking() const { return walking_; }
    void walkFrame(const KeyStates& keys, double now);
    void walkCursor(double x, double y);
    void walkWheel(double yoffset);

    // Files dropped on the window: the first is opened (asking first when
    // there are unsaved changes).
    void dropped(const std::vector<std::string>& paths);
    bool quit() const { return quit_; }

    std::string title() const;

  private:
    enum class After { Nothing, Close, Open, New };
    enum class Modal { None, Unsaved, SaveAs, Open, Recover, Help };

    // Files.
    void openMap(const std::string& path);
    bool save(const std::string& path);
    std::string recoveryPath() const;
    void writeRecovery();
    void removeRecovery();
    void afterUnsaved(After what, std::string path = {});
    void carryOut(After what);

    // The document.
    const doc::Document& document() const { return history_.document(); }
    bool apply(doc::Result result, doc::Document& changed, const doc::Selection& selection);
    void refresh();
    void status(const std::string& text, bool refusal = false);
    void undo();
    void redo();
    void deleteSelection();
    void joinSelection();
    void nudge(glm::vec2 delta);

    // Selection, between the plan's items and the document's references.
    std::vector<Item> selectedItems() const;
    doc::Selection toSelection(const std::vector<Item>& items) const;
    std::vector<doc::PointRef> pointsOf(const std::vector<Item>& items) const;

    // Input on the plan.
    void handle(const InputEvent& event);
    bool overPlan(glm::dvec2 at) const;
    ToolContext context(int mods) const;
    glm::dvec2 mapAt(glm::dvec2 windowAt) const;
    void takeAction(const ToolAction& action);
    doc::Result moveResult(doc::Document& changed, const std::vector<Item>& items,
                           glm::vec2 delta) const;
    void updateDragPreview();
    void frameMap();
    void setTool(Tool tool);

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

    std::string path_;
    doc::History history_;
    bool refusedFile_ = false; // the file at path_ is no map the viewer loads: kept as it is
    std::string refusedReason_;
    std::vector<Diagnostic> fileDiagnostics_;

    // Caches of the shown document, per revision.
    std::uint64_t revision_ = 0;
    std::uint64_t cachedRevision_ = ~std::uint64_t(0);
    PlanGeometry geometry_;
    std::vector<doc::Problem> problems_;
    std::vector<float> floors_; // distinct floor heights, ascending
    std::size_t wallCount_ = 0;

    // A drag in progress is shown as the document it would give.
    std::optional<doc::Document> preview_;
    PlanGeometry previewGeometry_;
    std::vector<doc::Problem> previewProblems_;
    std::string previewRefusal_;
    glm::vec2 previewDelta_{0.0f, 0.0f};

    Tool tool_ = Tool::Select;
    SelectTool select_;
    DrawTool draw_;
    doc::DrawOptions drawOptions_;
    std::string drawRefusal_;

    PlanView view_;
    bool viewFramed_ = false;
    glm::dvec2 planOrigin_{0.0, 0.0}; // the plan's top-left corner in the window
    glm::dvec2 cursor_{0.0, 0.0};     // window coordinates
    int mods_ = 0;
    bool panning_ = false;
    glm::dvec2 panFrom_{0.0, 0.0};
    float scale_ = 1.0f;

    std::string status_;
    bool statusRefusal_ = false;

    Modal modal_ = Modal::None;
    bool openModal_ = false;               // the popup is to be opened this frame
    bool confirmModal_ = false;            // Enter in a dialog, seen in the event queue
    EditorKey modalKey_ = EditorKey::None; // a dialog's letter key, likewise
    After after_ = After::Nothing;
    std::string afterPath_;
    char pathInput_[1024] = {};
    std::string recoveredText_;

    double now_ = 0.0;
    double lastRecovery_ = -1.0;
    double animateUntil_ = 0.0;
    std::uint64_t recoveredRevision_ = 0;
    bool wroteRecovery_ = false; // this run wrote the map's recovery file
    bool quit_ = false;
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
    WalkState walk_;
    bool wireframe_ = false;
    MapState walkMap_{};

    ViewerRun viewerRun_;
};
