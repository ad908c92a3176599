// What the command table makes in the window: the menu bar, the buttons,
// the F1 help; and the status line under them all.
#include "editor/command_buttons.h"
#include "editor/dialogs.h"
#include "editor/editor.h"
#include "editor/fonts.h"
#include "editor/panels.h"
#include "editor/shown_text.h"
#include "files/folders.h"

#include <algorithm>
#include <imgui.h>

namespace {

// The pointer's share of the work, which no command does.
const char* const GESTURES[][2] = {
    {"Alt (held)", "no snapping"},
    {"Wheel", "zoom at the cursor (the grid step stays)"},
    {"Drawing: a number or x,y, Enter", "the next corner that far along the edge, or there"},
    {"Middle drag, Space+drag", "pan"},
    {"Preview: drag, wheel", "orbit the selection, come closer"},
    {"Preview: right drag + W, A, S, D", "look around and fly"},
    {"Preview: click, Shift+click", "select the floor, ceiling, wall or step under the pointer; "
                                    "add it to the selection"},
    {"Preview: Ctrl+drag up or down", "move that floor, ceiling or step by height steps (one "
                                      "step in the history when let go)"},
    {"Preview: Ctrl+wheel", "raise or lower the floor, ceiling or step under the pointer"},
    {"Walking: mouse, W, A, S, D", "look around; walk forward, left, back, right"},
    {"Walking: Space, H / F, wheel", "jump; wireframe / filled; zoom"},
    {"Walking: click", "select the surface at the crosshair"},
    {"Drawing: a shape inside a sector", "cuts a hole: a pillar, or a sector of its own (H)"},
    {"Rectangle: w,h, Enter", "a rectangle that size from the cursor"},
};

} // namespace

// Draws the table's command of that name; a name the table does not have draws nothing. A press
// only queues a RunCommand holding the entry's address, so the table must outlive the request.
void CommandButtons::button(const char* name) const {
    const Command* command = command_named(table_, name);
    if (command == nullptr) {
        return;
    }
    const std::string text = button_text(*command);
    // A command without an enabled test can be used at any time.
    const bool enabled = command->enabled == nullptr || command->enabled(parts_);
    if (!enabled) {
        ImGui::BeginDisabled();
    }
    // A command with a checked state is drawn as a radio button showing it, the others as plain
    // buttons; both return true in the frame they are clicked.
    const bool pressed = command->checked != nullptr
                             ? ImGui::RadioButton(text.c_str(), command->checked(parts_))
                             : ImGui::Button(text.c_str());
    if (!enabled) {
        ImGui::EndDisabled();
    }
    if (pressed) {
        requests_.push(request::RunCommand{command});
    }
}

