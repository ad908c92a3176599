/*
 * Turns tool actions, commands and inspector values into edits. An edit is a lambda handed to
 * Session::run, which gives it the document and the selection to change and takes back a
 * doc::Result. Selections hold indices, while plan items can hold a position, so items_of and
 * selection_of translate between the two when things must be found again after they moved.
 * move_items is shared by the tools' move, the nudge and the drag preview; the preview runs it on
 * a copy, so the session is untouched until the drag is taken.
 */
#include "editor/edits.h"

#include "document/holes.h"
#include "editor/selection.h"
#include "map/float_text.h"

#include <algorithm>

namespace {

// True for an empty list as well, so move_items with no items takes the sector path with an empty
// list.
bool onlySectors(const std::vector<plan::Item>& items) {
    return std::all_of(items.begin(), items.end(),
                       [](const plan::Item& item) { return item.kind == plan::ItemKind::Sector; });
}

// Items of kind None are dropped first: a plain select that hit nothing therefore clears the
// selection, and an additive one leaves it as it was.
void select(Session& session, const plan::ToolAction& action) {
    std::vector<plan::Item> items = action.items;
    items.erase(
        std::remove_if(items.begin(), items.end(),
                       [](const plan::Item& item) { return item.kind == plan::ItemKind::None; }),
        items.end());
    if (action.additive) {
        std::vector<plan::Item> now = items_of(session.document(), session.selection());
        // Additive selection toggles each item: with A and B selected, an action holding B and C
        // leaves A and C.
        for (const plan::Item& item : items) {
            const auto found = std::find(now.begin(), now.end(), item);
            if (found != now.end()) {
                now.erase(found);
            } else {
                now.push_back(item);
            }
        }
        items = now;
    }
    session.select(selection_of(session.document(), items));
}

void move(Session& session, const plan::ToolAction& action) {
    // The same things stay selected, where they now are.
    std::vector<plan::Item> moved = items_of(session.document(), session.selection());
    // A point item is known by its position, so it is shifted by the same delta as the edit;
    // otherwise selection_of would look for it where it used to be. Items of other kinds are left
    // alone.
    for (plan::Item& item : moved) {
        if (item.kind == plan::ItemKind::Point) {
            item.point += action.delta;
        }
    }
    session.run([&](doc::Document& d, doc::Selection& selection) {
        const doc::Result result = move_items(d, action.items, action.delta);
        if (result) {
            doc::Selection after = selection_of(d, moved);
            // When none of the items is found after the move, the old selection is kept rather
            // than emptied.
            if (!after.empty()) {
                selection = std::move(after);
            }
        }
        return result;
    });
}

} // namespace

// Dropping indices past the end lets callers index the document's sectors directly, and keeping
// the order makes front() the first one selected.
std::vector<std::size_t> selected_sectors(const Session& session) {
    std::vector<std::size_t> chosen;
    for (std::size_t s : session.selection().sectors) {
        if (s < session.document().sectors.size()) {
            chosen.push_back(s);
        }
    }
    return chosen;
}

// One item of another kind is enough to leave the sector path: two sectors and a wall are moved
// together, corner by corner. Works on whichever document it is given, the session's or a copy.
doc::Result move_items(doc::Document& d, const std::vector<plan::Item>& items, glm::vec2 delta) {
    if (onlySectors(items)) {
        std::vector<std::size_t> sectors;
        for (const plan::Item& item : items) {
            sectors.push_back(item.sector);
        }
        return doc::move_sectors(d, sectors, delta);
    }
    return doc::move_points(d, points_of(d, items), delta);
}

// Only DrawSector passes on what Session::run returns. A refused move or split still gives true,
// as there is no outline to hand back.
bool take_action(Session& session, const plan::ToolAction& action,
                 const doc::DrawOptions& options) {
    switch (action.kind) {
    case plan::ToolAction::Select:
        select(session, action);
        break;
    case plan::ToolAction::Move:
        move(session, action);
        break;
    case plan::ToolAction::DrawSector:
        return session.run([&](doc::Document& d, doc::Selection& selection) {
            doc::Result result = doc::draw_shape(d, action.outline, options);
            // Emptied whole first, so that walls or points selected earlier do not stay beside the
            // new sectors.
            selection = {};
            selection.sectors = result.created;
            return result;
        });
    case plan::ToolAction::SplitWall:
        session.run([&](doc::Document& d, doc::Selection& selection) {
            // A split adds a corner to the wall's sector, so wall and point indices selected
            // before it might name something else afterwards.
            selection = {};
            return doc::split_wall(d, {action.item.sector, action.item.wall}, action.at);
        });
        break;
    case plan::ToolAction::Cancelled:
        session.status("Drawing cancelled.");
        break;
    case plan::ToolAction::None:
        break;
    }
    return true;
}

