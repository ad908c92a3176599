#include "editor/shape_panel.h"

#include "document/document.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

void ShapePanel::draw(plan::Tool tool, bool wallSelected, const CommandButtons& buttons,
                      std::string& refusal) {
    const auto button = [&](const char* name, bool sameLine = false) {
        if (sameLine) {
            ImGui::SameLine();
        }
        buttons.button(name);
    };
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    float step = settings_.heightStep;
    if (ImGui::InputFloat("height step", &step, 0.05f, 0.25f, "%g")) {
        refusal = height_step_fault(step, settings_.heightStep);
        if (refusal.empty()) {
            settings_.heightStep = step;
        }
    }
    int steps = int(settings_.steps);
    if (ImGui::InputInt("steps", &steps)) {
        settings_.steps = std::size_t(std::clamp(steps, 2, int(doc::MAX_SECTORS)));
    }
    ImGui::PopItemWidth();
    ImGui::Checkbox("ceilings rise with the steps", &settings_.raiseCeilings);
    // The stairs' step is signed (down when negative), or they run between two heights.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.22f);
    if (settings_.betweenHeights) {
        ImGui::InputFloat("to", &settings_.firstHeight, 0.0f, 0.0f, "%g");
        ImGui::SameLine();
        ImGui::InputFloat("##last", &settings_.lastHeight, 0.0f, 0.0f, "%g");
    } else {
        float stair = settings_.stairStep;
        if (ImGui::InputFloat("stair step", &stair, 0.0f, 0.0f, "%g") && std::isfinite(stair)) {
            settings_.stairStep = stair;
        }
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::Checkbox("from, to", &settings_.betweenHeights);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("the stairs run from the first height to the last (from 0 down to -1 "
                          "in 4 steps), not by the stair step");
    }
    button("split_steps");
    button("make_stairs", true);
    button("ramp_floors");
    button("tidy", true);
    button("start_tool");
    if (wallSelected) {
        // Kept between openings: a window's sizes, or a door's with the sill at 0.
        doc::OpeningOptions& o = settings_.opening;
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.22f);
        ImGui::InputFloat("wide", &o.width, 0.0f, 0.0f, "%g");
        ImGui::SameLine();
        ImGui::InputFloat("sill", &o.sill, 0.0f, 0.0f, "%g");
        ImGui::SameLine();
        ImGui::InputFloat("top", &o.top, 0.0f, 0.0f, "%g");
        ImGui::PopItemWidth();
        if (ImGui::IsItemHovered()) {
            ImGui::SetTooltip("the sill and the top stand on the floor of the wall's room; a "
                              "door's sill is 0");
        }
        button("make_opening");
    }
    if (tool == plan::Tool::Start) {
        ImGui::TextWrapped("Click the start on the plan; it faces:");
        button("face_up");
        button("face_right", true);
        button("face_down", true);
        button("face_left", true);
    }
}
