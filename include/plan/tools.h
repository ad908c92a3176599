// The plan's tools as state machines. They are fed map positions (already
// turned from pixels by the view), buttons and modifiers, and answer with
// what the author asked for; the caller applies that to the document, so a
// drag is one step, given on release.
#pragma once

#include "plan/hit.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace plan {

constexpr int MOD_SHIFT = 1;
constexpr int MOD_CONTROL = 2;
constexpr int MOD_ALT = 4;   // snapping off while held
constexpr int MOD_SPACE = 8; // with a drag: pan
constexpr int MOD_SUPER = 16;

enum class Tool { Select, Draw, Split, Rectangle, Start };

// What the tool needs to know about the plan at the moment of an event.
struct ToolContext {
    const Geometry* geometry = nullptr;
    double gridStep = 1.0; // map units
    double reach = 0.25;   // map units within which a point or wall is picked
    int mods = 0;
    ItemKind only = ItemKind::None; // the selection filter: clicks and boxes pick this kind only
};

struct ToolAction {
    enum Kind {
        None,
        Select,     // items: the new selection (replaces it, or with `additive` toggles them)
        Move,       // items moved by `delta`
        DrawSector, // outline: the drawn corners in order
        SplitWall,  // item: the wall; at: where on it
        Cancelled,  // a drawing was given up
    };
    Kind kind = None;
    std::vector<Item> items;
    bool additive = false;
    glm::vec2 delta{0.0f, 0.0f};
    std::vector<glm::vec2> outline;
    Item item;
    glm::vec2 at{0.0f, 0.0f};
};

// Select and move: a click picks what is under the cursor (Shift toggles it
// in the selection), a press on nothing drags a box, a press on something
// drags the selection (or what is under the cursor when it is not selected)
// and gives one Move on release. The grabbed point snaps, the rest follows.
class SelectTool {
  public:
    ToolAction press(const ToolContext& context, glm::dvec2 at, const std::vector<Item>& selected);
    ToolAction move(const ToolContext& context, glm::dvec2 at);
    ToolAction release(const ToolContext& context, glm::dvec2 at);
    ToolAction cancel();

    bool dragging() const { return state_ == State::Dragging; }
    bool boxing() const { return state_ == State::Boxing; }
    // While dragging: the items and how far they have moved so far.
    const std::vector<Item>& dragged() const { return dragged_; }
    glm::vec2 dragDelta() const { return delta_; }
    // While boxing: the box's corners.
    glm::dvec2 boxFrom() const { return from_; }
    glm::dvec2 boxTo() const { return to_; }

  private:
    enum class State { Idle, Pressed, Dragging, Boxing };
    State state_ = State::Idle;
    glm::dvec2 from_{0.0, 0.0};
    glm::dvec2 to_{0.0, 0.0};
    Item pressed_;
    bool pressedSelected_ = false;
    std::vector<Item> dragged_;
    glm::vec2 grab_{0.0f, 0.0f}; // the point that snaps while dragging
    glm::vec2 delta_{0.0f, 0.0f};
    int mods_ = 0;

    glm::vec2 snappedDelta(const ToolContext& context, glm::dvec2 at) const;
};

// Draw a sector: each click places a snapped corner; a click on the first
// corner, or Enter, closes the outline (three corners at least); Escape gives
// it up and Backspace takes the last corner back.
class DrawTool {
  public:
    ToolAction click(const ToolContext& context, glm::dvec2 at);
    ToolAction finish();
    ToolAction cancel();
    void undoCorner();
    // A corner placed exactly where given (typed): closes the outline when
    // it is the first corner again.
    ToolAction place(glm::vec2 at);

    // The corners placed so far, then the snapped cursor: the shape to preview.
    const std::vector<glm::vec2>& corners() const { return corners_; }
    bool drawing() const { return !corners_.empty(); }

  private:
    std::vector<glm::vec2> corners_;
};

// Draw a rectangle: press at one corner, drag to the opposite one and
// release. Both corners snap; Shift makes it a square whose side is the
// longer of the box's two, toward the pointer. One drag gives one
// DrawSector of four corners; a press released where it started draws nothing.
class RectTool {
  public:
    ToolAction press(const ToolContext& context, glm::dvec2 at);
    ToolAction move(const ToolContext& context, glm::dvec2 at);
    ToolAction release(const ToolContext& context, glm::dvec2 at);
    ToolAction cancel();

    bool dragging() const { return dragging_; }
    // The box as it stands, corner by corner; empty while it has no area.
    std::vector<glm::vec2> corners() const;

  private:
    bool dragging_ = false;
    glm::vec2 from_{0.0f, 0.0f};
    glm::vec2 to_{0.0f, 0.0f};
};

// A corner typed while drawing: "x,y" is the point itself; one number is a
// length from the last corner along the edge being drawn (toward `toward`,
// the snapped pointer). `reason` says why the text places nothing.
struct TypedCorner {
    bool ok = false;
    glm::vec2 at{0.0f, 0.0f};
    std::string reason;
};
TypedCorner typed_corner(const std::string& text, const std::vector<glm::vec2>& corners,
                         glm::vec2 toward);

// A rectangle's size typed with the rectangle tool, "w,h": the corners of
// the rectangle that size from `corner` (a negative width or height runs left
// or down from it), counter-clockwise; empty with the `reason` when the text
// is no size.
std::vector<glm::vec2> typed_rectangle(const std::string& text, glm::vec2 corner,
                                       std::string& reason);

// The edge from `a` to `b` as the label at the cursor gives it: its length
// and its angle as seen on the plan, counter-clockwise from the right
// (an edge up the screen is at 90 degrees): "4  90°".
std::string edge_text(glm::vec2 a, glm::vec2 b);

// Where the split tool would cut: the wall under the cursor and the snapped
// point on it (the grid crossing or point nearest the cursor, brought onto
// the wall). None when no wall is within reach.
ToolAction split_at(const ToolContext& context, glm::dvec2 at);

// The corner a click would place, snapped as the context says.
glm::vec2 snapped_click(const ToolContext& context, glm::dvec2 at);

} // namespace plan