void select_all(Session& session) {
    doc::Selection every;
    for (std::size_t s = 0; s < session.document().sectors.size(); ++s) {
        every.sectors.push_back(s);
    }
    session.select(std::move(every));
}

// Deletes one kind at a time, sectors before walls before points: with a sector and three points
// selected, only the sector is asked to go.
void delete_selection(Session& session) {
    const doc::Selection& chosen = session.selection();
    if (chosen.empty()) {
        session.status("Nothing selected to delete.");
        return;
    }
    session.run([](doc::Document& d, doc::Selection& selection) {
        doc::Result result;
        if (!selection.sectors.empty()) {
            result = doc::delete_sectors(d, selection.sectors);
        } else if (!selection.walls.empty()) {
            result = doc::delete_walls(d, selection.walls);
        } else {
            result = doc::delete_points(d, selection.points);
        }
        // Cleared after the calls above, which read it, and because its indices name things that
        // are gone or have shifted.
        selection = {};
        return result;
    });
}

void join_selection(Session& session) {
    if (session.selection().sectors.size() != 2) {
        session.status("Join needs two sectors selected (Shift+click the second).", true);
        return;
    }
    session.run([](doc::Document& d, doc::Selection& selection) {
        // Both indices are copied out before the selection is emptied below.
        const std::size_t a = selection.sectors[0];
        const std::size_t b = selection.sectors[1];
        selection = {};
        // The lower index is the one selected, 2 for sectors 5 and 2: taking a higher index out of
        // the list does not shift a lower one.
        selection.sectors = {std::min(a, b)};
        return doc::join_sectors(d, a, b);
    });
}

void nudge_selection(Session& session, glm::vec2 delta) {
    const std::vector<plan::Item> items = items_of(session.document(), session.selection());
    if (items.empty()) {
        session.status("Select something to nudge it.");
        return;
    }
    // The selection is left as it is, unlike in a tool's move, which looks its items up again.
    session.run([&](doc::Document& d, doc::Selection&) { return move_items(d, items, delta); });
}

void select_similar(Session& session, bool ceiling) {
    const std::vector<std::size_t> chosen = selected_sectors(session);
    if (chosen.empty()) {
        session.status("Select a sector first: the sectors of its height are selected.", true);
        return;
    }
    const auto height = [ceiling](const doc::DocSector& s) {
        return ceiling ? s.ceiling : s.floor;
    };
    // chosen is not empty here and holds only valid indices, so both lookups are in range.
    const float wanted = height(session.document().sectors[chosen.front()]);
    doc::Selection similar;
    for (std::size_t s = 0; s < session.document().sectors.size(); ++s) {
        // Compared exactly, with no tolerance: 64 and 64.5 are different heights.
        if (height(session.document().sectors[s]) == wanted) {
            similar.sectors.push_back(s);
        }
    }
    // Counted before the move below hands the list over.
    const std::size_t n = similar.sectors.size();
    session.select(std::move(similar));
    session.status(std::to_string(n) + (n == 1 ? " sector" : " sectors") + " with the " +
                   (ceiling ? "ceiling " : "floor ") + floatText(wanted) + " selected.");
}

void transform_selection(Session& session, const doc::Transform& transform, float grid) {
    if (session.selection().empty()) {
        session.status("Select something to transform it.");
        return;
    }
    session.run([&](doc::Document& d, doc::Selection& selection) {
        if (!selection.sectors.empty()) {
            return doc::transform_sectors(d, selection.sectors, transform, grid);
        }
        // Taken before the transform, while the items' positions still match the document.
        std::vector<plan::Item> items = items_of(d, selection);
        const std::vector<doc::PointRef> points = points_of(d, items);
        std::vector<glm::vec2> positions;
        for (const doc::PointRef& p : points) {
            positions.push_back(d.sectors[p.sector].points[p.point]);
        }
        // Must be worked out before transform_points changes the corners: the items below are
        // turned about this centre, and one taken from the new positions could send them
        // elsewhere.
        const glm::vec2 centre = doc::transform_centre(positions, grid);
        const doc::Result result = doc::transform_points(d, points, transform, grid);
        // The items go through the same transform as the corners, so that selection_of finds them
        // at their new places.
        for (plan::Item& item : items) {
            if (item.kind == plan::ItemKind::Point) {
                doc::transform_point(transform, centre, item.point, item.point);
            }
        }
        if (result) {
            selection = selection_of(d, items);
        }
        return result;
    });
}

