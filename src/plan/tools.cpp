#include "plan/tools.h"

#include "plan/snap.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace plan {

namespace {

// A press that moves less than this (in reaches) is a click, not a drag.
constexpr double DRAG_THRESHOLD = 0.5;

bool snapping(const ToolContext& context) {
    return (context.mods & MOD_ALT) == 0;
}

bool contains(const std::vector<Item>& items, const Item& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

glm::vec2 snapped_click(const ToolContext& context, glm::dvec2 at) {
    static const Geometry none;
    const Geometry& geometry = context.geometry != nullptr ? *context.geometry : none;
    return snap_point(at, context.gridStep, distinct_points(geometry), context.reach,
                      snapping(context))
        .at;
}

ToolAction SelectTool::press(const ToolContext& context, glm::dvec2 at,
                             const std::vector<Item>& selected) {
    from_ = to_ = at;
    mods_ = context.mods;
    delta_ = {0.0f, 0.0f};
    pressed_ =
        context.geometry != nullptr ? hit_test(*context.geometry, at, context.reach) : Item{};
    if (pressed_.kind == ItemKind::None) {
        state_ = State::Boxing;
        return {};
    }
    state_ = State::Pressed;
    pressedSelected_ = contains(selected, pressed_);
    dragged_ = pressedSelected_ ? selected : std::vector<Item>{pressed_};
    // A point grabs itself; a wall or a sector grabs its corner nearest the press.
    const std::vector<glm::vec2> points = item_points(*context.geometry, pressed_);
    grab_ = points.empty() ? glm::vec2(at) : points.front();
    for (const glm::vec2& p : points) {
        if (glm::distance(glm::dvec2(p), at) < glm::distance(glm::dvec2(grab_), at)) {
            grab_ = p;
        }
    }
    return {};
}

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
    for (const glm::vec2& p : distinct_points(*context.geometry)) {
        if (std::find(moving.begin(), moving.end(), p) == moving.end()) {
            still.push_back(p);
        }
    }
    return snap_point(raw, context.gridStep, still, context.reach, true).at - grab_;
}

ToolAction SelectTool::move(const ToolContext& context, glm::dvec2 at) {
    to_ = at;
    if (state_ == State::Pressed && glm::distance(at, from_) > DRAG_THRESHOLD * context.reach) {
        state_ = State::Dragging;
    }
    if (state_ == State::Dragging) {
        delta_ = snappedDelta(context, at);
    }
    return {};
}

ToolAction SelectTool::release(const ToolContext& context, glm::dvec2 at) {
    move(context, at);
    ToolAction action;
    switch (state_) {
    case State::Pressed:
        action.kind = ToolAction::Select;
        action.items = {pressed_};
        action.additive = (mods_ & MOD_SHIFT) != 0;
        break;
    case State::Dragging:
        if (delta_ != glm::vec2(0.0f, 0.0f)) {
            action.kind = ToolAction::Move;
            action.items = dragged_;
            action.delta = delta_;
        }
        break;
    case State::Boxing:
        action.kind = ToolAction::Select;
        action.items = context.geometry != nullptr ? items_in_box(*context.geometry, from_, at)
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

ToolAction SelectTool::cancel() {
    state_ = State::Idle;
    dragged_.clear();
    delta_ = {0.0f, 0.0f};
    return {};
}

ToolAction DrawTool::click(const ToolContext& context, glm::dvec2 at) {
    const glm::vec2 p = snapped_click(context, at);
    if (corners_.size() >= 3 && glm::distance(glm::dvec2(corners_.front()), at) <= context.reach) {
        return finish();
    }
    // A click on the last corner again adds nothing.
    if (corners_.empty() || corners_.back() != p) {
        corners_.push_back(p);
    }
    return {};
}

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
        const glm::dvec2 grid = glm::round(at / context.gridStep) * context.gridStep;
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
