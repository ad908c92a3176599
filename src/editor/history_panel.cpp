/*
 * Lists the history's steps from the first down, with the current one selected and the undone ones
 * after it dimmed. A click changes nothing here: it pushes a GoToStep request with the step's
 * index. The position and step count of the last draw are kept, so that the list scrolls to the
 * current step only when one of them changes.
 */
#include "editor/history_panel.h"

#include "editor/panels.h"

void HistoryPanel::draw(const Rect& area, const doc::History& history, Requests& requests) {
    placePanel(area);
    ImGui::Begin("History", nullptr, PANEL_FLAGS);
    ImGui::TextDisabled("Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo");
    const auto& steps = history.steps();
    // Without this test the list would jump back to the current step every frame, and the author
    // could not scroll away from it.
    const bool moved = drawnCurrent_ != history.current() || drawnSteps_ != steps.size();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // ImGui makes an item's identity from its label, so steps of the same name need the index
        // to tell them apart.
        ImGui::PushID(int(i));
        const bool undone = i > history.current();
        if (undone) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        }
        // A long step is cut to the panel, whole on hover.
        const std::string& name = steps[i].name;
        const std::string shown =
            fitted_text(name, ImGui::GetContentRegionAvail().x,
                        [](const std::string& t) { return ImGui::CalcTextSize(t.c_str()).x; });
        if (ImGui::Selectable(shown.c_str(), i == history.current())) {
            requests.push(request::GoToStep{i});
        }
        if (shown != name && ImGui::IsItemHovered()) {
            ImGui::SetTooltip("%s", name.c_str());
        }
        if (undone) {
            ImGui::PopStyleColor();
        }
        if (moved && i == history.current()) {
            // Into the middle of the panel, unless it is wholly in view already.
            const float top = ImGui::GetWindowDrawList()->GetClipRectMin().y;
            const float bottom = ImGui::GetWindowDrawList()->GetClipRectMax().y;
            if (ImGui::GetItemRectMin().y < top || ImGui::GetItemRectMax().y > bottom) {
                ImGui::SetScrollHereY(0.5f);
            }
        }
        ImGui::PopID();
    }
    drawnCurrent_ = history.current();
    drawnSteps_ = steps.size();
    ImGui::End();
}
