// The plan's input, its tools and its view; the drawing is in plan_draw.cpp.
#include "editor/plan_panel.h"

#include "document/clipboard.h"
#include "document/holes.h"
#include "editor/selection.h"

#include <cmath>
#include <cstdio>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

constexpr double PICK_PIXELS = 8.0;  // how near the cursor a point or wall is picked
constexpr double GRID_PIXELS = 16.0; // the finest grid lines are at least this far apart
constexpr double WHEEL_ZOOM = 1.25;

} // namespace

// The size has to be in the view before frameMap(), which fits the map to it. Later calls only
// follow the area, so a resize keeps the author's pan and zoom until reset() or refit() clears
// framed_.
void PlanPanel::place(const Rect& area, float scale) {
    area_ = area;
    scale_ = scale;
    view_.size = area.size;
    if (!framed_) {
        framed_ = true;
        frameMap();
        // The automatic step comes from the scale frameMap() has just set, so it has to follow it.
        // A step that was chosen is kept through every reframing.
        if (!gridChosen_) {
            gridStep_ = plan::clamped_grid(plan::grid_step(view_.scale, GRID_PIXELS * scale_));
        }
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
    // The context borrows the session's geometry by pointer, so it is made afresh for each use
    // instead of being stored across edits.
    c.geometry = &session_.derived().geometry;
    c.gridStep = gridStep_;
    // Pixels divided by the view's scale give map units, so the reach looks the same size at every
    // zoom: with scale_ 1 and a view scale of 4 it is 8 * 1 / 4 = 2 map units.
    c.reach = PICK_PIXELS * scale_ / view_.scale;
    c.mods = mods;
    c.only = filter_;
    return c;
}

std::optional<double> PlanPanel::chosenGridStep() const {
    return gridChosen_ ? std::optional<double>(gridStep_) : std::nullopt;
}

void PlanPanel::chooseGridStep(double step) {
    gridStep_ = plan::clamped_grid(step);
    gridChosen_ = true;
}

// At either end the clamp gives back the step already in use (64 doubled stays 64), which is how
// the limit is noticed. Even then the step counts as chosen, so a later reframing no longer
// replaces it.
void PlanPanel::scaleGrid(double factor) {
    const double step = plan::clamped_grid(gridStep_ * factor);
    gridChosen_ = true;
    char text[96];
    if (step == gridStep_) {
        std::snprintf(text, sizeof text, "The grid step stays %g: it goes from 1/64 to 64.",
                      gridStep_);
    } else {
        std::snprintf(text, sizeof text, "Grid step %g.", step);
    }
    gridStep_ = step;
    session_.status(text);
}

// What a drag holds refers to the document it started on: a change under
// it (an undo, a nudge) ends it.
void PlanPanel::sync() {
    // revision_ starts as all ones, so the first call normally counts as a change. Corners already
    // drawn and typed text are left alone here and outlive an edit. Clearing checked_ makes
    // sketch() judge the outline again, since the same shape may fare differently in the changed
    // document.
    if (revision_ != session_.revision()) {
        revision_ = session_.revision();
        select_.cancel();
        drag_.reset();
        checked_.reset();
    }
}

void PlanPanel::reset() {
    pasting_.reset();
    drag_.reset();
    draw_.cancel();
    rect_.cancel();
    typed_.clear();
    select_.cancel();
    // The next place() frames the new document, and picks a new grid step too unless one was
    // chosen.
    framed_ = false;
}

void PlanPanel::setTool(plan::Tool tool) {
    pasting_.reset(); // choosing a tool gives the paste up
    // Choosing the tool already in use drops a paste but keeps the outline, the typed text and the
    // drag.
    if (tool != tool_) {
        draw_.cancel();
        rect_.cancel();
        typed_.clear();
        select_.cancel();
        drag_.reset();
    }
    tool_ = tool;
}

std::optional<glm::vec2> PlanPanel::takeStartPick() {
    std::optional<glm::vec2> pick;
    // Swapping with an empty optional hands the pick over and clears it, so a second call returns
    // none.
    std::swap(pick, startPick_);
    return pick;
}

void PlanPanel::cycleFilter() {
    switch (filter_) {
    case plan::ItemKind::None:
        filter_ = plan::ItemKind::Point;
        break;
    case plan::ItemKind::Point:
        filter_ = plan::ItemKind::Wall;
        break;
    case plan::ItemKind::Wall:
        filter_ = plan::ItemKind::Sector;
        break;
    default:
        filter_ = plan::ItemKind::None;
    }
}

void PlanPanel::frameMap() {
    // The box starts inside out so that the first point sets both corners. With no sectors it
    // stays that way, and plan::framed gets low above high.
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

// One call gives up one thing, in this order. With an outline begun and "12" typed, the first
// Escape clears the text and the second drops the outline.
bool PlanPanel::cancel() {
    if (pasting_) {
        pasting_.reset();
        session_.status("Paste cancelled.");
        return true;
    }
    if (!typed_.empty()) {
        typed_.clear();
        return true;
    }
    if (rect_.dragging()) {
        act(rect_.cancel(), {});
        return true;
    }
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
    if (tool_ == plan::Tool::Rectangle && !typed_.empty()) {
        std::string reason;
        plan::ToolAction action;
        action.kind = plan::ToolAction::DrawSector;
        // The typed text is combined with the snapped pointer. An empty outline means the text
        // made no rectangle; the text then stays, so that it can be corrected.
        action.outline = plan::typed_rectangle(
            typed_, plan::snapped_click(context(mods_), mapAt(cursor_)), reason);
        if (action.outline.empty()) {
            session_.status("Typed: " + reason, true);
            return;
        }
        typed_.clear();
        act(action, options);
        return;
    }
    if (tool_ != plan::Tool::Draw) {
        return;
    }
    if (!typed_.empty()) {
        // The corners placed so far go along with the snapped pointer, because a typed length
        // needs something to be measured from. Text that gives no corner is kept for correcting.
        const plan::TypedCorner corner = plan::typed_corner(
            typed_, draw_.corners(), plan::snapped_click(context(mods_), mapAt(cursor_)));
        if (!corner.ok) {
            session_.status("Typed: " + corner.reason, true);
            return;
        }
        typed_.clear();
        act(draw_.place(corner.at), options);
        return;
    }
    const plan::ToolAction action = draw_.finish();
    if (action.kind == plan::ToolAction::None) {
        session_.status("A sector needs three corners at least.", true);
    }
    act(action, options);
}

// Only the characters are checked here; whether they form a length or a pair is decided when the
// text is used. A rectangle takes text only while none is being dragged, so the two ways of
// drawing one never mix.
bool PlanPanel::type(unsigned character) {
    constexpr std::size_t LONGEST = 40;
    const bool part = (character >= '0' && character <= '9') || character == '.' ||
                      character == ',' || character == '-';
    const bool takes = tool_ == plan::Tool::Draw ||
                       (tool_ == plan::Tool::Rectangle && !rect_.dragging());
    if (!takes || !part || typed_.size() >= LONGEST) {
        return false;
    }
    typed_ += char(character);
    return true;
}

// Text goes before corners: with "12" typed, two calls empty the text and the third takes back a
// corner.
void PlanPanel::removeLastCorner() {
    if (!typed_.empty()) {
        typed_.pop_back();
        return;
    }
    if (tool_ == plan::Tool::Draw && draw_.drawing()) {
        draw_.undoCorner();
        session_.status(draw_.drawing() ? "A corner taken back." : "The last corner taken back.");
    }
}

void PlanPanel::startPaste(doc::Document pasted) {
    // setTool() clears pasting_, so it has to come before the assignment below. It also leaves a
    // selection drag alone when Select is already the tool, which is why the drag is cancelled
    // separately.
    setTool(plan::Tool::Select);
    select_.cancel();
    drag_.reset();
    pasting_ = std::move(pasted);
    session_.status("Click to place the sectors; Escape cancels.");
}

// Needs a paste in progress, as pasting_ is dereferenced unchecked. update() and the placing click
// both come through here, so the preview and the placed sectors agree on the offset.
glm::vec2 PlanPanel::pasteOffset(const plan::ToolContext& context, glm::dvec2 windowAt) const {
    return doc::paste_offset(*pasting_, plan::snapped_click(context, mapAt(windowAt)));
}

void PlanPanel::place(const plan::ToolContext& context, glm::dvec2 windowAt) {
    const glm::vec2 offset = pasteOffset(context, windowAt);
    // The edit works on its own copy, and pasting_ is let go only once the session has taken the
    // edit. A refused paste thus stays at the cursor for another try.
    const doc::Document pasted = *pasting_;
    if (session_.run([&](doc::Document& d, doc::Selection& selection) {
            doc::Result result = doc::paste_sectors(d, pasted, offset);
            // The new sectors replace the whole selection, ready to be moved on.
            selection = {};
            selection.sectors = result.created;
            return result;
        })) {
        pasting_.reset();
    }
}

// Counts the walls update() last worked out, so the number belongs to that frame's pointer.
std::size_t PlanPanel::pastePortals() const {
    std::size_t n = 0;
    for (const PasteWall& wall : pasteWalls_) {
        n += wall.portal ? 1 : 0;
    }
    return n;
}

// These are the same conditions undoUnfinished() acts on; a new kind of unfinished work has to be
// added to both.
bool PlanPanel::unfinished() const {
    return pasting_.has_value() || select_.dragging() || select_.boxing() || rect_.dragging() ||
           !typed_.empty() || (tool_ == plan::Tool::Draw && draw_.drawing());
}

// Unlike cancel(), this takes back a single character or corner of what is being typed or drawn. A
// paste, a rectangle or a drag has no smaller step and goes as a whole.
bool PlanPanel::undoUnfinished() {
    if (pasting_) {
        return cancel();
    }
    if (rect_.dragging()) {
        rect_.cancel();
        session_.status("Rectangle cancelled.");
        return true;
    }
    if (!typed_.empty()) {
        removeLastCorner();
        return true;
    }
    if (select_.dragging() || select_.boxing()) {
        select_.cancel();
        drag_.reset();
        session_.status("Drag cancelled.");
        return true;
    }
    if (tool_ == plan::Tool::Draw && draw_.drawing()) {
        removeLastCorner();
        return true;
    }
    return false;
}

void PlanPanel::act(const plan::ToolAction& action, const doc::DrawOptions& options) {
    // The pick is read from cursor_ and not from the event, so track() must have seen the event
    // before input() does.
    if (action.kind == plan::ToolAction::Select) {
        picked_ = glm::vec2(mapAt(cursor_));
    }
    const bool taken = take_action(session_, action, options);
    // Once set, this stays set through later actions until takeShapeClosed() reads it. A closed
    // shape counts only if sectors are selected after the edit.
    shapeClosed_ = shapeClosed_ || (taken && action.kind == plan::ToolAction::DrawSector &&
                                    !session_.selection().sectors.empty());
    if (!taken && tool_ == plan::Tool::Draw) {
        // Keep the corners so the author can mend the shape.
        for (const glm::vec2& p : action.outline) {
            // Alt is passed whatever keys are held, so putting the corners back does not depend on
            // the modifiers of the click that was refused.
            draw_.click(context(plan::MOD_ALT), p);
        }
    }
    // The action may have changed the document, and the select tool must not go on with a drag
    // begun on the old one.
    sync();
}

void PlanPanel::track(const InputEvent& event) {
    cursor_ = event.at;
    mods_ = event.mods;
}

bool PlanPanel::input(const InputEvent& event, const doc::DrawOptions& options) {
    // Called on both sides of the event: before it, in case a command changed the document since
    // the last one, and after it, in case the event itself did.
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
        // The factor is a power of the wheel's movement, so zooming back undoes zooming in: 2
        // notches give 1.25 * 1.25 = 1.5625 and -1 gives 0.8. The fixed point is given relative to
        // the plan's area, as the view knows nothing of the window.
        view_ = plan::zoomed_at(view_, event.at - area_.at, std::pow(WHEEL_ZOOM, event.wheel));
        return true;
    case InputKind::ButtonDown:
        if (!over(event.at)) {
            return false;
        }
        // Panning is tested before the paste and the tools, so a click with Space held neither
        // places nor draws anything.
        if (event.button == MouseButton::Middle ||
            (event.button == MouseButton::Left && (event.mods & plan::MOD_SPACE) != 0)) {
            panning_ = true;
            panFrom_ = event.at;
        } else if (event.button == MouseButton::Left) {
            // A paste takes the click ahead of whichever tool is set.
            if (pasting_) {
                place(c, event.at);
            } else if (tool_ == plan::Tool::Select) {
                act(select_.press(c, at, items_of(session_.document(), session_.selection())),
                    options);
            } else if (tool_ == plan::Tool::Draw) {
                act(draw_.click(c, at), options);
            } else if (tool_ == plan::Tool::Rectangle) {
                act(rect_.press(c, at), options);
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
        // Releases are not tested with over(): a pan or drag that began on the plan has to end
        // even when the button comes up outside it.
        if (panning_ &&
            (event.button == MouseButton::Middle || event.button == MouseButton::Left)) {
            panning_ = false;
            return true;
        }
        if (event.button == MouseButton::Left && rect_.dragging()) {
            const plan::ToolAction action = rect_.release(c, at);
            if (action.kind == plan::ToolAction::None) {
                session_.status("Drag from one corner to the other to draw a rectangle.");
            }
            act(action, options);
            return true;
        }
        if (event.button == MouseButton::Left && tool_ == plan::Tool::Select) {
            // Read before release(), which may end the drag. The refusal likewise has to be
            // reported before drag_ is cleared below.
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
            // Each move pans by the distance since the last one, so panFrom_ has to follow the
            // pointer; otherwise earlier movement would be added again.
            view_ = plan::panned(view_, event.at - panFrom_);
            panFrom_ = event.at;
            return true;
        }
        if (tool_ == plan::Tool::Select) {
            select_.move(c, at);
        }
        // The tools follow the pointer without claiming the move; only a pan reports it as used.
        rect_.move(c, at);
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
        // The drag result is worked out again only when the offset differs from the one it was
        // made for, so a still pointer costs nothing. The stamp rises with each new result, which
        // tells users of dragged() that the document behind the pointer changed.
        if (!select_.dragging()) {
            drag_.reset();
        } else if (!drag_ || select_.dragDelta() != drag_->delta) {
            drag_ = drag_result(session_, select_.dragged(), select_.dragDelta());
            ++dragStamp_;
        }
    }

    pasteWalls_.clear();
    pasteRefusal_.clear();
    if (pasting_) {
        // Shown as the placing would make them: split where corners of
        // others meet their walls, with the portals where they meet.
        const glm::vec2 offset = pasteOffset(context(mods_), cursor_);
        // The paste is tried on a copy, so the session's document stays untouched while the
        // pointer moves.
        doc::Document trial = session_.document();
        const doc::Result check = doc::paste_sectors(trial, *pasting_, offset);
        if (!check) {
            pasteRefusal_ = "Would be refused: " + check.reason;
        }
        // An accepted trial holds the pasted sectors after the existing ones, already moved: with
        // 10 in the session, drawing starts at index 10 and adds no offset. A refused paste is
        // shown from its own document, from index 0, with the offset added here.
        const std::vector<doc::DocSector>& placed = check ? trial.sectors : pasting_->sectors;
        const std::size_t first = check ? session_.document().sectors.size() : 0;
        for (std::size_t s = first; s < placed.size(); ++s) {
            const doc::DocSector& sector = placed[s];
            for (std::size_t k = 0; k < sector.points.size(); ++k) {
                const glm::vec2 from = sector.points[k] + (check ? glm::vec2(0.0f) : offset);
                const glm::vec2 to = doc::wall_end(sector, k) + (check ? glm::vec2(0.0f) : offset);
                pasteWalls_.push_back({from, to, check && sector.walls[k].portal != 0});
            }
        }
    }
    sketch(options);
}

glm::vec2 PlanPanel::nextCorner() const {
    const glm::vec2 snapped = plan::snapped_click(context(mods_), mapAt(cursor_));
    if (!typed_.empty()) {
        const plan::TypedCorner corner = plan::typed_corner(typed_, draw_.corners(), snapped);
        // While the text does not yet give a corner, the preview stays with the snapped pointer.
        if (corner.ok) {
            return corner.at;
        }
    }
    return snapped;
}

// The sector being drawn, to the snapped pointer (or the typed corner), why
// it would be refused, and the convex pieces it would be split into.
void PlanPanel::sketch(const doc::DrawOptions& options) {
    sketch_.clear();
    edgeLabel_.clear();
    const glm::dvec2 pointer = mapAt(cursor_);
    if (tool_ == plan::Tool::Rectangle) {
        // Shift pressed or let go with the pointer still makes the square.
        rect_.move(context(mods_), pointer);
        sketch_ = rect_.corners();
        // Typed text replaces the dragged corners. If it makes no rectangle the sketch is empty,
        // and the label shows only the text.
        if (!typed_.empty()) {
            std::string reason;
            sketch_ = plan::typed_rectangle(
                typed_, plan::snapped_click(context(mods_), pointer), reason);
        }
        if (!sketch_.empty()) {
            // Two edges that share a corner are enough to give both dimensions of a rectangle.
            edgeLabel_ = plan::edge_text(sketch_[0], sketch_[1]) + "\n" +
                         plan::edge_text(sketch_[1], sketch_[2]);
        }
        if (!typed_.empty()) {
            edgeLabel_ += (edgeLabel_.empty() ? "" : "\n") + std::string("typed: ") + typed_ +
                          "  (Enter places it)";
        }
    } else if (tool_ == plan::Tool::Draw && (draw_.drawing() || !typed_.empty())) {
        sketch_ = draw_.corners();
        const glm::vec2 next = nextCorner();
        // With three corners placed and the pointer in reach of the first, no further corner is
        // added, so the sketch is the outline as it would close. The distance is taken from the
        // pointer itself, not from its snapped position.
        const bool closing =
            typed_.empty() && sketch_.size() >= 3 &&
            glm::distance(glm::dvec2(sketch_.front()), pointer) <= context(0).reach;
        // A corner equal to the last one is left out, as it would add an edge of no length.
        if ((hovered_ || !typed_.empty()) && !closing &&
            (sketch_.empty() || next != sketch_.back())) {
            sketch_.push_back(next);
        }
        if (draw_.drawing() && sketch_.size() > draw_.corners().size()) {
            edgeLabel_ = plan::edge_text(draw_.corners().back(), next);
        }
        if (!typed_.empty()) {
            edgeLabel_ += (edgeLabel_.empty() ? "" : "\n") + std::string("typed: ") + typed_ +
                          "  (Enter places it)";
        }
    }
    // Judging the sketch copies the whole document, so it is skipped while outline, options and
    // document are the same. An option that affects draw_shape has to be compared here too, or
    // changing it would leave an old refusal on show.
    const bool sameOptions = options.floor == checkedOptions_.floor &&
                             options.ceiling == checkedOptions_.ceiling &&
                             options.split_concave == checkedOptions_.split_concave &&
                             options.inner_holes == checkedOptions_.inner_holes;
    if (checked_ && sketch_ == *checked_ && sameOptions) {
        return;
    }
    // Stored before the early return below, so that the cleared refusal and pieces are remembered
    // as the answer for a short sketch as well.
    checked_ = sketch_;
    checkedOptions_ = options;
    drawRefusal_.clear();
    pieces_.clear();
    if (sketch_.size() < 3) {
        return;
    }
    doc::Document trial = session_.document();
    const doc::Result result = doc::draw_shape(trial, sketch_, options);
    if (!result) {
        drawRefusal_ = "Would be refused: " + result.reason;
    } else if (result.created.size() > 1) {
        for (const std::size_t s : result.created) {
            pieces_.push_back(trial.sectors[s].points);
        }
    }
}

ShownDocument::Over PlanPanel::dragged() const {
    // The pointer leads into drag_, so it holds only until the drag result is replaced or cleared.
    return {drag_ ? &drag_->document : nullptr, dragStamp_};
}

const std::vector<doc::Problem>& PlanPanel::shownProblems() const {
    return drag_ ? drag_->problems : session_.derived().problems;
}

const std::string& PlanPanel::refusal() const {
    // A reference is returned, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (!drawRefusal_.empty()) {
        return drawRefusal_;
    }
    if (!pasteRefusal_.empty()) {
        return pasteRefusal_;
    }
    return drag_ ? drag_->refusal : none;
}
