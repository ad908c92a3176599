/*
 * Draws one line for each typed transform value and stores what is entered in values_, which the
 * commands read later through values(). Nothing is applied to the selection here.
 */
#include "editor/transform_panel.h"

#include <imgui.h>

void TransformPanel::draw(const CommandButtons& buttons, std::string& refusal) {
    ImGui::TextUnformatted("Transform the selection");
    struct Line {
        const char* command;
        const char* label;
        float* value;
        float step;
    };
    // Both offsets are applied by one command, so the x line has no button and move_by stands
    // beside y.
    const Line lines[] = {{nullptr, "offset x", &values_.offset.x, 0.25f},
                          {"move_by", "offset y", &values_.offset.y, 0.25f},
                          {"rotate_by", "degrees", &values_.degrees, 15.0f},
                          {"scale_by", "factor", &values_.factor, 0.5f}};
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
    for (const Line& line : lines) {
        const NumberFields::Entered entered = fields_.number(
            line.label, line.label, *line.value, line.step, NumberFields::Apply::OnEnterOrLeave);
        if (entered.done) {
            *line.value = entered.value;
        } else if (!entered.refusal.empty()) {
            // Written only on a refusal, so the caller passes an empty string and tests it
            // afterwards. With two refusals in one frame the later line wins.
            refusal = entered.refusal;
        }
        if (line.command != nullptr) {
            ImGui::SameLine();
            buttons.button(line.command);
        }
    }
    ImGui::PopItemWidth();
}