void apply_fix(Session& session, const doc::Fix& fix) {
    session.run([&](doc::Document& d, doc::Selection& selection) {
        // A fix may change which things the indices name, so nothing stays selected.
        selection = {};
        return doc::apply_fix(d, fix);
    });
}

void set_height(Session& session, doc::Surface surface, doc::HeightValue value) {
    // An empty choice is not stopped here: apply_height_value gets the empty list, and its Result
    // is what the session sees.
    const std::vector<std::size_t> chosen = selected_sectors(session);
    session.run([&](doc::Document& d, doc::Selection&) {
        return doc::apply_height_value(d, chosen, surface, value);
    });
}

void set_id(Session& session, int id) {
    const std::vector<std::size_t> chosen = selected_sectors(session);
    // An id goes to exactly one sector. With none or several selected this returns without an edit
    // or a status message.
    if (chosen.size() != 1) {
        return;
    }
    session.run([&](doc::Document& d, doc::Selection&) {
        return doc::set_sector_id(d, chosen.front(), id);
    });
}

void set_sealed(Session& session, doc::WallRef wall, bool sealed) {
    session.run(
        [&](doc::Document& d, doc::Selection&) { return doc::set_sealed(d, wall, sealed); });
}

void set_point(Session& session, doc::PointRef point, glm::vec2 to) {
    session.run([&](doc::Document& d, doc::Selection&) { return doc::place_point(d, point, to); });
}

DragResult drag_result(const Session& session, const std::vector<plan::Item>& dragged,
                       glm::vec2 delta) {
    DragResult shown;
    shown.delta = delta;
    shown.document = session.document();
    // A drag that has not moved counts as a success without calling move_items, so it cannot show
    // a refusal.
    const doc::Result result = delta == glm::vec2(0.0f)
                                   ? doc::Result{true, "", "", {}}
                                   : move_items(shown.document, dragged, delta);
    if (result) {
        shown.geometry = plan_geometry(shown.document);
        shown.problems = doc::find_problems(shown.document);
        return shown;
    }
    // Refused: the dragged corners are shown where the cursor takes them,
    // over the document as it is.
    shown.refusal = result.reason;
    // Copied again, since the refused move was tried on this copy.
    shown.document = session.document();
    const plan::Geometry& geometry = session.derived().geometry;
    shown.geometry = geometry;
    for (const doc::PointRef& ref : points_of(session.document(), dragged)) {
        shown.geometry.sectors[ref.sector][ref.point] += delta;
    }
    if (onlySectors(dragged)) {
        for (const plan::Item& item : dragged) {
            // Each dragged sector starts again from the unmoved geometry, so its corners move by
            // delta exactly once, whatever the loop above did: a corner at x 10 dragged by 5 is
            // shown at 15, not 20.
            shown.geometry.sectors[item.sector] = geometry.sectors[item.sector];
            for (glm::vec2& p : shown.geometry.sectors[item.sector]) {
                p += delta;
            }
        }
    }
    // The document shown is the session's own, so the problems already found for it still hold.
    shown.problems = session.derived().problems;
    return shown;
}

// Indices are checked against the document first: a problem naming a sector or wall it does not
// hold selects nothing, but can still be centred on its own position.
Focus focus_of(const doc::Document& d, const doc::Problem& problem) {
    Focus focus;
    if (problem.target == doc::Problem::Sector && problem.sector < d.sectors.size()) {
        focus.selection.sectors = {problem.sector};
        const std::vector<glm::vec2>& points = d.sectors[problem.sector].points;
        // Without corners the centre stays unset, which also avoids dividing by zero.
        if (!points.empty()) {
            glm::dvec2 sum(0.0);
            for (const glm::vec2& p : points) {
                sum += glm::dvec2(p);
            }
            // The mean of the corners, not the centre of the area: a square from (0,0) to (4,4)
            // gives (2,2), but extra corners along one side pull it that way.
            focus.centre = sum / double(points.size());
        }
    } else if (problem.target == doc::Problem::Wall && problem.sector < d.sectors.size() &&
               problem.wall < d.sectors[problem.sector].walls.size()) {
        focus.selection.walls = {{problem.sector, problem.wall}};
        const doc::DocSector& sector = d.sectors[problem.sector];
        // The wall's midpoint. A wall starts at the point with its own index, so a wall from (0,0)
        // to (8,0) gives (4,0).
        focus.centre = (glm::dvec2(sector.points[problem.wall]) +
                        glm::dvec2(doc::wall_end(sector, problem.wall))) *
                       0.5;
    }
    if (problem.placed) {
        // A problem's own position wins over the middle worked out above.
        focus.centre = glm::dvec2(problem.where);
    }
    return focus;
}
