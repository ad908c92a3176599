// What the side panels share: their window flags, their inks, and placing
// a panel in its area of the layout.
#pragma once

#include "editor/fields.h"
#include "editor/layout.h"

#include <algorithm>
#include <imgui.h>
#include <string>

constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

inline const ImVec4 REFUSAL_INK(1.0f, 0.45f, 0.4f, 1.0f);
inline const ImVec4 WARNING_INK(1.0f, 0.8f, 0.3f, 1.0f);

// A label that fits the room left on its line: cut with "..." when it does
// not, and then the whole text on hover. At the least window size the left
// panel is narrow; no label runs past its edge.
inline void fittedLabel(const char* text) {
    const std::string shown =
        fitted_text(text, ImGui::GetContentRegionAvail().x,
                    [](const std::string& t) { return ImGui::CalcTextSize(t.c_str()).x; });
    ImGui::TextUnformatted(shown.c_str());
    if (shown != text && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", text);
    }
}

// A checkbox whose label fits the line (fittedLabel).
inline bool fittedCheckbox(const char* label, bool* value) {
    ImGui::PushID(label);
    const bool changed = ImGui::Checkbox("##box", value);
    ImGui::PopID();
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    fittedLabel(label);
    return changed;
}

// ImGui's number field with its label fitted (fittedLabel), and room for a
// number like "-12.25" however narrow the panel: `step` 0 has no buttons.
template <typename Input>
bool fittedNumber(const char* label, bool stepped, Input input) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttons =
        stepped ? 2.0f * (ImGui::GetFrameHeight() + style.ItemInnerSpacing.x) : 0.0f;
    const float least = ImGui::CalcTextSize("-12.25").x + style.FramePadding.x * 2 + buttons;
    ImGui::PushID(label);
    ImGui::SetNextItemWidth(std::max(least, ImGui::CalcItemWidth()));
    const bool changed = input();
    ImGui::PopID();
    const std::string shown = std::string(label).substr(0, std::string(label).find("##"));
    if (!shown.empty()) {
        ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
        fittedLabel(shown.c_str());
    }
    return changed;
}

inline bool fittedFloat(const char* label, float* value, float step = 0.0f,
                        float fastStep = 0.0f) {
    return fittedNumber(label, step > 0.0f, [&] {
        return ImGui::InputFloat("##value", value, step, fastStep, "%g");
    });
}

inline bool fittedInt(const char* label, int* value) {
    return fittedNumber(label, true, [&] { return ImGui::InputInt("##value", value); });
}

// The next window takes the area.
inline void placePanel(const Rect& area) {
    ImGui::SetNextWindowPos(ImVec2(float(area.at.x), float(area.at.y)));
    ImGui::SetNextWindowSize(ImVec2(float(area.size.x), float(area.size.y)));
}
