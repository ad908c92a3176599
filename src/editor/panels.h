// What the side panels share: their window flags, their inks, and placing
// a panel in its area of the layout.
#pragma once

#include "editor/layout.h"

#include <imgui.h>

constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

inline const ImVec4 REFUSAL_INK(1.0f, 0.45f, 0.4f, 1.0f);
inline const ImVec4 WARNING_INK(1.0f, 0.8f, 0.3f, 1.0f);

// The next window takes the area.
inline void placePanel(const Rect& area) {
    ImGui::SetNextWindowPos(ImVec2(float(area.at.x), float(area.at.y)));
    ImGui::SetNextWindowSize(ImVec2(float(area.size.x), float(area.size.y)));
}
