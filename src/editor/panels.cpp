// The fixed layout around the plan: the menu bar, the tools, inspector and
// limits on the left, problems and history on the right, the status line at
// the bottom, and the dialogs.
#include "editor.h"

#include "document/operations.h"
#include "editor/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <imgui.h>

namespace {

// The panels are placed by code in each frame, so the user can neither move, resize nor fold them,
// and ImGui does not save their places. A click on one does not raise it over the other windows.
constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

const ImVec4 REFUSAL_INK(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 WARNING_INK(1.0f, 0.8f, 0.3f, 1.0f);

// Taken from ImGui's current font and style, so it grows with them. The side panels subtract the
// same height, which makes them end where the status line starts.
float statusHeight() {
    return ImGui::GetFrameHeightWithSpacing();
}

// Holds for the next window begun, so call it right before that window's Begin.
void placePanel(float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(width, height));
}

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// What the problem's row says, after its line and severity.
std::string where(const doc::Problem& problem) {
    // Sectors are counted from 0 in the problem and from 1 on screen, while a wall keeps its
    // index: sector 0, wall 3 reads "sector 1 wall 3".
    switch (problem.target) {
    case doc::Problem::Sector:
        return "sector " + std::to_string(problem.sector + 1);
    case doc::Problem::Wall:
        return "sector " + std::to_string(problem.sector + 1) + " wall " +
               std::to_string(problem.wall);
    case doc::Problem::LooseWall:
        return "loose wall " + std::to_string(problem.wall);
    default:
        return "map";
    }
}

} // namespace

