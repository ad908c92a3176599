// The editor's state and behaviour: files, the document's steps, the
// selection and the plan's input. Drawing is in panels.cpp and plan_draw.cpp.
#include "editor.h"

#include "editor/selection.h"
#include "gl/preview.h"

#include <cmath>
#include <glm/common.hpp>
#include <imgui.h>

namespace {

constexpr double PICK_PIXELS = 8.0;  // how near the cursor a point or wall is picked
constexpr double GRID_PIXELS = 16.0; // the finest grid lines are at least this far apart
constexpr double WHEEL_ZOOM = 1.25;

} // namespace

Editor::Editor(std::string path) {
    files_.onOpened = [this] { opened(); };
    files_.onRecovered = [this] { viewFramed_ = false; };
    files_.openLater(path);
}

void Editor::openPending() {
    files_.openPending();
}

void Editor::focused() {
    files_.checkDisk();
}

std::string Editor::endBySignal(int signal) {
    return files_.endBySignal(signal);
}

bool Editor::tick(double now) {
    now_ = now;
    if (viewerEnded()) {
        return true;
    }
    return files_.tick(now);
}

void Editor::requestClose() {
    files_.requestClose();
}

// Another document: what the tools and the views held of the last one goes.
void Editor::opened() {
    preview_.reset();
    draw_.cancel();
    select_.cancel();
    viewFramed_ = false;
    orbitSet_ = false;
    sceneDataFor_.reset();
}

// ---- the document ----

// What the drag holds refers to the document it started on: a change
// under it (an undo, a nudge) ends it.
void Editor::refresh() {
    if (cachedRevision_ == session_.revision()) {
        return;
    }
    cachedRevision_ = session_.revision();
    select_.cancel();
    preview_.reset();
}

// ---- the plan's input ----

glm::dvec2 Editor::mapAt(glm::dvec2 windowAt) const {
    return plan::to_map(view_, windowAt - planOrigin_);
}

bool Editor::overPlan(glm::dvec2 at) const {
    const glm::dvec2 local = at - planOrigin_;
    return local.x >= 0.0 && local.y >= 0.0 && local.x < view_.size.x && local.y < view_.size.y;
}

plan::ToolContext Editor::context(int mods) const {
    plan::ToolContext c;
    c.geometry = &derived().geometry;
    c.gridStep = plan::grid_step(view_.scale, GRID_PIXELS * scale_);
    c.reach = PICK_PIXELS * scale_ / view_.scale;
    c.mods = mods;
    return c;
}

void Editor::setTool(plan::Tool tool) {
    if (tool != tool_) {
        draw_.cancel();
        select_.cancel();
        preview_.reset();
        drawRefusal_.clear();
    }
    tool_ = tool;
}

void Editor::frameMap() {
    glm::dvec2 low(1e30);
    glm::dvec2 high(-1e30);
    for (const auto& outline : derived().geometry.sectors) {
        for (const glm::vec2& p : outline) {
            low = glm::min(low, glm::dvec2(p));
            high = glm::max(high, glm::dvec2(p));
        }
    }
    view_ = plan::framed(low, high, view_.size);
    changed_ = true;
}

void Editor::updateDragPreview() {
    if (!select_.dragging()) {
        preview_.reset();
        return;
    }
    const glm::vec2 delta = select_.dragDelta();
    if (preview_ && delta == preview_->delta) {
        return;
    }
    preview_ = drag_result(session_, select_.dragged(), delta);
}

void Editor::takeAction(const plan::ToolAction& action) {
    if (!take_action(session_, action, drawOptions_)) {
        // Keep the corners so the author can mend the shape.
        for (const glm::vec2& p : action.outline) {
            plan::ToolContext c = context(plan::MOD_ALT);
            draw_.click(c, p);
        }
    }
    if (action.kind == plan::ToolAction::DrawSector || action.kind == plan::ToolAction::Cancelled) {
        drawRefusal_.clear();
    }
}

