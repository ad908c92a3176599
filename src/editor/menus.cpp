// The menu bar, the help dialog and the status line.
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/panels.h"

#include <imgui.h>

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
        if (ImGui::MenuItem("Undo", "Ctrl+Z", false, session_.history().can_undo())) {
            session_.undo();
        }
        if (ImGui::MenuItem("Redo", "Ctrl+Shift+Z, Ctrl+Y", false, session_.history().can_redo())) {
            session_.redo();
        }
        ImGui::Separator();
        if (ImGui::MenuItem("Delete", "Delete")) {
            run("delete");
        }
        if (ImGui::MenuItem("Join two sectors", "J")) {
            run("join");
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        if (ImGui::MenuItem("Frame the map", "F, Home")) {
            plan_.frameMap();
            changed_ = true;
        }
        if (ImGui::MenuItem("3D preview", "P", preview_.shown())) {
            preview_.toggle();
            changed_ = true;
        }
        if (ImGui::MenuItem("Walk from here", "G")) {
            walkFromHere();
        }
        if (ImGui::MenuItem("Help", "F1")) {
            helpShown_ = openHelp_ = true;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void Editor::drawStatus() {
    placePanel(layout_.status);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(ImGui::GetStyle().WindowPadding.x, 2.0f * layout_.scale));
    ImGui::Begin("Status", nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoTitleBar);
    ImGui::PopStyleVar();
    const glm::dvec2 at = plan_.mapAt(plan_.pointer());
    ImGui::Text("x %.2f  y %.2f   grid %g", at.x, at.y, plan_.gridStep());
    ImGui::SameLine(220.0f * layout_.scale);
    // While drawing or dragging, why the shape would be refused.
    const std::string& text = plan_.refusal().empty() ? session_.statusText() : plan_.refusal();
    const bool refusal = !plan_.refusal().empty() || session_.statusRefusal();
    if (refusal) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
    }
    ImGui::TextUnformatted(text.c_str());
    if (refusal) {
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

void Editor::drawHelp() {
    const char* const HELP = "Help";
    if (openHelp_) {
        ImGui::OpenPopup(HELP);
        openHelp_ = false;
        helpFadeUntil_ = now_ + DIALOG_FADE_SECONDS;
    }
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;
    centreNextDialog();
    if (ImGui::BeginPopupModal(HELP, nullptr, flags)) {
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
        if (ImGui::Button("Close (Esc)") || !helpShown_) {
            ImGui::CloseCurrentPopup();
            helpShown_ = false;
        }
        ImGui::EndPopup();
    }
}

void centreNextDialog() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}
