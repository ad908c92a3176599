// The plan: the map from above in its area of the window, with its view
// (pan, zoom, the grid), the tools (select and move, draw, rectangle,
// split, pick the start), what is under the pointer, sectors being placed
// (a paste or a duplicate), and a drag in progress shown as the document it
// would give (its drag result). The tools' actions become edits of the session
// (edits.h); the commands reach the tools through the methods below.
#pragma once

#include "document/start.h"
#include "editor/edits.h"
#include "editor/input.h"
#include "editor/layout.h"
#include "editor/session.h"
#include "editor/shown_document.h"
#include "plan/tools.h"
#include "plan/view.h"
#include "world/camera.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The drawing's types (plan_draw.cpp, the program's): the glue sees no ImGui.
struct ImDrawList;
struct ImVec2;

// Where the 3D preview's camera stands, marked on the plan.
struct CameraMark {
    bool visible = false;
    Camera camera;
    double aspect = 1.0; // the preview's picture, width over height
};

// The fill of a floor height, by its rank among the map's floors (ascending).
unsigned floor_colour(const std::vector<float>& floors, float floor);

class PlanPanel {
  public:
    explicit PlanPanel(Session& session) : session_(session) {}

    // The plan's area for this frame, before its input; the first time, and
    // after refit(), the view frames the map.
    void place(const Rect& area, float scale);
    // Every event: where the pointer is and which modifiers are held.
    void track(const InputEvent& event);
    // A pointer event; true when the plan used it.
    bool input(const InputEvent& event, const doc::DrawOptions& options);
    // A dialog has the pointer: a pan in progress ends.
    void release() { panning_ = false; }
    // Once a frame after the input: the drag result, the outline being drawn
    // and whether it would be refused. `hovered`: the pointer is on the plan
    // with no dialog over it.
    void update(bool hovered, const doc::DrawOptions& options);
    // The shown document's floors and portals over the plan's geometry.
    void draw(const doc::Document& shown, const CameraMark& camera) const;

    // For the commands.
    plan::Tool tool() const { return tool_; }
    void setTool(plan::Tool tool);
    void frameMap();
    // Escape: the drawing or the drag or box in progress is given up; false
    // when there was none.
    bool cancel();
    // Enter while drawing: the typed corner when something is typed, else
    // the outline closed.
    void finishDrawing(const doc::DrawOptions& options);
    // Backspace: the last typed character, else the last corner.
    void removeLastCorner();
    // A character typed while drawing (a length, or x,y); false when the
    // plan does not take it.
    bool type(unsigned character);
    // [ and ]: the snapping step halved or doubled (by `factor`), within
    // plan::MIN_GRID..MAX_GRID.
    void scaleGrid(double factor);
    // What Ctrl+Z means while the plan holds something unfinished: a paste
    // following the cursor, or a drag (or a box) in progress, is cancelled,
    // nothing else; while drawing, the last corner is taken back and the
    // rest kept. False when there is
    // nothing unfinished: the undo is the document's.
    bool undoUnfinished();
    bool unfinished() const;
    // Sectors to place (pasted or duplicated): they follow the cursor,
    // snapped by their first corner, until a click places them.
    void startPaste(doc::Document pasted);
    bool pasting() const { return pasting_.has_value(); }
    // The walls of what follows the cursor that would be portals once placed.
    std::size_t pastePortals() const;
    double gridStep() const { return gridStep_; }
    // The step the author chose ([ and ]), kept between runs; none until then.
    std::optional<double> chosenGridStep() const;
    void chooseGridStep(double step);
    // The selection filter: None picks every kind; the cycle runs through
    // points, walls and sectors back to every kind.
    plan::ItemKind filter() const { return filter_; }
    void cycleFilter();
    void centreOn(glm::dvec2 map);
    // The start tool: the way the start faces, and the point the author
    // picked for it (once: taking it clears it).
    doc::Facing startFacing() const { return startFacing_; }
    void setStartFacing(doc::Facing facing) { startFacing_ = facing; }
    std::optional<glm::vec2> takeStartPick();
    // A shape was closed into the map since the last call (once).
    bool takeShapeClosed() { return std::exchange(shapeClosed_, false); }
    // Where on the map the last click that selected something was.
    std::optional<glm::vec2> lastPick() const { return picked_; }
    // Another document: the tools start afresh and the view frames it.
    void reset();
    void refit() { framed_ = false; }

