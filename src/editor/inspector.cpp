/*
 * Shows fields for the selection and turns a typed or ticked value into a function on Session; the
 * document itself is const here. The widgets are filled from the document on each draw, and the
 * edit holds copies of the new value and the wall or point it is for, so it can run after the
 * panel is gone. One draw returns at most one edit: a later widget that reports a change replaces
 * an earlier one. The result is empty when nothing changed, so test it before calling.
 */
#include "editor/inspector.h"

#include "editor/edits.h"

#include <algorithm>
#include <imgui.h>
#include <string>
#include <vector>

Inspector::Edit Inspector::draw(const doc::Document& d, const doc::Selection& selection) {
    Edit edit;
    ImGui::TextUnformatted("Inspector");
    std::vector<std::size_t> chosen;
    for (std::size_t s : selection.sectors) {
        // Indices past the end are dropped, so front() below is a sector that exists.
        if (s < d.sectors.size()) {
            chosen.push_back(s);
        }
    }
    if (selection.empty()) {
        ImGui::TextDisabled("Nothing selected: click on the plan.");
    }
    if (!chosen.empty()) {
        const doc::DocSector& first = d.sectors[chosen.front()];
        // Sectors count from 1 on screen: index 0 reads "Sector 1". With several chosen the number
        // is how many.
        ImGui::Text(chosen.size() == 1 ? "Sector %zu" : "%zu sectors",
                    chosen.size() == 1 ? chosen.front() + 1 : chosen.size());
        // With several sectors the fields show the first one's heights. The edit carries just the
        // number, not the sectors it was shown for.
        float floor = first.floor;
        float ceiling = first.ceiling;
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
        if (ImGui::InputFloat("floor", &floor, 0.25f, 1.0f, "%g",
                              ImGuiInputTextFlags_EnterReturnsTrue)) {
            edit = [floor](Session& session) { set_floor(session, floor); };
        }
        if (ImGui::InputFloat("ceiling", &ceiling, 0.25f, 1.0f, "%g",
                              ImGuiInputTextFlags_EnterReturnsTrue)) {
            edit = [ceiling](Session& session) { set_ceiling(session, ceiling); };
        }
        if (chosen.size() == 1) {
            int id = first.id;
            if (ImGui::InputInt("id", &id, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) {
                edit = [id](Session& session) { set_id(session, id); };
            }
            ImGui::Text("%zu walls", first.walls.size());
        }
        ImGui::PopItemWidth();
    }
    for (const doc::WallRef& ref : selection.walls) {
        if (ref.sector >= d.sectors.size() || ref.point >= d.sectors[ref.sector].walls.size()) {
            continue;
        }
        const doc::DocWall& wall = d.sectors[ref.sector].walls[ref.point];
        ImGui::PushID(int(ref.sector * 1000 + ref.point));
        ImGui::Text("Sector %zu, wall %zu: %s", ref.sector + 1, ref.point,
                    wall.portal != 0 ? ("portal to sector " + std::to_string(wall.portal)).c_str()
                    : wall.sealed    ? "sealed"
                                     : "solid");
        if (doc::twin_of(d, ref)) {
            bool sealed = wall.sealed;
            if (ImGui::Checkbox("sealed (solid both sides)", &sealed)) {
                edit = [ref, sealed](Session& session) { set_sealed(session, ref, sealed); };
            }
        }
        ImGui::PopID();
    }
    // Points: one row per position, typed coordinates move it (and its twins).
    std::vector<glm::vec2> shown;
    for (const doc::PointRef& ref : selection.points) {
        if (ref.sector >= d.sectors.size() || ref.point >= d.sectors[ref.sector].points.size()) {
            continue;
        }
        const glm::vec2 p = d.sectors[ref.sector].points[ref.point];
        // Points at exactly equal coordinates share one row, and its edit names the first of them.
        // Rows stop at eight, however many points are selected.
        if (std::find(shown.begin(), shown.end(), p) != shown.end() || shown.size() >= 8) {
            continue;
        }
        shown.push_back(p);
        float xy[2] = {p.x, p.y};
        // Taken after the push, so the row IDs run from 1 to 8.
        ImGui::PushID(int(shown.size()));
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.7f);
        if (ImGui::InputFloat2("point", xy, "%g", ImGuiInputTextFlags_EnterReturnsTrue)) {
            const glm::vec2 to(xy[0], xy[1]);
            edit = [ref, to](Session& session) { place_point(session, ref, to); };
        }
        ImGui::PopItemWidth();
        ImGui::PopID();
    }
    return edit;
}