// Each menu goes through the whole table and takes its own commands, so entries stand in table
// order. A click queues a request, as the buttons do.
void Editor::drawMenu() {
    if (!ImGui::BeginMainMenuBar()) {
        return;
    }
    for (const auto& [menu, title] : {std::pair{Menu::File, "File"}, std::pair{Menu::Edit, "Edit"},
                                      std::pair{Menu::Map, "Map"}, std::pair{Menu::View, "View"}}) {
        if (!ImGui::BeginMenu(title)) {
            continue;
        }
        for (const Command& command : command_table()) {
            if (command.menu != menu) {
                continue;
            }
            if (command.separated) {
                ImGui::Separator();
            }
            const bool checked = command.checked != nullptr && command.checked(*parts_);
            const bool enabled = command.enabled == nullptr || command.enabled(*parts_);
            if (ImGui::MenuItem(command.label, keys_text(command).c_str(), checked, enabled)) {
                requests_.push(request::RunCommand{&command});
            }
            // The submenu hangs directly below the command named "open"; were that renamed, it
            // would no longer be drawn.
            if (std::string(command.name) == "open") {
                drawRecentMenu();
            }
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

// File, Recent files: the most recent first; one no longer there shows as
// missing, and its entry only takes it off the list.
void Editor::drawRecentMenu() {
    // Held by reference while looping: the entries below only queue requests, and this function
    // does not touch the list itself.
    const std::vector<std::string>& recent = files_.recent();
    if (!ImGui::BeginMenu("Recent files", !recent.empty())) {
        return;
    }
    for (const std::string& path : recent) {
        // Asked again in each frame the submenu is open, so a file that goes or comes back changes
        // its entry at once.
        if (path_exists(path)) {
            // The label is the drawable form, while the request carries the path itself.
            if (ImGui::MenuItem(drawable(path).c_str())) {
                requests_.push(request::OpenRecent{path});
            }
        } else if (ImGui::BeginMenu((drawable(path) + " (missing)").c_str())) {
            if (ImGui::MenuItem("Remove from the list")) {
                requests_.push(request::ForgetRecent{path});
            }
            ImGui::EndMenu();
        }
    }
    ImGui::EndMenu();
}

// openHelp_ is a one-time order to open the popup; helpOpen_ is whether it may stay open. Both
// must be set to show the help: with helpOpen_ false the popup closes in its first frame. Clearing
// helpOpen_ elsewhere closes it at the next draw.
void Editor::drawHelp() {
    const char* const HELP = "Help";
    if (openHelp_) {
        ImGui::OpenPopup(HELP);
        openHelp_ = false;
        helpFadeUntil_ = now_ + DIALOG_FADE_SECONDS;
    }
    centreNextDialog();
    // As tall as its rows, but never past the window: the rest scrolls.
    const ImVec2 room = ImGui::GetIO().DisplaySize;
    // In a 1280 x 800 window the dialog grows to at most 1216 x 760. Like the centring, this
    // applies to the next window begun, so it must come before BeginPopupModal.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(room.x * 0.95f, room.y * 0.95f));
    if (!ImGui::BeginPopupModal(HELP, nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
        return;
    }
    if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_RowBg)) {
        const auto row = [](const char* keys, const char* help) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(keys);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(help);
        };
        for (const Command& command : command_table()) {
            // Commands without a key are left out; the gestures follow in the same table.
            if (!command.keys.empty()) {
                row(keys_text(command).c_str(), command.help);
            }
        }
        for (const auto& gesture : GESTURES) {
            row(gesture[0], gesture[1]);
        }
        ImGui::EndTable();
    }
    ImGui::TextWrapped("Points snap to the grid and to existing points. Walls are drawn "
                       "solid (white) or as portals (dashed, yellow); the tick on a wall "
                       "points into its sector.");
    if (ImGui::Button("Close (Esc)") || !helpOpen_) {
        ImGui::CloseCurrentPopup();
        helpOpen_ = false;
    }
    ImGui::EndPopup();
}

void Editor::drawStatus() {
    placePanel(layout_.status);
    // A window takes its padding at Begin, so the style is popped right after it and the tooltip
    // below keeps the usual padding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(ImGui::GetStyle().WindowPadding.x, 2.0f * layout_.scale));
    ImGui::Begin("Status", nullptr, PANEL_FLAGS | ImGuiWindowFlags_NoTitleBar);
    ImGui::PopStyleVar();
    // Where the pointer is: on the plan, or on a surface in the 3D preview.
    if (const std::optional<DocSurface>& surface = preview_.hovered()) {
        ImGui::TextUnformatted(surface_name(shown_.document(), *surface).c_str());
        // The message starts at 220 pixels or 24 past the name, whichever is further right: at
        // scale 1 a name ending at 150 gives 220, one ending at 300 gives 324.
        ImGui::SameLine(
            std::max(220.0f * layout_.scale,
                     ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + 24.0f * layout_.scale));
    } else {
        const glm::dvec2 at = plan_.mapAt(plan_.pointer());
        ImGui::Text("x %.2f  y %.2f   grid %g", at.x, at.y, plan_.gridStep());
        // A fixed column, so the message stays still while the coordinates change.
        ImGui::SameLine(220.0f * layout_.scale);
    }
    // While drawing or dragging, why the shape would be refused.
    // A path in it may hold a newline: one line, escaped.
    const std::string text =
        drawable(plan_.refusal().empty() ? session_.statusText() : plan_.refusal());
    // Follows the choice of text above: the plan's refusal comes first, and the session's flag
    // counts for its own text.
    const bool refusal = !plan_.refusal().empty() || session_.statusRefusal();
    if (refusal) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
    }
    // What does not fit ends in "...", and shows whole on hover.
    const float room = ImGui::GetContentRegionAvail().x;
    // The room is measured after SameLine, so it is what the left part leaves.
    const std::string cut = cut_to_width(text, room, textWidth);
    ImGui::TextUnformatted(cut.c_str());
    if (cut != text) {
        // Hovering anywhere on the status line will do, not just on the text. The tooltip is drawn
        // before the colour is popped, so a refusal keeps its ink there.
        if (ImGui::IsWindowHovered()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(480.0f * layout_.scale);
            ImGui::TextUnformatted(text.c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
    }
    if (refusal) {
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

// Call it right before the dialog begins, in every frame, so that the dialog stays centred when
// the window is resized. The pivot of 0.5 puts the dialog's middle on the point: in a 1280 x 800
// window, a 400 x 200 dialog has its corner at (440, 300).
void centreNextDialog() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}
