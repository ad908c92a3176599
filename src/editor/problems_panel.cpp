/*
 * Draws the Problems window from what it is given and keeps no state of its own. A refusal and its
 * diagnostics come first, then the table of problems, then the notes from opening the file. Clicks
 * change nothing here: each pushes a request that holds its own copy of the problem or fix, so the
 * lists may change before the request is applied.
 */
#include "editor/problems_panel.h"

#include "editor/panels.h"

#include <string>

namespace {

// What the problem's row says, after its line and severity.
std::string where(const doc::Problem& problem) {
    // Sector indices are held from 0 and shown from 1, while a wall's number is shown as held:
    // sector index 2 with wall 3 reads "sector 3 wall 3".
    switch (problem.target) {
    case doc::Problem::Sector:
        return "sector " + std::to_string(problem.sector + 1);
    case doc::Problem::Wall:
        return "sector " + std::to_string(problem.sector + 1) + " wall " +
               std::to_string(problem.wall);
    case doc::Problem::LooseWall:
        return "loose wall " + std::to_string(problem.wall);
    default:
        return "map";
    }
}

} // namespace

void ProblemsPanel::draw(const Rect& area, const std::vector<doc::Problem>& problems, bool fixable,
                         const FileSide& files, const doc::Document& document, Requests& requests) {
    placePanel(area);
    ImGui::Begin("Problems", nullptr, PANEL_FLAGS);
    if (files.refused()) {
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_INK);
        ImGui::TextWrapped("%s", files.refusedReason().c_str());
        ImGui::PopStyleColor();
        ImGui::TextWrapped("The file is kept as it is; Save As writes the map elsewhere.");
        for (const Diagnostic& diagnostic : files.diagnostics()) {
            ImGui::TextWrapped("line %ld: %s: %s", diagnostic.line,
                               diagnostic.severity == Severity::Error ? "error" : "warning",
                               diagnostic.text.c_str());
        }
        ImGui::Separator();
    }
    if (problems.empty() && !files.refused()) {
        ImGui::TextDisabled("No problems.");
    }
    // BeginTable returns false when the table is not visible, and EndTable may be called only
    // after it returned true.
    if (!problems.empty() &&
        ImGui::BeginTable("problems", 3,
                          ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp |
                              ImGuiTableFlags_BordersInnerH)) {
        ImGui::TableSetupColumn("line", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("problem", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("fix", ImGuiTableColumnFlags_WidthFixed);
        for (std::size_t i = 0; i < problems.size(); ++i) {
            const doc::Problem& problem = problems[i];
            // The Fix buttons share one label; the row's index keeps their ImGui ids apart.
            ImGui::PushID(int(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%zu. %ld", i + 1, problem.line);
            ImGui::TableNextColumn();
            const bool error = problem.severity == Severity::Error;
            ImGui::PushStyleColor(ImGuiCol_Text, error ? REFUSAL_INK : WARNING_INK);
            const std::string label = std::string(error ? "error" : "warning") + " (" +
                                      where(problem) + "): " + problem.text;
            // Passed through %s, so a percent sign in the problem's text is shown and not read as
            // a format.
            ImGui::TextWrapped("%s", label.c_str());
            // This and the hover test below both ask about the last item drawn, the wrapped text;
            // a widget put in between would take its place.
            if (ImGui::IsItemClicked()) {
                requests.push(request::FocusProblem{problem});
            }
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("Click to select it and bring it into view");
            }
            ImGui::TableNextColumn();
            // A drag result's fixes are not offered, as they were worked out on a map the document
            // does not hold yet.
            if (problem.fix && fixable) {
                if (ImGui::SmallButton("Fix")) {
                    requests.push(request::ApplyFix{*problem.fix});
                }
                if (ImGui::IsItemHovered()) {
                    ImGui::SetTooltip("%s", problem.fix->name.c_str());
                }
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (!document.open_report.empty()) {
        ImGui::Separator();
        ImGui::TextDisabled("When the file was opened:");
        for (const doc::OpenNote& note : document.open_report) {
            ImGui::TextWrapped("line %ld: %s", note.line, note.text.c_str());
        }
    }
    // End is due whatever Begin returned, unlike EndTable.
    ImGui::End();
}
