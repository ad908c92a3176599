// The plan's input, its tools and its view; the drawing is in plan_draw.cpp.
#include "editor/plan_panel.h"

#include "editor/selection.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

constexpr double PICK_PIXELS = 8.0;  // how near the cursor a point or wall is picked
constexpr double GRID_PIXELS = 16.0; // the finest grid lines are at least this far apart
constexpr double WHEEL_ZOOM = 1.25;

} // namespace

void PlanPanel::place(const Rect& area, float scale) {
    area_ = area;
    scale_ = scale;
    view_.size = area.size;
    if (!framed_) {
        framed_ = true;
        frameMap();
    }
}

glm::dvec2 PlanPanel::mapAt(glm::dvec2 windowAt) const {
    return plan::to_map(view_, windowAt - area_.at);
}

glm::dvec2 PlanPanel::windowAt(glm::dvec2 map) const {
    return plan::to_screen(view_, map) + area_.at;
}

plan::ToolContext PlanPanel::context(int mods) const {
    plan::ToolContext c;
    c.geometry = &session_.derived().geometry;
    c.gridStep = plan::grid_step(view_.scale, GRID_PIXELS * scale_);
    c.reach = PICK_PIXELS * scale_ / view_.scale;
    c.mods = mods;
    return c;
}

double PlanPanel::gridStep() const {
    return context(0).gridStep;
}

// What a drag holds refers to the document it started on: a change under
// it (an undo, a nudge) ends it.
void PlanPanel::sync() {
    if (revision_ != session_.revision()) {
        revision_ = session_.revision();
        select_.cancel();
        drag_.reset();
    }
}

void PlanPanel::reset() {
    drag_.reset();
    draw_.cancel();
    select_.cancel();
    framed_ = false;
}

void PlanPanel::setTool(plan::Tool tool) {
    if (tool != tool_) {
        draw_.cancel();
        select_.cancel();
        drag_.reset();
    }
    tool_ = tool;
}

std::optional<glm::vec2> PlanPanel::takeStartPick() {
    std::optional<glm::vec2> pick;
    std::swap(pick, startPick_);
    return pick;
}

void PlanPanel::frameMap() {
    glm::dvec2 low(1e30);
    glm::dvec2 high(-1e30);
    for (const auto& outline : session_.derived().geometry.sectors) {
        for (const glm::vec2& p : outline) {
            low = glm::min(low, glm::dvec2(p));
            high = glm::max(high, glm::dvec2(p));
        }
    }
    view_ = plan::framed(low, high, view_.size);
}

void PlanPanel::centreOn(glm::dvec2 map) {
    view_.centre = map;
}

bool PlanPanel::cancel() {
    if (tool_ == plan::Tool::Draw && draw_.drawing()) {
        act(draw_.cancel(), {});
        return true;
    }
    if (select_.dragging() || select_.boxing()) {
        select_.cancel();
        drag_.reset();
        return true;
    }
    return false;
}

void PlanPanel::finishDrawing(const doc::DrawOptions& options) {
    if (tool_ != plan::Tool::Draw) {
        return;
    }
    const plan::ToolAction action = draw_.finish();
    if (action.kind == plan::ToolAction::None) {
        session_.status("A sector needs three corners at least.", true);
    }
    act(action, options);
}

void PlanPanel::takeBackCorner() {
    if (tool_ == plan::Tool::Draw && draw_.drawing()) {
        draw_.undoCorner();
        session_.status(draw_.drawing() ? "A corner taken back." : "The last corner taken back.");
    }
}

bool PlanPanel::unfinished() const {
    return select_.dragging() || select_.boxing() || (tool_ == plan::Tool::Draw && draw_.drawing());
}

bool PlanPanel::takeBack() {
    if (select_.dragging() || select_.boxing()) {
        select_.cancel();
        drag_.reset();
        session_.status("Drag cancelled.");
        return true;
    }
    if (tool_ == plan::Tool::Draw && draw_.drawing()) {
        takeBackCorner();
        return true;
    }
    return false;
}

void PlanPanel::act(const plan::ToolAction& action, const doc::DrawOptions& options) {
    if (!take_action(session_, action, options)) {
        // Keep the corners so the author can mend the shape.
        for (const glm::vec2& p : action.outline) {
            draw_.click(context(plan::MOD_ALT), p);
        }
    }
    sync();
}

void PlanPanel::track(const InputEvent& event) {
    cursor_ = event.at;
    mods_ = event.mods;
}

