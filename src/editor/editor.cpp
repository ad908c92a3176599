// The editor's state and behaviour: files, the document's steps, the
// selection and the plan's input. Drawing is in panels.cpp and plan_draw.cpp.
#include "editor.h"

#include "document/operations.h"
#include "files/output_file.h"
#include "gl/preview.h"
#include "map/check.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <glm/common.hpp>
#include <imgui.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

// Seconds between two writes of the recovery file while there are unsaved changes.
constexpr double RECOVERY_INTERVAL = 30.0;
constexpr double PICK_PIXELS = 8.0;  // how near the cursor a point or wall is picked
constexpr double GRID_PIXELS = 16.0; // the finest grid lines are at least this far apart
constexpr double WHEEL_ZOOM = 1.25;

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Modification time in nanoseconds, or -1 when there is no such file.
long long modified(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

Editor::Editor(std::string path) {
    openMap(path);
}

std::string Editor::title() const {
    const std::string name = path_.empty() ? "untitled" : baseName(path_);
    return name + (history_.edited() ? " *" : "") + " - sectoredit";
}

// ---- files ----

void Editor::openMap(const std::string& path) {
    path_ = path;
    refusedFile_ = false;
    refusedReason_.clear();
    fileDiagnostics_.clear();
    doc::Document opened;
    std::string text;
    std::string reason;
    if (path.empty()) {
        status("A new map: draw a sector with the draw tool (D).");
    } else if (!fileExists(path)) {
        status("New map: " + path + " is written on the first save.");
    } else if (!readFile(path, text)) {
        refusedFile_ = true;
        refusedReason_ = "cannot read " + path + ": " + std::strerror(errno);
        status(refusedReason_, true);
    } else if (!doc::open_document(text, path, opened, reason)) {
        // The viewer would refuse it too. Its problems are listed and the
        // file stays as it is: saving goes to another file only.
        refusedFile_ = true;
        refusedReason_ = reason;
        MapCheck check;
        std::string unused;
        if (check_map(path.c_str(), check, unused)) {
            fileDiagnostics_ = check.diagnostics;
        }
        opened = {};
        status(reason + " (kept as it is: Save As writes elsewhere)", true);
    } else {
        status("Opened " + path + ".");
    }
    history_ = doc::History(opened);
    preview_.reset();
    draw_.cancel();
    select_.cancel();
    viewFramed_ = false;
    orbitSet_ = false;
    sceneDataFor_.reset();
    lastRecovery_ = now_;
    wroteRecovery_ = false;
    ++revision_;

    // A recovery file newer than the map (or without one) is offered back.
    const std::string recovery = recoveryPath();
    const long long recoveryTime = modified(recovery);
    if (!refusedFile_ && recoveryTime >= 0 && recoveryTime > modified(path) &&
        readFile(recovery, recoveredText_)) {
        modal_ = Modal::Recover;
        openModal_ = true;
    }
}

bool Editor::save(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // By any name: "./map.txt" is the same file as "map.txt".
    if (refusedFile_ && !overwrittenInput(path, {path_}).empty()) {
        status("Not saved: " + path + " is kept as it was read (" + refusedReason_ +
                   "); save under another name.",
               true);
        return false;
    }
    const std::string text = doc::write_document(document());
    std::string error;
    std::string warning;
    if (!writeFileAtomically(path, text, Link::WriteThrough, error, warning)) {
        status("Not saved: " + error, true);
        return false;
    }
    if (path != path_) {
        removeRecovery();
        path_ = path;
        refusedFile_ = false;
    }
    history_.mark_saved();
    removeRecovery();
    const std::size_t errors =
        std::count_if(problems_.begin(), problems_.end(),
                      [](const doc::Problem& p) { return p.severity == Severity::Error; });
    status("Saved " + path + (errors > 0 ? " with " + std::to_string(errors) + " errors." : ".") +
           (warning.empty() ? "" : " " + warning + "."));
    return true;
}

std::string Editor::recoveryPath() const {
    return (path_.empty() ? std::string("untitled.txt") : path_) + ".recovery";
}

void Editor::writeRecovery() {
    std::string error;
    std::string unused; // a hard link is no concern of the recovery file's
    if (writeFileAtomically(recoveryPath(), doc::write_document(document()), Link::Replace, error,
                            unused)) {
        recoveredRevision_ = revision_;
        wroteRecovery_ = true;
    } else {
        status("The recovery file could not be written: " + error, true);
    }
}

void Editor::removeRecovery() {
    std::remove(recoveryPath().c_str());
}

bool Editor::tick(double now) {
    now_ = now;
    if (viewerEnded()) {
        return true;
    }
    if (lastRecovery_ < 0.0) {
        lastRecovery_ = now;
    }
    if (now - lastRecovery_ < RECOVERY_INTERVAL) {
        return false;
    }
    lastRecovery_ = now;
    if (history_.edited() && recoveredRevision_ != revision_) {
        writeRecovery();
        return true;
    }
    return false;
}

void Editor::requestClose() {
    afterUnsaved(After::Close);
}

// Runs `what` now, or first asks about the unsaved changes.
void Editor::afterUnsaved(After what, std::string path) {
    after_ = what;
    afterPath_ = std::move(path);
    if (history_.edited()) {
        modal_ = Modal::Unsaved;
        openModal_ = true;
        return;
    }
    carryOut(what);
}

void Editor::carryOut(After what) {
    after_ = After::Nothing;
    // Leaving a map with nothing unsaved: a recovery file this run wrote
    // holds nothing the map does not (one it found and was told to keep
    // stays).
    if (what != After::Nothing && !history_.edited() && wroteRecovery_) {
        removeRecovery();
    }
    switch (what) {
    case After::Close:
        quit_ = true;
        break;
    case After::Open:
        openMap(afterPath_);
        break;
    case After::New:
        openMap("");
        break;
    case After::Nothing:
        break;
    }
}

// ---- the document ----

void Editor::status(const std::string& text, bool refusal) {
    status_ = text;
    statusRefusal_ = refusal;
}

bool Editor::apply(doc::Result result, doc::Document& changed, const doc::Selection& selection) {
    if (!result) {
        status(result.reason.empty() ? "Refused." : "Refused: " + result.reason, true);
        return false;
    }
    history_.commit(std::move(changed), selection, result.step);
    ++revision_;
    changed_ = true;
    status(result.step.empty() ? "Done." : "Done: " + result.step + ".");
    return true;
}

// The caches of the document as it stands.
void Editor::refresh() {
    if (cachedRevision_ == revision_) {
        return;
    }
    cachedRevision_ = revision_;
    // What a drag holds refers to the document it started on: a change
    // under it (an undo, a nudge) ends it.
    select_.cancel();
    preview_.reset();
    const doc::Document& d = document();
    geometry_.sectors.clear();
    floors_.clear();
    for (const doc::DocSector& sector : d.sectors) {
        geometry_.sectors.push_back(sector.points);
        floors_.push_back(sector.floor);
    }
    std::sort(floors_.begin(), floors_.end());
    floors_.erase(std::unique(floors_.begin(), floors_.end()), floors_.end());
    problems_ = doc::find_problems(d);
    wallCount_ = doc::wall_total(d);
}

void Editor::undo() {
    if (history_.undo()) {
        ++revision_;
        changed_ = true;
        status("Undone: " + history_.steps()[history_.current() + 1].name + ".");
    } else {
        status("Nothing to undo.");
    }
}

void Editor::redo() {
    if (history_.redo()) {
        ++revision_;
        changed_ = true;
        status("Redone: " + history_.steps()[history_.current()].name + ".");
    } else {
        status("Nothing to redo.");
    }
}

void Editor::deleteSelection() {
    const doc::Selection& selection = history_.selection();
    doc::Document changed = document();
    doc::Result result;
    if (!selection.sectors.empty()) {
        result = doc::delete_sectors(changed, selection.sectors);
    } else if (!selection.walls.empty()) {
        result = doc::delete_walls(changed, selection.walls);
    } else if (!selection.points.empty()) {
        result = doc::delete_points(changed, selection.points);
    } else {
        status("Nothing selected to delete.");
        return;
    }
    apply(result, changed, {});
}

void Editor::joinSelection() {
    const doc::Selection& selection = history_.selection();
    if (selection.sectors.size() != 2) {
        status("Join needs two sectors selected (Shift+click the second).", true);
        return;
    }
    doc::Document changed = document();
    doc::Selection after;
    after.sectors = {std::min(selection.sectors[0], selection.sectors[1])};
    apply(doc::join_sectors(changed, selection.sectors[0], selection.sectors[1]), changed, after);
}

doc::Result Editor::moveResult(doc::Document& changed, const std::vector<Item>& items,
                               glm::vec2 delta) const {
    const bool onlySectors = std::all_of(
        items.begin(), items.end(), [](const Item& item) { return item.kind == ItemKind::Sector; });
    if (onlySectors) {
        std::vector<std::size_t> sectors;
        for (const Item& item : items) {
            sectors.push_back(item.sector);
        }
        return doc::move_sectors(changed, sectors, delta);
    }
    return doc::move_points(changed, pointsOf(items), delta);
}

void Editor::nudge(glm::vec2 delta) {
    const std::vector<Item> items = selectedItems();
    if (items.empty()) {
        status("Select something to nudge it.");
        return;
    }
    doc::Document changed = document();
    const doc::Result result = moveResult(changed, items, delta);
    apply(result, changed, history_.selection());
}

// ---- selection ----

std::vector<doc::PointRef> Editor::pointsOf(const std::vector<Item>& items) const {
    std::set<doc::PointRef> refs;
    const doc::Document& d = document();
    const auto at = [&](glm::vec2 p) {
        for (std::size_t s = 0; s < d.sectors.size(); ++s) {
            for (std::size_t k = 0; k < d.sectors[s].points.size(); ++k) {
                if (d.sectors[s].points[k] == p) {
                    refs.insert({s, k});
                }
            }
        }
    };
    for (const Item& item : items) {
        for (const glm::vec2& p : item_points(geometry_, item)) {
            at(p);
        }
    }
    return {refs.begin(), refs.end()};
}

doc::Selection Editor::toSelection(const std::vector<Item>& items) const {
    doc::Selection selection;
    for (const Item& item : items) {
        switch (item.kind) {
        case ItemKind::Point:
            for (const doc::PointRef& ref : pointsOf({item})) {
                selection.points.push_back(ref);
            }
            break;
        case ItemKind::Wall:
            selection.walls.push_back({item.sector, item.wall});
            break;
        case ItemKind::Sector:
            selection.sectors.push_back(item.sector);
            break;
        default:
            break;
        }
    }
    return selection;
}

std::vector<Item> Editor::selectedItems() const {
    const doc::Selection& selection = history_.selection();
    const doc::Document& d = document();
    std::vector<Item> items;
    for (const doc::PointRef& ref : selection.points) {
        if (ref.sector < d.sectors.size() && ref.point < d.sectors[ref.sector].points.size()) {
            Item item;
            item.kind = ItemKind::Point;
            item.point = d.sectors[ref.sector].points[ref.point];
            if (std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
    }
    for (const doc::WallRef& ref : selection.walls) {
        if (ref.sector < d.sectors.size() && ref.point < d.sectors[ref.sector].walls.size()) {
            Item item;
            item.kind = ItemKind::Wall;
            item.sector = ref.sector;
            item.wall = ref.point;
            items.push_back(item);
        }
    }
    for (std::size_t s : selection.sectors) {
        if (s < d.sectors.size()) {
            Item item;
            item.kind = ItemKind::Sector;
            item.sector = s;
            items.push_back(item);
        }
    }
    return items;
}

// ---- the plan's input ----

glm::dvec2 Editor::mapAt(glm::dvec2 windowAt) const {
    return to_map(view_, windowAt - planOrigin_);
}

bool Editor::overPlan(glm::dvec2 at) const {
    const glm::dvec2 local = at - planOrigin_;
    return local.x >= 0.0 && local.y >= 0.0 && local.x < view_.size.x && local.y < view_.size.y;
}

ToolContext Editor::context(int mods) const {
    ToolContext c;
    c.geometry = &geometry_;
    c.gridStep = grid_step(view_.scale, GRID_PIXELS * scale_);
    c.reach = PICK_PIXELS * scale_ / view_.scale;
    c.mods = mods;
    return c;
}

void Editor::setTool(Tool tool) {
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
    for (const auto& outline : geometry_.sectors) {
        for (const glm::vec2& p : outline) {
            low = glm::min(low, glm::dvec2(p));
            high = glm::max(high, glm::dvec2(p));
        }
    }
    view_ = framed(low, high, view_.size);
    changed_ = true;
}

void Editor::updateDragPreview() {
    if (!select_.dragging()) {
        preview_.reset();
        return;
    }
    const glm::vec2 delta = select_.dragDelta();
    if (preview_ && delta == previewDelta_) {
        return;
    }
    previewDelta_ = delta;
    doc::Document changed = document();
    const doc::Result result = delta == glm::vec2(0.0f)
                                   ? doc::Result{true, "", "", {}}
                                   : moveResult(changed, select_.dragged(), delta);
    previewRefusal_ = result ? std::string() : result.reason;
    preview_ = result ? std::move(changed) : document();
    previewGeometry_.sectors.clear();
    if (result) {
        for (const doc::DocSector& sector : preview_->sectors) {
            previewGeometry_.sectors.push_back(sector.points);
        }
        previewProblems_ = doc::find_problems(*preview_);
    } else {
        // Refused: the dragged corners are shown where the cursor takes them,
        // red, over the document as it is.
        previewGeometry_ = geometry_;
        const std::vector<doc::PointRef> moving = pointsOf(select_.dragged());
        for (const doc::PointRef& ref : moving) {
            previewGeometry_.sectors[ref.sector][ref.point] += delta;
        }
        if (std::all_of(select_.dragged().begin(), select_.dragged().end(),
                        [](const Item& item) { return item.kind == ItemKind::Sector; })) {
            for (const Item& item : select_.dragged()) {
                previewGeometry_.sectors[item.sector] = geometry_.sectors[item.sector];
                for (glm::vec2& p : previewGeometry_.sectors[item.sector]) {
                    p += delta;
                }
            }
        }
        previewProblems_ = problems_;
    }
}

void Editor::takeAction(const ToolAction& action) {
    switch (action.kind) {
    case ToolAction::Select: {
        std::vector<Item> items = action.items;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const Item& item) { return item.kind == ItemKind::None; }),
                    items.end());
        if (action.additive) {
            std::vector<Item> now = selectedItems();
            for (const Item& item : items) {
                const auto found = std::find(now.begin(), now.end(), item);
                if (found != now.end()) {
                    now.erase(found);
                } else {
                    now.push_back(item);
                }
            }
            items = now;
        }
        history_.select(toSelection(items));
        break;
    }
    case ToolAction::Move: {
        doc::Document changed = document();
        const doc::Result result = moveResult(changed, action.items, action.delta);
        // The same things stay selected, where they now are.
        std::vector<Item> moved = selectedItems();
        for (Item& item : moved) {
            if (item.kind == ItemKind::Point) {
                item.point += action.delta;
            }
        }
        const doc::Selection before = history_.selection();
        if (apply(result, changed, {})) {
            history_.select(toSelection(moved));
            if (history_.selection().empty()) {
                history_.select(before);
            }
        }
        break;
    }
    case ToolAction::DrawSector: {
        doc::Document changed = document();
        const doc::Result result = doc::draw_sector(changed, action.outline, drawOptions_);
        doc::Selection selection;
        selection.sectors = result.created;
        if (!apply(result, changed, selection)) {
            // Keep the corners so the author can mend the shape.
            for (const glm::vec2& p : action.outline) {
                ToolContext c = context(MOD_ALT);
                draw_.click(c, p);
            }
        }
        drawRefusal_.clear();
        break;
    }
    case ToolAction::SplitWall: {
        doc::Document changed = document();
        apply(doc::split_wall(changed, {action.item.sector, action.item.wall}, action.at), changed,
              {});
        break;
    }
    case ToolAction::Cancelled:
        status("Drawing cancelled.");
        drawRefusal_.clear();
        break;
    case ToolAction::None:
        break;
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
    const bool ctrl = (event.mods & MOD_CONTROL) != 0;
    const bool shift = (event.mods & MOD_SHIFT) != 0;

    if (event.kind == InputKind::KeyDown) {
        if (popup) {
            if (event.key == EditorKey::Enter) {
                confirmModal_ = true;
            }
            if (!typing) {
                modalKey_ = event.key;
            }
            if (event.key == EditorKey::Escape ||
                (event.key == EditorKey::F1 && modal_ == Modal::Help)) {
                if (modal_ == Modal::Unsaved || modal_ == Modal::SaveAs || modal_ == Modal::Open ||
                    modal_ == Modal::Help || modal_ == Modal::Recover) {
                    after_ = After::Nothing;
                    modal_ = Modal::None;
                }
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
                shift ? redo() : undo();
                return;
            case EditorKey::Y:
                redo();
                return;
            case EditorKey::S:
                if (shift || path_.empty()) {
                    std::snprintf(pathInput_, sizeof pathInput_, "%s", path_.c_str());
                    modal_ = Modal::SaveAs;
                    openModal_ = true;
                } else {
                    save(path_);
                }
                return;
            case EditorKey::O:
                std::snprintf(pathInput_, sizeof pathInput_, "%s", path_.c_str());
                modal_ = Modal::Open;
                openModal_ = true;
                return;
            case EditorKey::N:
                afterUnsaved(After::New);
                return;
            case EditorKey::J:
                joinSelection();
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
            modal_ = Modal::Help;
            openModal_ = true;
            break;
        case EditorKey::Escape:
            if (tool_ == Tool::Draw && draw_.drawing()) {
                takeAction(draw_.cancel());
            } else if (select_.dragging() || select_.boxing()) {
                select_.cancel();
                preview_.reset();
            } else {
                history_.select({});
            }
            break;
        case EditorKey::Enter:
            if (tool_ == Tool::Draw) {
                const ToolAction action = draw_.finish();
                if (action.kind == ToolAction::None) {
                    status("A sector needs three corners at least.", true);
                }
                takeAction(action);
            }
            break;
        case EditorKey::Backspace:
            if (tool_ == Tool::Draw) {
                draw_.undoCorner();
            }
            break;
        case EditorKey::Delete:
            deleteSelection();
            break;
        case EditorKey::Left:
            nudge({float(-step), 0.0f});
            break;
        case EditorKey::Right:
            nudge({float(step), 0.0f});
            break;
        case EditorKey::Up:
            nudge({0.0f, float(-step)});
            break;
        case EditorKey::Down:
            nudge({0.0f, float(step)});
            break;
        case EditorKey::Home:
            frameMap();
            break;
        default:
            if (event.key == EditorKey::S) {
                setTool(Tool::Select);
            } else if (event.key == EditorKey::D) {
                setTool(Tool::Draw);
            } else if (event.key == EditorKey::W) {
                setTool(Tool::Split);
            } else if (event.key == EditorKey::J) {
                joinSelection();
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
    const ToolContext c = context(event.mods);
    switch (event.kind) {
    case InputKind::Scroll:
        if (overPlan(event.at)) {
            view_ = zoomed_at(view_, event.at - planOrigin_, std::pow(WHEEL_ZOOM, event.wheel));
            changed_ = true;
        }
        break;
    case InputKind::ButtonDown:
        if (!overPlan(event.at)) {
            break;
        }
        if (event.button == MouseButton::Middle ||
            (event.button == MouseButton::Left && (event.mods & MOD_SPACE) != 0)) {
            panning_ = true;
            panFrom_ = event.at;
        } else if (event.button == MouseButton::Left) {
            if (tool_ == Tool::Select) {
                takeAction(select_.press(c, at, selectedItems()));
            } else if (tool_ == Tool::Draw) {
                takeAction(draw_.click(c, at));
            } else if (tool_ == Tool::Split) {
                const ToolAction action = split_at(c, at);
                if (action.kind == ToolAction::None) {
                    status("Click on a wall to split it there.");
                }
                takeAction(action);
            }
        } else if (event.button == MouseButton::Right && tool_ == Tool::Draw) {
            takeAction(draw_.finish());
        }
        break;
    case InputKind::ButtonUp:
        if (panning_ &&
            (event.button == MouseButton::Middle || event.button == MouseButton::Left)) {
            panning_ = false;
        } else if (event.button == MouseButton::Left && tool_ == Tool::Select) {
            const bool wasDragging = select_.dragging();
            const ToolAction action = select_.release(c, at);
            if (wasDragging && action.kind == ToolAction::None && !previewRefusal_.empty()) {
                status("Refused: " + previewRefusal_, true);
            }
            preview_.reset();
            previewRefusal_.clear();
            takeAction(action);
        }
        break;
    case InputKind::Move:
        if (panning_) {
            view_ = panned(view_, event.at - panFrom_);
            panFrom_ = event.at;
            changed_ = true;
        } else if (tool_ == Tool::Select) {
            select_.move(c, at);
        }
        break;
    default:
        break;
    }
}

bool Editor::frame(const std::vector<InputEvent>& events, float scale) {
    changed_ = false;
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
    if (tool_ == Tool::Select) {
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
    return changed_;
}
