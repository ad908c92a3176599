// What the author asks for on the plan and in the panels, as edits of the
// session's document: the tools' actions, the commands that change the
// document, the inspector's values and the problems' fixes. Each goes
// through Session::run (one step, or the refusal shown), or says in the
// status line why there is nothing to do.
#pragma once

#include "document/heights.h"
#include "document/transform.h"
#include "editor/session.h"
#include "plan/tools.h"

#include <optional>
#include <string>
#include <vector>

// The selection's sectors that the document holds, in the order selected.
std::vector<std::size_t> selected_sectors(const Session& session);

// Moves the items: sectors whole when they are all sectors (their corners
// shared with sectors left behind stay), otherwise every corner at the
// items' points.
doc::Result move_items(doc::Document& d, const std::vector<plan::Item>& items, glm::vec2 delta);

// A tool's action. False only when a drawn outline was refused (the tool
// may give the author the corners back to mend it).
bool take_action(Session& session, const plan::ToolAction& action, const doc::DrawOptions& options);

void select_all(Session& session); // every sector
void delete_selection(Session& session);
void join_selection(Session& session);
void nudge_selection(Session& session, glm::vec2 delta);
// Selects every sector with the floor (or the ceiling) of the first selected sector.
void select_similar(Session& session, bool ceiling);
// The selection's sectors when it has any, otherwise its points (a wall's
// two ends), transformed about their middle on a grid of `grid` units; the
// same things stay selected where they go.
void transform_selection(Session& session, const doc::Transform& transform, float grid);
void apply_fix(Session& session, const doc::Fix& fix);

// The inspector's values, for the selected sectors, a wall and a point.
// A height typed for the floors or the ceilings: absolute, or a change of each one's own.
void set_height(Session& session, doc::Surface surface, doc::HeightValue value);
void set_id(Session& session, int id);
void set_sealed(Session& session, doc::WallRef wall, bool sealed);
void set_point(Session& session, doc::PointRef point, glm::vec2 to);

// The document a drag would give, shown while it lasts. A refused drag
// shows the document as it is, with the dragged corners where the cursor
// takes them (and `refusal` saying why).
struct DragResult {
    doc::Document document;
    plan::Geometry geometry;
    std::vector<doc::Problem> problems;
    std::string refusal;
    glm::vec2 delta{0.0f, 0.0f};
};
DragResult drag_result(const Session& session, const std::vector<plan::Item>& dragged,
                       glm::vec2 delta);

// A problem clicked in the list: what it concerns is selected, and the
// plan is centred on where it is (when it is anywhere).
struct Focus {
    doc::Selection selection;
    std::optional<glm::dvec2> centre;
};
Focus focus_of(const doc::Document& d, const doc::Problem& problem);
