#include "editor/history_panel.h"

#include "editor/panels.h"

std::optional<std::size_t> HistoryPanel::draw(const Rect& area, const doc::History& history,
                                              bool changed) {
    std::optional<std::size_t> chosen;
    placePanel(area);
    ImGui::Begin("History", nullptr, PANEL_FLAGS);
    ImGui::TextDisabled("Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo");
    const auto& steps = history.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ImGui::PushID(int(i));
        const bool undone = i > history.current();
        if (undone) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        }
        if (ImGui::Selectable(steps[i].name.c_str(), i == history.current())) {
            chosen = i;
        }
        if (undone) {
            ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    if (changed && ImGui::GetScrollMaxY() > 0.0f) {
        ImGui::SetScrollHereY(1.0f);
    }
    ImGui::End();
    return chosen;
}