bool PlanPanel::input(const InputEvent& event, const doc::DrawOptions& options) {
    sync();
    const bool used = pointerInput(event, options);
    sync();
    return used;
}

bool PlanPanel::pointerInput(const InputEvent& event, const doc::DrawOptions& options) {
    const glm::dvec2 at = mapAt(event.at);
    const plan::ToolContext c = context(event.mods);
    switch (event.kind) {
    case InputKind::Scroll:
        if (!over(event.at)) {
            return false;
        }
        view_ = plan::zoomed_at(view_, event.at - area_.at, std::pow(WHEEL_ZOOM, event.wheel));
        return true;
    case InputKind::ButtonDown:
        if (!over(event.at)) {
            return false;
        }
        if (event.button == MouseButton::Middle ||
            (event.button == MouseButton::Left && (event.mods & plan::MOD_SPACE) != 0)) {
            panning_ = true;
            panFrom_ = event.at;
        } else if (event.button == MouseButton::Left) {
            if (tool_ == plan::Tool::Select) {
                act(select_.press(c, at, items_of(session_.document(), session_.selection())),
                    options);
            } else if (tool_ == plan::Tool::Draw) {
                act(draw_.click(c, at), options);
            } else if (tool_ == plan::Tool::Split) {
                const plan::ToolAction action = plan::split_at(c, at);
                if (action.kind == plan::ToolAction::None) {
                    session_.status("Click on a wall to split it there.");
                }
                act(action, options);
            } else if (tool_ == plan::Tool::Start) {
                startPick_ = plan::snapped_click(c, at);
            }
        } else if (event.button == MouseButton::Right && tool_ == plan::Tool::Draw) {
            act(draw_.finish(), options);
        }
        return true;
    case InputKind::ButtonUp:
        if (panning_ &&
            (event.button == MouseButton::Middle || event.button == MouseButton::Left)) {
            panning_ = false;
            return true;
        }
        if (event.button == MouseButton::Left && tool_ == plan::Tool::Select) {
            const bool wasDragging = select_.dragging();
            const plan::ToolAction action = select_.release(c, at);
            if (wasDragging && action.kind == plan::ToolAction::None && drag_ &&
                !drag_->refusal.empty()) {
                session_.status("Refused: " + drag_->refusal, true);
            }
            drag_.reset();
            act(action, options);
            return true;
        }
        return false;
    case InputKind::Move:
        if (panning_) {
            view_ = plan::panned(view_, event.at - panFrom_);
            panFrom_ = event.at;
            return true;
        }
        if (tool_ == plan::Tool::Select) {
            select_.move(c, at);
        }
        return false;
    default:
        return false;
    }
}

void PlanPanel::update(bool hovered, const doc::DrawOptions& options) {
    sync();
    hovered_ = hovered;
    // Where the drag has got to by now, once a frame.
    if (tool_ == plan::Tool::Select) {
        if (!select_.dragging()) {
            drag_.reset();
        } else if (!drag_ || select_.dragDelta() != drag_->delta) {
            drag_ = drag_result(session_, select_.dragged(), select_.dragDelta());
        }
    }

    // The sector being drawn, to the snapped pointer, and why it would be refused.
    sketch_.clear();
    drawRefusal_.clear();
    if (tool_ != plan::Tool::Draw || !draw_.drawing()) {
        return;
    }
    sketch_ = draw_.corners();
    const glm::dvec2 pointer = mapAt(cursor_);
    const glm::vec2 next = plan::snapped_click(context(mods_), pointer);
    const bool closing = sketch_.size() >= 3 &&
                         glm::distance(glm::dvec2(sketch_.front()), pointer) <= context(0).reach;
    if (hovered && !closing && next != sketch_.back()) {
        sketch_.push_back(next);
    }
    if (sketch_.size() >= 3) {
        const doc::Result check = doc::check_draw(session_.document(), sketch_, options);
        if (!check) {
            drawRefusal_ = "Would be refused: " + check.reason;
        }
    }
}

const doc::Document& PlanPanel::shown() const {
    return drag_ ? drag_->document : session_.document();
}

const std::vector<doc::Problem>& PlanPanel::shownProblems() const {
    return drag_ ? drag_->problems : session_.derived().problems;
}

const std::string& PlanPanel::refusal() const {
    static const std::string none;
    if (!drawRefusal_.empty()) {
        return drawRefusal_;
    }
    return drag_ ? drag_->refusal : none;
}