    // For the other parts.
    bool over(glm::dvec2 windowAt) const { return area_.contains(windowAt); }
    glm::dvec2 mapAt(glm::dvec2 windowAt) const;
    glm::dvec2 windowAt(glm::dvec2 map) const;
    glm::dvec2 pointer() const { return cursor_; }
    bool dragging() const { return select_.dragging(); }
    // The document the drag gives while it lasts, for the shown document; a
    // new stamp with each new one.
    ShownDocument::Over dragged() const;
    // The problems of the drag result while a drag lasts, else the session's.
    const std::vector<doc::Problem>& shownProblems() const;
    bool showsDragResult() const { return drag_.has_value(); }
    // Why the shape being drawn or the drag would be refused; empty when not.
    const std::string& refusal() const;

  private:
    plan::ToolContext context(int mods) const;
    void act(const plan::ToolAction& action, const doc::DrawOptions& options);
    void sync();
    void sketch(const doc::DrawOptions& options);
    // Where the next corner goes: the typed one when the text places one.
    glm::vec2 nextCorner() const;
    bool pointerInput(const InputEvent& event, const doc::DrawOptions& options);

    Session& session_;
    std::uint64_t revision_ = ~std::uint64_t(0); // the document the tools hold on to
    plan::View view_;
    bool framed_ = false;
    // The author's snapping step; until the author sets one, each map
    // opened takes the step that suits its first view.
    double gridStep_ = 1.0;
    bool gridChosen_ = false;
    Rect area_;
    float scale_ = 1.0f;

    plan::Tool tool_ = plan::Tool::Select;
    plan::ItemKind filter_ = plan::ItemKind::None;
    plan::SelectTool select_;
    plan::DrawTool draw_;
    doc::Facing startFacing_ = doc::Facing::up;
    std::optional<glm::vec2> startPick_;
    std::optional<glm::vec2> picked_;
    bool shapeClosed_ = false;
    plan::RectTool rect_;
    std::string typed_;           // a length or x,y being typed while drawing
    glm::dvec2 cursor_{0.0, 0.0}; // window coordinates
    int mods_ = 0;
    bool hovered_ = false;
    bool panning_ = false;
    glm::dvec2 panFrom_{0.0, 0.0};

    std::optional<DragResult> drag_;
    std::uint64_t dragStamp_ = 0;
    std::vector<glm::vec2> sketch_; // the outline being drawn, to the snapped pointer
    std::string drawRefusal_;
    std::optional<doc::Document> pasting_;
    // Where their walls are, to the snapped pointer, and which would be portals.
    struct PasteWall {
        glm::vec2 from, to;
        bool portal;
    };
    std::vector<PasteWall> pasteWalls_;
    std::string pasteRefusal_;
    glm::vec2 pasteOffset(const plan::ToolContext& context, glm::dvec2 windowAt) const;
    void place(const plan::ToolContext& context, glm::dvec2 windowAt);
    void label(const std::string& text, unsigned colour, bool wrapped) const;
    // The drawing, a part each, in the order they go over each other.
    ImVec2 screen(glm::dvec2 map) const;
    const plan::Geometry& drawnGeometry() const; // the drag result's while it lasts
    bool drawingNow() const;
    void drawGrid(ImDrawList* list) const;
    void drawSectors(ImDrawList* list, const doc::Document& shown) const;
    void drawStart(ImDrawList* list, const CameraMark& camera) const;
    void drawSelection(ImDrawList* list) const;
    void drawProblemMarks(ImDrawList* list) const;
    void drawSketch(ImDrawList* list) const;
    void drawPaste(ImDrawList* list) const;
    void drawPointer(ImDrawList* list) const;
    // The convex sectors the sketch would make, when it makes more than one.
    std::vector<std::vector<glm::vec2>> pieces_;
    // The sketch the refusal and pieces are for; none after a change of the
    // session's document.
    std::optional<std::vector<glm::vec2>> checked_;
    doc::DrawOptions checkedOptions_;
    std::string edgeLabel_; // the edge being drawn, and what is typed
};
