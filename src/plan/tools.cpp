/*
 * Turns pointer gestures and typed text into ToolAction values that describe an edit, and never
 * changes the geometry itself. SelectTool and RectTool take press, move and release in that order;
 * release runs move once more, so the final position counts, then hands out the action and resets
 * the tool. DrawTool instead gathers corners over several clicks or typed points until finish
 * gives them out as one outline. Positions are snapped to the grid and to existing points within
 * reach unless Alt is held. The free functions read typed corners and rectangles, format an edge
 * for display and choose the wall to split.
 */
#include "plan/tools.h"

#include "plan/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/geometric.hpp>

namespace plan {

namespace {

// A press that moves less than this (in reaches) is a click, not a drag.
constexpr double DRAG_THRESHOLD = 0.5;

// Read from the context of each call, so pressing or letting go of Alt in the middle of a drag
// takes effect on the next move.
bool snapping(const ToolContext& context) {
    return (context.mods & MOD_ALT) == 0;
}

bool contains(const std::vector<Item>& items, const Item& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

glm::vec2 snapped_click(const ToolContext& context, glm::dvec2 at) {
    // Stands in when the context has no geometry, so a click still goes through the grid snap with
    // no points to catch it.
    static const Geometry none;
    const Geometry& geometry = context.geometry != nullptr ? *context.geometry : none;
    return snap_point(at, context.gridStep, distinct_points(geometry), context.reach,
                      snapping(context))
        .at;
}

ToolAction SelectTool::press(const ToolContext& context, glm::dvec2 at,
                             const std::vector<Item>& selected) {
    from_ = to_ = at;
    // Release reads Shift from here, not from its own context: what counts is whether Shift was
    // down at the press.
    mods_ = context.mods;
    delta_ = {0.0f, 0.0f};
    // Without geometry the press has to come out as ItemKind::None, because the code after the
    // early return dereferences context.geometry.
    pressed_ = context.geometry != nullptr
                   ? hit_test(*context.geometry, at, context.reach, context.only)
                   : Item{};
    if (pressed_.kind == ItemKind::None) {
        state_ = State::Boxing;
        return {};
    }
    state_ = State::Pressed;
    pressedSelected_ = contains(selected, pressed_);
    // Pressing an item of the selection drags the whole selection; pressing any other item drags
    // that one alone.
    dragged_ = pressedSelected_ ? selected : std::vector<Item>{pressed_};
    // A point grabs itself; a wall or a sector grabs its corner nearest the press.
    const std::vector<glm::vec2> points = item_points(*context.geometry, pressed_);
    // Snapping is applied to this one corner and the rest follow by the same delta. On a tie the
    // earlier point stays, and an item without points is held at the press position.
    grab_ = points.empty() ? glm::vec2(at) : points.front();
    for (const glm::vec2& p : points) {
        if (glm::distance(glm::dvec2(p), at) < glm::distance(glm::dvec2(grab_), at)) {
            grab_ = p;
        }
    }
    return {};
}

// Finds where the grabbed corner would land and returns its offset from where it was. With grab_
// at (10, 10), a press at (10.2, 10.1) and the pointer at (14.3, 10.1), raw is (14.1, 10); if that
// snaps to (14, 10), the delta is exactly (4, 0). While snapping, context.geometry must be set.
glm::vec2 SelectTool::snappedDelta(const ToolContext& context, glm::dvec2 at) const {
    const glm::dvec2 raw = glm::dvec2(grab_) + (at - from_);
    if (!snapping(context)) {
        return glm::vec2(raw) - grab_;
    }
    // Snap to points other than the ones being moved.
    std::vector<glm::vec2> still;
    std::vector<glm::vec2> moving;
    for (const Item& item : dragged_) {
        for (const glm::vec2& p : item_points(*context.geometry, item)) {
            moving.push_back(p);
        }
    }
    // Left in the list, the old position of the grabbed corner could pull a short drag back to
    // nothing. Points are compared by value, so a corner of an unselected item at the same
    // coordinates is left out too.
    for (const glm::vec2& p : distinct_points(*context.geometry)) {
        if (std::find(moving.begin(), moving.end(), p) == moving.end()) {
            still.push_back(p);
        }
    }
    return snap_point(raw, context.gridStep, still, context.reach, true).at - grab_;
}

ToolAction SelectTool::move(const ToolContext& context, glm::dvec2 at) {
    to_ = at;
    // With a reach of 4 the pointer has to get more than 2 away from the press. Once dragging, the
    // state stays so even if the pointer comes back.
    if (state_ == State::Pressed && glm::distance(at, from_) > DRAG_THRESHOLD * context.reach) {
        state_ = State::Dragging;
    }
    if (state_ == State::Dragging) {
        delta_ = snappedDelta(context, at);
    }
    return {};
}

ToolAction SelectTool::release(const ToolContext& context, glm::dvec2 at) {
    // Lets the release position count even when no move came before it: a release far from the
    // press still becomes a drag.
    move(context, at);
    ToolAction action;
    switch (state_) {
    case State::Pressed:
        action.kind = ToolAction::Select;
        action.items = {pressed_};
        action.additive = (mods_ & MOD_SHIFT) != 0;
        break;
    case State::Dragging:
        // A drag that ends where it began gives the default action, so no Move by zero is sent.
        if (delta_ != glm::vec2(0.0f, 0.0f)) {
            action.kind = ToolAction::Move;
            action.items = dragged_;
            action.delta = delta_;
        }
        break;
    case State::Boxing:
        // Sent even when the box holds nothing, with an empty item list.
        action.kind = ToolAction::Select;
        action.items = context.geometry != nullptr
                           ? items_in_box(*context.geometry, from_, at, context.only)
                           : std::vector<Item>{};
        action.additive = (mods_ & MOD_SHIFT) != 0;
        break;
    case State::Idle:
        break;
    }
    state_ = State::Idle;
    dragged_.clear();
    delta_ = {0.0f, 0.0f};
    return action;
}

// Returns the default action whether or not a gesture was open, while DrawTool and RectTool report
// Cancelled when they had something to drop.
ToolAction SelectTool::cancel() {
    state_ = State::Idle;
    dragged_.clear();
    delta_ = {0.0f, 0.0f};
    return {};
}

ToolAction DrawTool::click(const ToolContext& context, glm::dvec2 at) {
    const glm::vec2 p = snapped_click(context, at);
    // Tests the raw position, not the snapped one, so a click within reach of the first corner
    // closes the outline even where snapping would have moved it elsewhere.
    if (corners_.size() >= 3 && glm::distance(glm::dvec2(corners_.front()), at) <= context.reach) {
        return finish();
    }
    // A click on the last corner again adds nothing.
    if (corners_.empty() || corners_.back() != p) {
        corners_.push_back(p);
    }
    return {};
}

// With fewer than three corners it gives the default action and keeps them, so drawing can go on.
ToolAction DrawTool::finish() {
    ToolAction action;
    if (corners_.size() >= 3) {
        action.kind = ToolAction::DrawSector;
        action.outline = corners_;
        corners_.clear();
    }
    return action;
}

ToolAction DrawTool::cancel() {
    ToolAction action;
    if (!corners_.empty()) {
        action.kind = ToolAction::Cancelled;
    }
    corners_.clear();
    return action;
}

void DrawTool::undoCorner() {
    if (!corners_.empty()) {
        corners_.pop_back();
    }
}

// The counterpart of click for a point that is already exact: no snapping, and the outline closes
// only when the point equals the first corner.
ToolAction DrawTool::place(glm::vec2 at) {
    if (corners_.size() >= 3 && corners_.front() == at) {
        return finish();
    }
    if (corners_.empty() || corners_.back() != at) {
        corners_.push_back(at);
    }
    return {};
}

ToolAction RectTool::press(const ToolContext& context, glm::dvec2 at) {
    dragging_ = true;
    from_ = to_ = snapped_click(context, at);
    return {};
}

ToolAction RectTool::move(const ToolContext& context, glm::dvec2 at) {
    if (!dragging_) {
        return {};
    }
    to_ = snapped_click(context, at);
    // Makes a square from the longer side and keeps the direction of each axis: from (2, 2) to (5,
    // 1) the offset is (3, -1), the side 3, and the corner becomes (5, -1). A zero offset counts
    // as positive.
    if ((context.mods & MOD_SHIFT) != 0) {
        const glm::vec2 d = to_ - from_;
        const float side = std::max(std::abs(d.x), std::abs(d.y));
        to_ = from_ + glm::vec2(d.x < 0.0f ? -side : side, d.y < 0.0f ? -side : side);
    }
    return {};
}

ToolAction RectTool::release(const ToolContext& context, glm::dvec2 at) {
    move(context, at);
    ToolAction action;
    if (dragging_ && !corners().empty()) {
        action.kind = ToolAction::DrawSector;
        action.outline = corners();
    }
    // Cleared only now because corners() returns nothing once dragging_ is false.
    dragging_ = false;
    return action;
}

ToolAction RectTool::cancel() {
    ToolAction action;
    if (dragging_) {
        action.kind = ToolAction::Cancelled;
    }
    dragging_ = false;
    return action;
}

// Empty while nothing is dragged or when the rectangle has no width or no height. The corners
// start at the press, so their winding depends on the direction of the drag.
std::vector<glm::vec2> RectTool::corners() const {
    if (!dragging_ || from_.x == to_.x || from_.y == to_.y) {
        return {};
    }
    return {from_, {to_.x, from_.y}, to_, {from_.x, to_.y}};
}

namespace {

// The whole text as one finite number.
bool number(const std::string& text, double& value) {
    const char* begin = text.c_str();
    // Skipped by hand so that blank text fails: where strtod finds no number it sets end to begin,
    // and the loop over trailing spaces must not move end past it.
    while (*begin == ' ') {
        ++begin;
    }
    char* end = nullptr;
    value = std::strtod(begin, &end);
    while (end != nullptr && *end == ' ') {
        ++end;
    }
    return end != begin && end != nullptr && *end == '\0' && std::isfinite(value);
}

// Drops trailing zeros after the point only: with three decimals 12.5 goes from "12.500" to "12.5"
// and 3 from "3.000" to "3". A small negative that rounds to "-0" becomes "0".
std::string trimmed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s == "-0" ? "0" : s;
}

} // namespace

// A comma makes the text a point, which works even for the first corner; without one it is a
// length from the last corner towards `toward`. From (1, 2) towards (4, 6), a length of 10 gives
// (7, 10).
TypedCorner typed_corner(const std::string& text, const std::vector<glm::vec2>& corners,
                         glm::vec2 toward) {
    TypedCorner typed;
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) {
        double x = 0.0;
        double y = 0.0;
        if (!number(text.substr(0, comma), x) || !number(text.substr(comma + 1), y)) {
            typed.reason = "\"" + text + "\" is not x,y: two numbers and a comma between them";
            return typed;
        }
        typed.ok = true;
        typed.at = glm::vec2(float(x), float(y));
        return typed;
    }
    double length = 0.0;
    if (!number(text, length)) {
        typed.reason = "\"" + text + "\" is no length: type a number, or x,y for a point";
        return typed;
    }
    if (corners.empty()) {
        typed.reason = "the first corner has no edge to measure from: type it as x,y";
        return typed;
    }
    if (!(length > 0.0)) {
        typed.reason = "a length must be more than 0";
        return typed;
    }
    const glm::dvec2 from(corners.back());
    const glm::dvec2 along = glm::dvec2(toward) - from;
    // Has to come before normalize, which would divide by this zero length.
    if (glm::length(along) == 0.0) {
        typed.reason = "move the pointer away from the last corner to give the edge its direction";
        return typed;
    }
    typed.ok = true;
    typed.at = glm::vec2(from + glm::normalize(along) * length);
    return typed;
}

std::vector<glm::vec2> typed_rectangle(const std::string& text, glm::vec2 corner,
                                       std::string& reason) {
    const std::size_t comma = text.find(',');
    double w = 0.0;
    double h = 0.0;
    if (comma == std::string::npos || !number(text.substr(0, comma), w) ||
        !number(text.substr(comma + 1), h)) {
        reason = "\"" + text + "\" is not w,h: a rectangle's width and height, a comma between";
        return {};
    }
    // Width and height may be negative: from corner (5, 5), "-3,2" gives low (2, 5) and high (5,
    // 7), so the outline has the same winding whatever the signs.
    const glm::dvec2 a(corner), b = a + glm::dvec2(w, h);
    const glm::vec2 low(glm::min(a, b)), high(glm::max(a, b));
    if (!std::isfinite(high.x) || !std::isfinite(high.y) || !std::isfinite(low.x) ||
        !std::isfinite(low.y)) {
        reason = "a rectangle that size goes beyond the range of numbers";
        return {};
    }
    // Compared after rounding to float, so a size too small to change the coordinate is refused as
    // well, such as 0.001 at x = 1000000.
    if (!(low.x < high.x && low.y < high.y)) {
        reason = "a rectangle's width and height must not be 0";
        return {};
    }
    return {low, {high.x, low.y}, high, {low.x, high.y}};
}

std::string edge_text(glm::vec2 a, glm::vec2 b) {
    const glm::dvec2 d = glm::dvec2(b) - glm::dvec2(a);
    // Map y runs down the plan.
    double angle = std::atan2(-d.y, d.x) * 180.0 / 3.14159265358979323846;
    // atan2 gives -180 to 180; this brings it to 0 to 360. An edge straight up the plan, from (0,
    // 0) to (0, -5), reads 90.
    if (angle < 0.0) {
        angle += 360.0;
    }
    // An angle such as 359.97 is below 360 but rounds to it at one decimal, and is shown as 0.
    if (trimmed(angle, 1) == "360") {
        angle = 0.0;
    }
    return trimmed(glm::length(d), 3) + "  " + trimmed(angle, 1) + "\xc2\xb0";
}

ToolAction split_at(const ToolContext& context, glm::dvec2 at) {
    ToolAction action;
    if (context.geometry == nullptr) {
        return action;
    }
    // Walls only: a point under the cursor is no place to cut.
    Item best;
    double nearest = context.reach;
    for (std::size_t s = 0; s < context.geometry->sectors.size(); ++s) {
        const auto& outline = context.geometry->sectors[s];
        for (std::size_t w = 0; w < outline.size(); ++w) {
            const glm::dvec2 a(outline[w]);
            const glm::dvec2 b(outline[(w + 1) % outline.size()]);
            const double d = glm::distance(nearest_on_segment(at, a, b), at);
            // The limit shrinks with each hit, so the nearest wall wins. At equal distance the
            // later one does, as where two sectors have the same wall.
            if (d <= nearest) {
                nearest = d;
                best.kind = ItemKind::Wall;
                best.sector = s;
                best.wall = w;
            }
        }
    }
    if (best.kind == ItemKind::None) {
        return action;
    }
    const auto& outline = context.geometry->sectors[best.sector];
    const glm::dvec2 a(outline[best.wall]);
    const glm::dvec2 b(outline[(best.wall + 1) % outline.size()]);
    glm::dvec2 cut = nearest_on_segment(at, a, b);
    if (snapping(context)) {
        // The grid crossing nearest the cursor, kept when it lies on the wall.
        const glm::dvec2 grid = grid_crossing(at, context.gridStep);
        // On the wall from (0, 0) to (4, 2) with a grid step of 1, a cursor at (2.1, 0.9) cuts at
        // (2, 1). Near (1, 0.6) the crossing (1, 1) is off the wall, so the cut stays at the point
        // nearest the cursor.
        if (glm::distance(nearest_on_segment(grid, a, b), grid) < 1e-6) {
            cut = grid;
        }
    }
    action.kind = ToolAction::SplitWall;
    action.item = best;
    action.at = glm::vec2(cut);
    return action;
}

} // namespace plan
