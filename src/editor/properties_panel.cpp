/*
 * Draws the inspector and returns at most one edit for the caller to run, or an empty function
 * when nothing was entered. The edits capture indices and values, not references into the
 * document, so they can outlive the drawing. If several fields finish in one frame, the last one
 * drawn wins. After a shape closes, focusFloor_ and focusCeiling_ hand over the keyboard,
 * focusFrames_ covers the wait for it, and settingHeights_ stays set until neither height field is
 * active.
 */
#include "editor/properties_panel.h"

#include "editor/edits.h"
#include "editor/fields.h"
#include "editor/shaping.h"

#include <algorithm>
#include <imgui.h>
#include <string>
#include <tuple>
#include <vector>

// A refusal travels the same way as an edit: when run, it sets the status line and leaves the
// document alone. The reason is captured by value, since the caller's string may be gone by then.
PropertiesPanel::Edit refused(const std::string& reason) {
    return [reason](Session& session) { session.status("Refused: " + reason + ".", true); };
}

// Clearing settingHeights_ puts the height fields back to applying on Enter; next() sets it again
// when the ceiling follows.
void PropertiesPanel::leave() {
    settingHeights_ = false;
    ImGui::SetWindowFocus(nullptr); // the field loses the keyboard, keeping what was typed
}

void PropertiesPanel::next() {
    const bool fromFloor = !inCeiling_;
    // Read before leave(), which clears it.
    const bool keep = settingHeights_;
    leave();
    if (fromFloor && keep) {
        settingHeights_ = true;
        focusCeiling_ = true;
        focusFrames_ = 3;
    }
}

PropertiesPanel::Edit PropertiesPanel::draw(const doc::Document& d,
                                            const doc::Selection& selection) {
    using Apply = NumberFields::Apply;
    Edit edit;
    // A field that is neither done nor refused leaves the edit of an earlier field as it was.
    const auto take = [&edit](const NumberFields::Entered& entered,
                              const std::function<Edit(float)>& make) {
        if (entered.done) {
            edit = make(entered.value);
        } else if (!entered.refusal.empty()) {
            edit = refused(entered.refusal);
        }
    };
    ImGui::TextUnformatted("Inspector");
    std::vector<std::size_t> chosen;
    for (std::size_t s : selection.sectors) {
        // An index past the document's sectors is dropped here, so the code below can use the rest
        // unchecked.
        if (s < d.sectors.size()) {
            chosen.push_back(s);
        }
    }
    if (selection.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("Nothing selected: click on the plan.");
        ImGui::PopStyleColor();
    }
    if (!chosen.empty()) {
        const doc::DocSector& first = d.sectors[chosen.front()];
        // One sector shows its number counted from 1, several show how many: index 4 alone reads
        // "Sector 5", three chosen read "3 sectors".
        ImGui::Text(chosen.size() == 1 ? "Sector %zu" : "%zu sectors",
                    chosen.size() == 1 ? chosen.front() + 1 : chosen.size());
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
        // A height typed with a sign changes each sector's own: stairs stay stairs.
        bool heightActive = false;
        for (const auto& [name, surface, field] :
             {std::tuple{"floor", doc::Surface::floor, &doc::DocSector::floor},
              std::tuple{"ceiling", doc::Surface::ceiling, &doc::DocSector::ceiling}}) {
            // SetKeyboardFocusHere acts on the next widget, so it has to come just before the
            // field is drawn.
            if (focusFloor_ && surface == doc::Surface::floor) {
                ImGui::SetKeyboardFocusHere();
                focusFloor_ = false;
                settingHeights_ = true;
                focusFrames_ = 3;
            }
            if (focusCeiling_ && surface == doc::Surface::ceiling) {
                ImGui::SetKeyboardFocusHere();
                focusCeiling_ = false;
            }
            // Set as a shape closes, a height is kept when Tab (or another key) leaves it.
            const NumberFields::Entered entered =
                fields_.height(name, name, shared_value(d, chosen, field), 0.25f,
                               settingHeights_ ? Apply::OnEnterOrLeave : Apply::OnEnter);
            heightActive = heightActive || entered.active;
            if (surface == doc::Surface::ceiling) {
                inCeiling_ = entered.active;
            }
            // The sign's flag goes along in value, so the float that take() hands over is left
            // unused.
            const doc::HeightValue value{entered.relative, entered.value};
            take(entered, [surface = surface, value](float) {
                return [surface, value](Session& s) { set_height(s, surface, value); };
            });
        }
        // Three draws, counting the one that asks for the focus, pass before an inactive field can
        // end the mode; without the wait it would end before the focus landed.
        if (focusFrames_ > 0) {
            --focusFrames_;
        } else if (!heightActive) {
            settingHeights_ = false;
        }
        if (chosen.size() == 1) {
            const NumberFields::Entered id = fields_.whole("id", "id", first.id, Apply::OnEnter);
            if (id.done) {
                edit = [whole = id.whole](Session& s) { set_id(s, whole); };
            } else if (!id.refusal.empty()) {
                edit = refused(id.refusal);
            }
            ImGui::Text("%zu walls", first.walls.size());
        }
        ImGui::PopItemWidth();
    }
    for (const doc::WallRef& ref : selection.walls) {
        if (ref.sector >= d.sectors.size() || ref.wall >= d.sectors[ref.sector].walls.size()) {
            continue;
        }
        // portal holds the neighbour's number from 1, with 0 for none, so it is printed below
        // without adding 1.
        const doc::DocWall& wall = d.sectors[ref.sector].walls[ref.wall];
        ImGui::PushID(int(ref.sector * 1000 + ref.wall));
        // Wrapped: "portal to sector 12" must not lose its number at the panel's edge.
        ImGui::TextWrapped("%s: %s", wall_heading(d, ref).c_str(),
                           wall.portal != 0
                               ? ("portal to sector " + std::to_string(wall.portal)).c_str()
                           : wall.sealed ? "sealed"
                                         : "solid");
        if (doc::twin_of(d, ref)) {
            // ImGui flips this copy; the document's wall changes when the edit is run.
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
        // Corners of several sectors at one position share one row, and the rows stop at eight.
        if (std::find(shown.begin(), shown.end(), p) != shown.end() || shown.size() >= 8) {
            continue;
        }
        shown.push_back(p);
        ImGui::PushID(int(shown.size()));
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.35f -
                             ImGui::GetStyle().ItemInnerSpacing.x);
        // p supplies the coordinate that was not typed: 3 typed for x at (1, 2) moves the point to
        // (3, 2).
        take(fields_.number("##x", "x", p.x, 0.0f, Apply::OnEnter), [ref, p](float x) {
            return [ref, p, x](Session& s) { set_point(s, ref, {x, p.y}); };
        });
        ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
        take(fields_.number("point", "y", p.y, 0.0f, Apply::OnEnter), [ref, p](float y) {
            return [ref, p, y](Session& s) { set_point(s, ref, {p.x, y}); };
        });
        ImGui::PopItemWidth();
        ImGui::PopID();
    }
    return edit;
}
