/*
 * Draws the left panel from top to bottom and turns what the user does there into requests. The
 * session is read and not changed here: an edit from the inspector, or the refusal of a typed
 * number, is pushed as a request::Edit, while command buttons go through `buttons`. The panel's
 * own settings, such as the heights for new sectors, are written directly and read by others
 * through its getters. Which parts appear depends on the tool and on whether anything is selected.
 */
#include "editor/tools_panel.h"

#include "editor/panels.h"
#include "editor/plan_panel.h"

void ToolsPanel::draw(const Rect& area, const Session& session, plan::Tool tool,
                      plan::ItemKind filter, const CommandButtons& buttons, Requests& requests) {
    placePanel(area);
    ImGui::Begin("Tools", nullptr, PANEL_FLAGS);

    // The limits first: always in view.
    const Session::Derived& derived = session.derived();
    const std::size_t sectors = session.document().sectors.size();
    ImGui::Text("Sectors %zu of %zu", sectors, doc::MAX_SECTORS);
    // A width of -1 stretches the bar to the right edge, and the empty overlay text replaces
    // ImGui's default percentage.
    ImGui::ProgressBar(float(sectors) / float(doc::MAX_SECTORS), ImVec2(-1.0f, 0.0f), "");
    ImGui::Text("Walls %zu of %zu", derived.walls, doc::MAX_WALLS);
    ImGui::ProgressBar(float(derived.walls) / float(doc::MAX_WALLS), ImVec2(-1.0f, 0.0f), "");
    ImGui::Separator();

    for (const char* name :
         {"select_tool", "draw_tool", "rectangle_tool", "split_tool", "delete", "join"}) {
        // These two share a line with the button before them, so the order of the names in the
        // list matters: rectangle beside draw, join beside delete.
        if (std::string(name) == "join" || std::string(name) == "rectangle_tool") {
            ImGui::SameLine();
        }
        buttons.button(name);
    }
    if (tool == plan::Tool::Select) {
        // Indexed by the value of the filter, so the words must stay in the order of
        // plan::ItemKind and cover all its values.
        static const char* const picked[] = {"everything", "points", "walls", "sectors"};
        ImGui::Text("Pick only: %s", picked[int(filter)]);
        ImGui::SameLine();
        buttons.button("selection_filter");
    }
    if (tool == plan::Tool::Draw || tool == plan::Tool::Rectangle) {
        // The chosen text is passed as a printf-style format, so a percent sign added to it would
        // have to be doubled.
        ImGui::TextWrapped(tool == plan::Tool::Draw
                               ? "Click corners; click the first again or press Enter to close; "
                                 "Escape cancels, Backspace takes a corner back."
                               : "Drag from one corner to the other; Shift makes a square.");
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.45f);
        // The pairs hold pointers into drawOptions_, so one loop body serves both fields. A value
        // is stored when the entry is done; a refused one leaves the height as it was and sends
        // the reason on as a request.
        for (const auto& [label, height] : {std::pair{"new floor", &drawOptions_.floor},
                                            std::pair{"new ceiling", &drawOptions_.ceiling}}) {
            const NumberFields::Entered entered =
                fields_.number(label, label, *height, 0.25f, NumberFields::Apply::OnEnterOrLeave);
            if (entered.done) {
                *height = entered.value;
            } else if (!entered.refusal.empty()) {
                requests.push(request::Edit{refused(entered.refusal)});
            }
        }
        ImGui::PopItemWidth();
        fittedCheckbox("split concave outlines", &drawOptions_.split_concave);
        fittedCheckbox("holes become sectors (H)", &drawOptions_.inner_holes);
        ImGui::TextDisabled(drawOptions_.inner_holes
                                ? "drawn inside a sector: a platform or pit, new heights"
                                : "drawn inside a sector: a pillar (solid)");
        if (tool == plan::Tool::Draw) {
            ImGui::TextWrapped("Type a length (along the edge) or x,y and press Enter for the "
                               "next corner. A concave outline becomes convex sectors joined "
                               "by portals.");
        }
    }
    ImGui::Separator();
    std::string shapeRefusal;
    // The flag tells the shape panel whether exactly one wall is selected; two walls count the
    // same as none.
    shape_.draw(tool, session.selection().walls.size() == 1, buttons, shapeRefusal);
    if (!shapeRefusal.empty()) {
        requests.push(request::Edit{refused(shapeRefusal)});
    }
    ImGui::Separator();

    // The edit converts to false when the inspector has nothing to ask for, so no request is
    // pushed on such frames.
    if (PropertiesPanel::Edit edit = inspector_.draw(session.document(), session.selection())) {
        requests.push(request::Edit{std::move(edit)});
    }
    ImGui::Separator();
    if (!session.selection().empty()) {
        std::string refusal;
        transform_.draw(buttons, refusal);
        if (!refusal.empty()) {
            requests.push(request::Edit{refused(refusal)});
        }
        ImGui::Separator();
    }

    ImGui::TextUnformatted("Floor heights");
    for (const float floor : derived.floors) {
        const ImU32 colour = floor_colour(derived.floors, floor);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float h = ImGui::GetTextLineHeight();
        // Drawing on the window's draw list does not move ImGui's cursor. The Dummy of the same
        // size reserves the swatch's place, so that the number lands to its right instead of on
        // top of it.
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 2.0f * h, at.y + h), colour);
        ImGui::Dummy(ImVec2(2.0f * h, h));
        ImGui::SameLine();
        ImGui::TextUnformatted(shownNumber(floor).c_str());
    }
    if (derived.floors.empty()) {
        ImGui::TextDisabled("no sectors yet");
    }
    ImGui::Separator();
    ImGui::TextDisabled("F1: help and shortcuts");
    ImGui::End();
}
