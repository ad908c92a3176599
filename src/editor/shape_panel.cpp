/*
 * Edits the shaping settings and draws the buttons of the commands that use them. Some values go
 * through a local copy and are stored once checked or clamped; the others are bound straight to
 * the settings. The opening's fields appear when a wall is selected, and the facing buttons while
 * the Start tool is active.
 */
#include "editor/shape_panel.h"

#include "document/document.h"
#include "editor/panels.h"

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
    // The width covers the field without its label, which ImGui draws to its right.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    float step = settings_.heightStep;
    if (fittedFloat("height step", &step, 0.05f, 0.25f)) {
        // The answer is empty for an accepted step, so a good value also clears an earlier refusal
        // from the string.
        refusal = height_step_fault(step, settings_.heightStep);
        if (refusal.empty()) {
            settings_.heightStep = step;
        }
    }
    int steps = int(settings_.steps);
    if (fittedInt("steps", &steps)) {
        // Clamped as an int before the cast: -5 becomes 2, where casting first would wrap it to a
        // huge count.
        settings_.steps = std::size_t(std::clamp(steps, 2, int(doc::MAX_SECTORS)));
    }
    ImGui::PopItemWidth();
    fittedCheckbox("ceilings rise with the steps", &settings_.raiseCeilings);
    // The stairs' step is signed (down when negative), or they run between two heights.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.22f);
    if (settings_.betweenHeights) {
        fittedFloat("to", &settings_.firstHeight);
        ImGui::SameLine();
        fittedFloat("##last", &settings_.lastHeight);
    } else {
        float stair = settings_.stairStep;
        // A negative step is kept, as stairs may go down; infinity and NaN are dropped without a
        // message.
        if (fittedFloat("stair step", &stair) && std::isfinite(stair)) {
            settings_.stairStep = stair;
        }
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    fittedCheckbox("from, to", &settings_.betweenHeights);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("the stairs run from the first height to the last (from 0 down to -1 "
                          "in 4 steps), not by the stair step");
    }
    button("split_steps");
    // true keeps the button on the line of the one before it.
    button("make_stairs", true);
    button("ramp_floors");
    button("tidy", true);
    button("start_tool");
    if (wallSelected) {
        // Kept between openings: a window's sizes, or a door's with the sill at 0.
        doc::OpeningOptions& o = settings_.opening;
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.22f);
        fittedFloat("wide", &o.width);
        ImGui::SameLine();
        fittedFloat("sill", &o.sill);
        ImGui::SameLine();
        fittedFloat("top", &o.top);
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