// Each entry calls its action directly. The key names are only text to ImGui: MenuItem shows them
// but does not listen for the keys.
void Editor::drawMenu() {
    if (!ImGui::BeginMainMenuBar()) {
        return;
    }
    if (ImGui::BeginMenu("File")) {
        if (ImGui::MenuItem("New", "Ctrl+N")) {
            files_.newMap();
        }
        if (ImGui::MenuItem("Open...", "Ctrl+O")) {
            files_.openAnother();
        }
        if (ImGui::MenuItem("Save", "Ctrl+S")) {
            files_.save();
        }
        if (ImGui::MenuItem("Save as...", "Ctrl+Shift+S")) {
            files_.saveAs();
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Open in the viewer", "Ctrl+R")) {
            openInViewer();
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Quit")) {
            requestClose();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) {
        // The last argument greys the entry out when the history has nothing to undo.
        if (ImGui::MenuItem("Undo", "Ctrl+Z", false, session_.history().can_undo())) {
            session_.undo();
        }
        if (ImGui::MenuItem("Redo", "Ctrl+Shift+Z, Ctrl+Y", false, session_.history().can_redo())) {
            session_.redo();
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Delete", "Delete")) {
            delete_selection(session_);
        }
        if (ImGui::MenuItem("Join two sectors", "J")) {
            join_selection(session_);
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::MenuItem("Frame the map", "F, Home")) {
            frameMap();
        }
        // MenuItem gets the flag by value to draw the tick, so the click has to flip it here.
        if (ImGui::MenuItem("3D preview", "P", showPreview_)) {
            showPreview_ = !showPreview_;
        }
        if (ImGui::MenuItem("Walk from here", "G")) {
            walkFromHere();
        }
        if (ImGui::MenuItem("Help", "F1")) {
            // Both flags are needed: openHelp_ makes drawModals open the popup, and helpShown_
            // keeps it open. With openHelp_ alone, drawModals would close it in the frame that
            // opened it.
            helpShown_ = openHelp_ = true;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

// Draws from top to bottom the limits, the tools, the inspector and the legend of floor heights.
// The inspector works on copies of the document's values and hands an edit to functions that take
// session_, so it does not write to the document itself.
void Editor::drawLeftPanel() {
    const ImGuiIO& io = ImGui::GetIO();
    const float top = ImGui::GetFrameHeight();
    // Fills the height between the menu bar and the status line: 720 less 20 and 24 leaves 676.
    placePanel(0.0f, top, LEFT_PANEL_WIDTH * scale_, io.DisplaySize.y - top - statusHeight());
    ImGui::Begin("Tools", nullptr, PANEL_FLAGS);

    // The limits first: always in view.
    const std::size_t sectors = document().sectors.size();
    ImGui::Text("Sectors %zu of %zu", sectors, doc::MAX_SECTORS);
    ImGui::ProgressBar(float(sectors) / float(doc::MAX_SECTORS), ImVec2(-1.0f, 0.0f), "");
    ImGui::Text("Walls %zu of %zu", derived().walls, doc::MAX_WALLS);
    ImGui::ProgressBar(float(derived().walls) / float(doc::MAX_WALLS), ImVec2(-1.0f, 0.0f), "");
    ImGui::Separator();

    // tool_ is the one record of the chosen tool: the mark is read from it, and a click goes
    // through setTool.
    const auto toolButton = [this](const char* label, plan::Tool tool) {
        if (ImGui::RadioButton(label, tool_ == tool)) {
            setTool(tool);
        }
    };
    toolButton("Select and move (S)", plan::Tool::Select);
    toolButton("Draw a sector (D)", plan::Tool::Draw);
    toolButton("Split a wall (W)", plan::Tool::Split);
    if (ImGui::Button("Delete (Del)")) {
        delete_selection(session_);
    }
    ImGui::SameLine();
    if (ImGui::Button("Join (J)")) {
        join_selection(session_);
    }
    if (tool_ == plan::Tool::Draw) {
        ImGui::TextWrapped("Click corners; click the first again or press Enter to close; "
                           "Escape cancels, Backspace takes a corner back.");
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
        // Writes straight into drawOptions_, since these are settings for sectors still to be
        // drawn and not part of the document. The buttons step by 0.25, or by 1 with Ctrl.
        ImGui::InputFloat("new floor", &drawOptions_.floor, 0.25f, 1.0f, "%g");
        ImGui::InputFloat("new ceiling", &drawOptions_.ceiling, 0.25f, 1.0f, "%g");
        ImGui::PopItemWidth();
    }
    ImGui::Separator();

    ImGui::TextUnformatted("Inspector");
    const doc::Selection& selection = session_.selection();
    const doc::Document& d = document();
    std::vector<std::size_t> chosen;
    // Keeps the selected indices that the document still has, because the code below uses them
    // unchecked: of 0, 2 and 9 in a map of five sectors, 0 and 2 remain.
    for (std::size_t s : selection.sectors) {
        if (s < d.sectors.size()) {
            chosen.push_back(s);
        }
    }
    if (selection.empty()) {
        ImGui::TextDisabled("Nothing selected: click on the plan.");
    }
    if (!chosen.empty()) {
        // With several sectors chosen, the fields show the first one's heights. The setters get
        // the session and not this sector.
        const doc::DocSector& first = d.sectors[chosen.front()];
        // Both formats take one size_t, so the number is picked by the same test as the format:
        // index 2 alone reads "Sector 3", four chosen read "4 sectors".
        ImGui::Text(chosen.size() == 1 ? "Sector %zu" : "%zu sectors",
                    chosen.size() == 1 ? chosen.front() + 1 : chosen.size());
        // Filled from the document again in each frame. With EnterReturnsTrue a typed height is
        // reported on Enter, not at each keystroke.
        float floor = first.floor;
        float ceiling = first.ceiling;
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
        if (ImGui::InputFloat("floor", &floor, 0.25f, 1.0f, "%g",
                              ImGuiInputTextFlags_EnterReturnsTrue)) {
            set_floor(session_, floor);
        }
        if (ImGui::InputFloat("ceiling", &ceiling, 0.25f, 1.0f, "%g",
                              ImGuiInputTextFlags_EnterReturnsTrue)) {
            set_ceiling(session_, ceiling);
        }
        // The id and the wall count belong to one sector, so they are left out when several are
        // chosen.
        if (chosen.size() == 1) {
            int id = first.id;
            if (ImGui::InputInt("id", &id, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) {
                set_id(session_, id);
            }
            ImGui::Text("%zu walls", first.walls.size());
        }
        ImGui::PopItemWidth();
    }
    for (const doc::WallRef& ref : selection.walls) {
        // Skips a reference whose sector or wall is no longer in the document, before either is
        // used as an index.
        if (ref.sector >= d.sectors.size() || ref.point >= d.sectors[ref.sector].walls.size()) {
            continue;
        }
        const doc::DocWall& wall = d.sectors[ref.sector].walls[ref.point];
        // The checkboxes share one label, so each wall needs an id of its own: sector 2, wall 5
        // gives 2005. Wall indexes below 1000 keep these ids apart.
        ImGui::PushID(int(ref.sector * 1000 + ref.point));
        // A portal of 0 means none; other values are printed as they are, without the 1 that is
        // added to ref.sector. The string built for a portal lives until the Text call ends, so
        // its c_str() is valid there.
        ImGui::Text("Sector %zu, wall %zu: %s", ref.sector + 1, ref.point,
                    wall.portal != 0 ? ("portal to sector " + std::to_string(wall.portal)).c_str()
                    : wall.sealed    ? "sealed"
                                     : "solid");
        // Sealing concerns both sides, so it is offered only where the wall has a twin.
        if (doc::twin_of(d, ref)) {
            bool sealed = wall.sealed;
            if (ImGui::Checkbox("sealed (solid both sides)", &sealed)) {
                set_sealed(session_, ref, sealed);
            }
        }
        ImGui::PopID();
    }
    // Points: one row per position, typed coordinates move it (and its twins).
    std::vector<glm::vec2> shown;
    for (const doc::PointRef& ref : selection.points) {
        if (ref.sector >= d.sectors.size() || ref.point >= d.sectors[ref.sector].points.size()) {
            continue;
        }
        const glm::vec2 p = d.sectors[ref.sector].points[ref.point];
        // Positions are compared exactly. Three selected points at 4, 0 make one row, under the
        // first reference found there. At most eight rows are shown, however many points are
        // selected.
        if (std::find(shown.begin(), shown.end(), p) != shown.end() || shown.size() >= 8) {
            continue;
        }
        shown.push_back(p);
        float xy[2] = {p.x, p.y};
        ImGui::PushID(int(shown.size()));
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.7f);
        if (ImGui::InputFloat2("point", xy, "%g", ImGuiInputTextFlags_EnterReturnsTrue)) {
            place_point(session_, ref, {xy[0], xy[1]});
        }
        ImGui::PopItemWidth();
        ImGui::PopID();
    }
    ImGui::Separator();

    ImGui::TextUnformatted("Floor heights");
    // The legend of the plan's colours: one swatch for each height in derived().floors, coloured
    // by floorColour.
    for (std::size_t i = 0; i < derived().floors.size(); ++i) {
        const ImU32 colour = floorColour(derived().floors[i]);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float h = ImGui::GetTextLineHeight();
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 2.0f * h, at.y + h), colour);
        // Drawing into the draw list does not move ImGui's cursor. The Dummy takes up the swatch's
        // room; without it the number would be written over the colour.
        ImGui::Dummy(ImVec2(2.0f * h, h));
        ImGui::SameLine();
        ImGui::TextUnformatted(number(derived().floors[i]).c_str());
    }
    if (derived().floors.empty()) {
        ImGui::TextDisabled("no sectors yet");
    }
    ImGui::Separator();
    ImGui::TextDisabled("F1: help and shortcuts");
    ImGui::End();
}

// Selects what the problem is about. The plan moves only when focus_of gives a centre; otherwise
// the view stays where it is.
void Editor::focusProblem(const doc::Problem& problem) {
    const Focus focus = focus_of(document(), problem);
    session_.select(focus.selection);
    if (focus.centre) {
        view_.centre = *focus.centre;
    }
    changed_ = true;
}

// Draws the problems over the history and acts on clicks only after the window concerned has
// ended. Selecting, fixing or going to another step can change the very lists being drawn.
void Editor::drawRightPanel() {
    const ImGuiIO& io = ImGui::GetIO();
    const float top = ImGui::GetFrameHeight();
    const float width = RIGHT_PANEL_WIDTH * scale_;
    const float height = io.DisplaySize.y - top - statusHeight();
    // Of a height of 700, the problems take the upper 420 and the history the remaining 280.
    placePanel(io.DisplaySize.x - width, top, width, height * 0.6f);
    ImGui::Begin("Problems", nullptr, PANEL_FLAGS);
    // After a refused file, its reason and diagnostics come before the map's own problems, and "No
    // problems." is held back.
    if (files_.refused()) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
        ImGui::TextWrapped("%s", files_.refusedReason().c_str());
        ImGui::PopStyleColor();
        ImGui::TextWrapped("The file is kept as it is; Save As writes the map elsewhere.");
        for (const Diagnostic& diagnostic : files_.diagnostics()) {
            ImGui::TextWrapped("line %ld: %s: %s", diagnostic.line,
                               diagnostic.severity == Severity::Error ? "error" : "warning",
                               diagnostic.text.c_str());
        }
        ImGui::Separator();
    }
    // While there is a preview, its problems stand in for those of the document, so the list tells
    // what the change under way would lead to.
    const std::vector<doc::Problem>& problems = preview_ ? preview_->problems : derived().problems;
    if (problems.empty() && !files_.refused()) {
        ImGui::TextDisabled("No problems.");
    }
    // These point into the problem list and are remembered until the table and the window are
    // closed.
    const doc::Problem* focus = nullptr;
    const doc::Fix* fix = nullptr;
    if (!problems.empty() &&
        ImGui::BeginTable("problems", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp |
                              ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("line", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("problem", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("fix", ImGuiTableColumnFlags_WidthFixed);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const doc::Problem& problem = problems[i];
            // The "Fix" buttons share one label; the row's index keeps their ids apart.
            ImGui::PushID(int(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%zu. %ld", i + 1, problem.line);
            ImGui::TableNextColumn();
            const bool error = problem.severity == Severity::Error;
            ImGui::PushStyleColor(ImGuiCol_Text, error ? REFUSAL_INK : WARNING_INK);
            const std::string label = std::string(error ? "error" : "warning") + " (" +
                                      where(problem) + "): " + problem.text;
            // The text goes through "%s" so that a percent sign in it is not taken for a format.
            // The click test must follow directly, as it asks about the last item drawn.
            ImGui::TextWrapped("%s", label.c_str());
            if (ImGui::IsItemClicked()) {
                focus = &problem;
            }
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("Click to select it and bring it into view");
            }
            ImGui::TableNextColumn();
            // No fix is offered during a preview: the problems listed are then the preview's,
            // while apply_fix works on the session.
            if (problem.fix && !preview_) {
                if (ImGui::SmallButton("Fix")) {
                    fix = &*problem.fix;
                }
                if (ImGui::IsItemHovered()) {
                    ImGui::SetTooltip("%s", problem.fix->name.c_str());
                }
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (!document().open_report.empty()) {
        ImGui::Separator();
        ImGui::TextDisabled("When the file was opened:");
        for (const doc::OpenNote& note : document().open_report) {
            ImGui::TextWrapped("line %ld: %s", note.line, note.text.c_str());
        }
    }
    ImGui::End();
    if (focus != nullptr) {
        focusProblem(*focus);
    }
    if (fix != nullptr) {
        // Copied first, because the fix lies inside the problem list, which applying it may
        // replace.
        const doc::Fix chosen = *fix;
        apply_fix(session_, chosen);
    }

    placePanel(io.DisplaySize.x - width, top + height * 0.6f, width, height * 0.4f);
    ImGui::Begin("History", nullptr, PANEL_FLAGS);
    ImGui::TextDisabled("Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo");
    const doc::History& history = session_.history();
    const auto& steps = history.steps();
    // Starts at the current step, so without a click the goTo at the end asks for the step already
    // in place.
    std::size_t chosenStep = history.current();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ImGui::PushID(int(i));
        // Steps after the current one are undone and shown grey: with six steps and current at 3,
        // these are 4 and 5.
        const bool undone = i > history.current();
        if (undone) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        }
        if (ImGui::Selectable(steps[i].name.c_str(), i == history.current())) {
            chosenStep = i;
        }
        if (undone) {
            ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    // Scrolls to the end of the list only in frames where something changed, which leaves the user
    // free to scroll back in between.
    if (changed_ && ImGui::GetScrollMaxY() > 0.0f) {
        ImGui::SetScrollHereY(1.0f);
    }
    ImGui::End();
    // Comes after the loop and End, since steps refers to the history's own list and goTo may
    // change it.
    session_.goTo(chosenStep);
}

// Shows the pointer's place on the map and the grid step, then one message.
void Editor::drawStatus() {
    const ImGuiIO& io = ImGui::GetIO();
    placePanel(0.0f, io.DisplaySize.y - statusHeight(), io.DisplaySize.x, statusHeight());
    // The smaller vertical padding lets the text fit the low bar; at scale 1.5 it is 3. It has to
    // be in force at Begin, which is when the window reads it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(ImGui::GetStyle().WindowPadding.x, 2.0f * scale_));
    ImGui::Begin("Status", nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoTitleBar);
    ImGui::PopStyleVar();
    const glm::dvec2 at = mapAt(cursor_);
    ImGui::Text("x %.2f  y %.2f   grid %g", at.x, at.y, context(0).gridStep);
    // A fixed column, so that the message does not shift as the coordinates get longer or shorter.
    ImGui::SameLine(220.0f * scale_);
    const bool dragRefused = preview_ && !preview_->refusal.empty();
    // The refusal of the drawing comes first, then that of the drag, and the session's text only
    // when neither has one.
    const std::string& text = !drawRefusal_.empty() ? drawRefusal_
                              : dragRefused         ? preview_->refusal
                                                    : session_.statusText();
    // Worked out once, so that the colour is popped exactly when it was pushed.
    const bool refusal = !drawRefusal_.empty() || dragRefused || session_.statusRefusal();
    if (refusal) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
    }
    ImGui::TextUnformatted(text.c_str());
    if (refusal) {
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

// Draws the file dialogs and then the help.
void Editor::drawModals() {
    fileDialogs_.draw(scale_, now_);
    const char* const HELP = "Help";
    if (openHelp_) {
        ImGui::OpenPopup(HELP);
        // Cleared at once, so that one request opens the popup one time.
        openHelp_ = false;
        // Marks how long the fade runs from now: animateUntil_ is the time at which it ends.
        animateUntil_ = now_ + DIALOG_FADE_SECONDS;
    }
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;
    centreNextDialog();
    if (ImGui::BeginPopupModal(HELP, nullptr, flags)) {
        // Plain text that binds no key. When a shortcut changes, its row here and its menu label
        // have to be changed by hand.
        static const char* const ROWS[][2] = {
            {"S", "select and move: click, Shift+click, drag a box or the selection"},
            {"D", "draw a sector: click corners, first corner or Enter closes"},
            {"W", "split the wall where it is clicked"},
            {"Delete", "delete the selection"},
            {"J", "join the two selected sectors"},
            {"Arrows", "nudge the selection by one grid step"},
            {"Escape", "cancel the drawing, the drag or the selection"},
            {"Alt (held)", "no snapping"},
            {"Wheel", "zoom at the cursor"},
            {"Middle drag, Space+drag", "pan"},
            {"F, Home", "frame the whole map"},
            {"Ctrl+Z", "undo"},
            {"Ctrl+Shift+Z, Ctrl+Y", "redo"},
            {"Ctrl+S", "save"},
            {"Ctrl+Shift+S", "save under another name"},
            {"Ctrl+O, Ctrl+N", "open another map, start a new one"},
            {"P", "show or hide the 3D preview (drag the bar between them to share the room)"},
            {"Preview: drag, wheel", "orbit the selection, come closer"},
            {"Preview: right drag + W, A, S, D", "look around and fly"},
            {"G", "walk from the point under the cursor, or from the preview's camera"},
            {"Walking: Escape", "back to the plan"},
            {"Ctrl+R", "open the map in the viewer (a copy: the file is left alone)"},
            {"F1", "this help"},
        };
        if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_RowBg)) {
            for (const auto& row : ROWS) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row[0]);
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(row[1]);
            }
            ImGui::EndTable();
        }
        ImGui::TextWrapped("Points snap to the grid and to existing points. Walls are drawn "
                           "solid (white) or as portals (dashed, yellow); the tick on a wall "
                           "points into its sector.");
        // Button is called before the flag is tested, so it is drawn even in the frame that closes
        // the popup. Clearing helpShown_ keeps the flag in step with a close by click.
        if (ImGui::Button("Close (Esc)") || !helpShown_) {
            ImGui::CloseCurrentPopup();
            helpShown_ = false;
        }
        ImGui::EndPopup();
    }
}

// Call it before the dialog begins. On a display of 1280 by 720 the dialog's middle lands at 640,
// 360, whatever its own size.
void centreNextDialog() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}