void Editor::handle(const InputEvent& event) {
    cursor_ = event.at;
    mods_ = event.mods;
    const ImGuiIO& io = ImGui::GetIO();
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (!popup && previewInput(event)) {
        return;
    }
    const bool typing = io.WantTextInput;
    const bool ctrl = (event.mods & plan::MOD_CONTROL) != 0;
    const bool shift = (event.mods & plan::MOD_SHIFT) != 0;

    if (event.kind == InputKind::KeyDown) {
        if (popup) {
            if (helpShown_) {
                if (event.key == EditorKey::Escape || event.key == EditorKey::F1) {
                    helpShown_ = false;
                }
            } else {
                fileDialogs_.key(event, typing);
            }
            return;
        }
        // Undo and redo in a text field are the field's own.
        if (ctrl && typing && (event.key == EditorKey::Z || event.key == EditorKey::Y)) {
            return;
        }
        if (ctrl) {
            switch (event.key) {
            case EditorKey::Z:
                shift ? session_.redo() : session_.undo();
                return;
            case EditorKey::Y:
                session_.redo();
                return;
            case EditorKey::S:
                shift ? files_.saveAs() : files_.save();
                return;
            case EditorKey::O:
                files_.openAnother();
                return;
            case EditorKey::N:
                files_.newMap();
                return;
            case EditorKey::J:
                join_selection(session_);
                return;
            default:
                return;
            }
        }
        if (typing) {
            return;
        }
        const double step = context(0).gridStep;
        switch (event.key) {
        case EditorKey::F1:
            helpShown_ = openHelp_ = true;
            break;
        case EditorKey::Escape:
            if (tool_ == plan::Tool::Draw && draw_.drawing()) {
                takeAction(draw_.cancel());
            } else if (select_.dragging() || select_.boxing()) {
                select_.cancel();
                preview_.reset();
            } else {
                session_.select({});
            }
            break;
        case EditorKey::Enter:
            if (tool_ == plan::Tool::Draw) {
                const plan::ToolAction action = draw_.finish();
                if (action.kind == plan::ToolAction::None) {
                    status("A sector needs three corners at least.", true);
                }
                takeAction(action);
            }
            break;
        case EditorKey::Backspace:
            if (tool_ == plan::Tool::Draw) {
                draw_.undoCorner();
            }
            break;
        case EditorKey::Delete:
            delete_selection(session_);
            break;
        case EditorKey::Left:
            nudge_selection(session_, {float(-step), 0.0f});
            break;
        case EditorKey::Right:
            nudge_selection(session_, {float(step), 0.0f});
            break;
        case EditorKey::Up:
            nudge_selection(session_, {0.0f, float(-step)});
            break;
        case EditorKey::Down:
            nudge_selection(session_, {0.0f, float(step)});
            break;
        case EditorKey::Home:
            frameMap();
            break;
        default:
            if (event.key == EditorKey::S) {
                setTool(plan::Tool::Select);
            } else if (event.key == EditorKey::D) {
                setTool(plan::Tool::Draw);
            } else if (event.key == EditorKey::W) {
                setTool(plan::Tool::Split);
            } else if (event.key == EditorKey::J) {
                join_selection(session_);
            } else if (event.key == EditorKey::F) {
                frameMap();
            }
            break;
        }
        return;
    }
    if (popup) {
        panning_ = false;
        return;
    }

    const glm::dvec2 at = mapAt(event.at);
    const plan::ToolContext c = context(event.mods);
    switch (event.kind) {
    case InputKind::Scroll:
        if (overPlan(event.at)) {
            view_ =
                plan::zoomed_at(view_, event.at - planOrigin_, std::pow(WHEEL_ZOOM, event.wheel));
            changed_ = true;
        }
        break;
    case InputKind::ButtonDown:
        if (!overPlan(event.at)) {
            break;
        }
        if (event.button == MouseButton::Middle ||
            (event.button == MouseButton::Left && (event.mods & plan::MOD_SPACE) != 0)) {
            panning_ = true;
            panFrom_ = event.at;
        } else if (event.button == MouseButton::Left) {
            if (tool_ == plan::Tool::Select) {
                takeAction(select_.press(c, at, items_of(document(), session_.selection())));
            } else if (tool_ == plan::Tool::Draw) {
                takeAction(draw_.click(c, at));
            } else if (tool_ == plan::Tool::Split) {
                const plan::ToolAction action = plan::split_at(c, at);
                if (action.kind == plan::ToolAction::None) {
                    status("Click on a wall to split it there.");
                }
                takeAction(action);
            }
        } else if (event.button == MouseButton::Right && tool_ == plan::Tool::Draw) {
            takeAction(draw_.finish());
        }
        break;
    case InputKind::ButtonUp:
        if (panning_ &&
            (event.button == MouseButton::Middle || event.button == MouseButton::Left)) {
            panning_ = false;
        } else if (event.button == MouseButton::Left && tool_ == plan::Tool::Select) {
            const bool wasDragging = select_.dragging();
            const plan::ToolAction action = select_.release(c, at);
            if (wasDragging && action.kind == plan::ToolAction::None && preview_ &&
                !preview_->refusal.empty()) {
                status("Refused: " + preview_->refusal, true);
            }
            preview_.reset();
            takeAction(action);
        }
        break;
    case InputKind::Move:
        if (panning_) {
            view_ = plan::panned(view_, event.at - panFrom_);
            panFrom_ = event.at;
            changed_ = true;
        } else if (tool_ == plan::Tool::Select) {
            select_.move(c, at);
        }
        break;
    default:
        break;
    }
}

bool Editor::frame(const std::vector<InputEvent>& events, float scale) {
    changed_ = false;
    const std::uint64_t revision = session_.revision();
    scale_ = scale;
    if (drawWalk(events)) {
        return true;
    }
    // The events of the frame that ended a walk were the walk's.
    const bool walked = walkEnded_;
    walkEnded_ = false;
    refresh();
    for (const InputEvent& event : walked ? std::vector<InputEvent>() : events) {
        handle(event);
        refresh();
    }
    // Once a frame, for where the drag has got to by now.
    if (tool_ == plan::Tool::Select) {
        updateDragPreview();
    }
    drawMenu();
    drawLeftPanel();
    drawRightPanel();
    drawStatus();
    drawPlan();
    drawPreview();
    drawModals();
    refresh();
    return changed_ || session_.revision() != revision;
}
