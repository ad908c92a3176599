/*
 * Draws the shaping controls straight onto settings_ and returns the name of the button pressed in
 * this frame for the caller to run; nothing here touches the document.
 */
#include "editor/shape_panel.h"

#include "document/document.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

std::string ShapePanel::draw(plan::Tool tool, const CommandButtons& buttons) {
    std::string chosen;
    const auto button = [&](const char* name, bool sameLine = false) {
        if (sameLine) {
            ImGui::SameLine();
        }
        if (buttons.button(name)) {
            chosen = name;
        }
    };
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    float step = settings_.heightStep;
    // A zero, negative or infinite entry is dropped and the old step stays, so an entry here
    // cannot cancel or reverse the direction a command gives.
    if (ImGui::InputFloat("height step", &step, 0.05f, 0.25f, "%g") && step > 0.0f &&
        std::isfinite(step)) {
        settings_.heightStep = step;
    }
    int steps = int(settings_.steps);
    if (ImGui::InputInt("steps", &steps)) {
        // Clamped while still signed: -3 becomes 2, where a direct conversion to std::size_t would
        // wrap to a huge count.
        settings_.steps = std::size_t(std::clamp(steps, 2, int(doc::MAX_SECTORS)));
    }
    ImGui::PopItemWidth();
    ImGui::Checkbox("ceilings rise with the steps", &settings_.raiseCeilings);
    button("split_steps");
    button("make_stairs", true);
    button("ramp_floors");
    button("tidy", true);
    button("start_tool");
    if (tool == plan::Tool::Start) {
        ImGui::TextWrapped("Click the start on the plan; it faces:");
        button("face_up");
        button("face_right", true);
        button("face_down", true);
        button("face_left", true);
    }
    return chosen;
}
