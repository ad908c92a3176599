/*
 * Turns the editor's commands, settings and clicks into document operations. Commands that need a
 * selection check it first and ask for one on the status line; then they hand Session::run() a
 * function that works on its copies, and what it leaves in the selection is selected after the
 * step. run() calls that function before it returns, so capturing locals by reference holds. The
 * surface functions form a second path: doc_surface() maps a place in the compiled map to document
 * indices, and the others name, select or raise what it found.
 */
#include "editor/shaping.h"

#include "document/outline.h"
#include "document/tidy.h"
#include "editor/edits.h"
#include "map/float_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs the operation on the selected sectors, or asks for some.
template <typename Operation>
void onSelectedSectors(Session& session, const char* need, Operation operation) {
    // The list is fixed here, before the operation runs. Its order matters to stairs and ramps,
    // which go from the first sector to the last.
    const std::vector<std::size_t> chosen = selected_sectors(session);
    if (chosen.empty()) {
        session.status(need, true);
        return;
    }
    session.run([&](doc::Document& d, doc::Selection&) { return operation(d, chosen); });
}

} // namespace

void shift_selection(Session& session, doc::Surface surface, int times,
                     const ShapeSettings& settings) {
    onSelectedSectors(session, "Select sectors to raise or lower them.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          // times carries the direction: -2 with a height step of 0.25 shifts by
                          // -0.5.
                          return doc::shift_heights(d, chosen, surface,
                                                    float(times) * settings.heightStep);
                      });
}

std::string height_step_fault(float step, float kept) {
    // A step equal to MAX_HEIGHT_STEP passes, 0 does not; NaN and the infinities fail the first
    // test.
    if (std::isfinite(step) && step > 0.0f && step <= MAX_HEIGHT_STEP) {
        return "";
    }
    // The order of the cases counts: infinity is told as not a number before it could be called
    // too large, and what reaches the last case is 0 or below.
    const std::string why =
        !std::isfinite(step) ? "it is not a number"
        : step > MAX_HEIGHT_STEP
            ? "it is more than " + floatText(MAX_HEIGHT_STEP)
            : std::string("PgUp and PgDn move up and down by it, so it is a number above 0 "
                          "(the stairs' step below is signed)");
    return "The height step stays " + floatText(kept) + ", not " + floatText(step) + ": " + why +
           ".";
}

doc::StepOptions step_options(const ShapeSettings& settings) {
    doc::StepOptions options;
    options.step = settings.stairStep;
    options.raise_ceilings = settings.raiseCeilings;
    // Otherwise first and last keep the defaults of StepOptions, and the signed stair step is what
    // is passed on.
    if (settings.betweenHeights) {
        options.first = settings.firstHeight;
        options.last = settings.lastHeight;
    }
    return options;
}

void split_into_steps(Session& session, const ShapeSettings& settings) {
    const doc::Selection& selected = session.selection();
    if (selected.walls.size() != 1 || !selected.sectors.empty() || !selected.points.empty()) {
        session.status("Select the one wall the steps climb from (click it), then split.", true);
        return;
    }
    // Copied out, since selected refers to the session's own selection, which changes when run()
    // commits.
    const auto [sector, wall] = selected.walls.front();
    const doc::StepOptions options = step_options(settings);
    session.run([&](doc::Document& d, doc::Selection& selection) {
        doc::Result result = doc::split_into_steps(d, sector, wall, settings.steps, options);
        // This clears run()'s copy, so a refused split leaves the session's selection as it was.
        selection = {};
        selection.sectors = result.created; // in the order they climb: ready for stairs
        return result;
    });
}

void make_stairs(Session& session, const ShapeSettings& settings) {
    const doc::StepOptions options = step_options(settings);
    onSelectedSectors(session, "Shift+click the sectors in the order they climb, then make stairs.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          return doc::make_stairs(d, chosen, options);
                      });
}

void make_opening(Session& session, std::optional<glm::vec2> clicked,
                  const ShapeSettings& settings) {
    const doc::Selection& selected = session.selection();
    const doc::Document& d = session.document();
    // The indices are checked as well as the count, because the wall's corners are read here,
    // before the operation has a chance to refuse.
    if (selected.walls.size() != 1 || !selected.sectors.empty() || !selected.points.empty() ||
        selected.walls.front().sector >= d.sectors.size() ||
        selected.walls.front().wall >= d.sectors[selected.walls.front().sector].points.size()) {
        session.status("Select the one wall to open (click it where the opening goes), then "
                       "make the opening.",
                       true);
        return;
    }
    const doc::WallRef wall = selected.walls.front();
    const doc::DocSector& s = d.sectors[wall.sector];
    // For a wall from (0, 0) to (4, 0), a click at (1, 0.5) is half a unit away and is used as it
    // is, while one at (1, 3) is too far and gives way to the middle, (2, 0).
    const glm::vec2 a = s.points[wall.wall], b = doc::wall_end(s, wall.wall);
    // A click elsewhere (another wall, in 3D) says nothing of where on this one.
    const glm::vec2 at =
        clicked && doc::distance_to_segment(*clicked, a, b) <= 1.0 ? *clicked : (a + b) * 0.5f;
    // The parameter doc hides the namespace of that name except before ::, where only namespaces
    // and types are looked up, so both uses can stand side by side.
    session.run([&](doc::Document& doc, doc::Selection& selection) {
        doc::Result result = doc::make_opening(doc, wall, at, settings.opening);
        selection = {};
        selection.sectors = result.created;
        return result;
    });
}

void ramp_selection(Session& session, doc::Surface surface) {
    onSelectedSectors(session,
                      "Shift+click the sectors from the ramp's first to its last, then ramp.",
                      [&](doc::Document& d, const std::vector<std::size_t>& chosen) {
                          return doc::ramp(d, chosen, surface);
                      });
}

void tidy_walls(Session& session) {
    // An empty list is not refused here, unlike in onSelectedSectors(); it is passed on to
    // doc::tidy_walls.
    const std::vector<std::size_t> chosen = selected_sectors(session);
    session.run([&](doc::Document& d, doc::Selection& selection) {
        doc::Result result = doc::tidy_walls(d, chosen);
        selection.points.clear(); // corners may be gone, walls renumbered
        selection.walls.clear();
        return result;
    });
}

bool set_start(Session& session, glm::vec2 at, doc::Facing facing) {
    return session.run([&](doc::Document& d, doc::Selection& selection) {
        selection = {};
        return doc::set_start(d, at, facing);
    });
}

std::optional<DocSurface> doc_surface(const doc::Compiled& compiled, const MeshSurface& surface) {
    const MapState& map = compiled.map;
    // Slot 0 stands for no document sector; turning it away also keeps the subtraction below from
    // going under 0.
    if (surface.sector < 1 || surface.sector >= map.sectors.count) {
        return std::nullopt;
    }
    DocSurface out;
    out.kind = surface.kind;
    out.sector = surface.sector - 1; // slot s + 1 holds sector s
    if (surface.kind == SurfaceKind::floor || surface.kind == SurfaceKind::ceiling) {
        return out;
    }
    // The slot's range is tested before wall_owner is read with it. A slot without an owner has no
    // document wall to point to.
    if (surface.wall >= map.walls.count ||
        compiled.wall_owner[surface.wall].sector == doc::Compiled::NO_SECTOR) {
        return std::nullopt;
    }
    out.wall = {compiled.wall_owner[surface.wall].sector, compiled.wall_owner[surface.wall].wall};
    out.wallSlot = surface.wall;
    const int32_t portal = map.walls.items[surface.wall].portal;
    // Portals count from 1 and 0 means none, so portal 3 gives neighbour 2. A wall without a
    // portal also gets 0, so a neighbour of 0 alone does not prove there is one.
    out.neighbour = portal > 0 ? std::size_t(portal) - 1 : 0;
    return out;
}

std::string wall_heading(const doc::Document& d, doc::WallRef wall) {
    // The walls take their slots sector by sector, in outline order.
    std::size_t slot = wall.wall;
    // With sectors of 4 and 5 walls before it, wall 2 of sector index 2 has slot 2 + 4 + 5 = 11
    // and reads "Sector 3, wall 11".
    for (std::size_t t = 0; t < wall.sector && t < d.sectors.size(); ++t) {
        slot += d.sectors[t].walls.size();
    }
    return "Sector " + std::to_string(wall.sector + 1) + ", wall " + std::to_string(slot);
}

std::string surface_name(const doc::Document& d, const DocSurface& surface) {
    const std::string sector = "sector " + std::to_string(surface.sector + 1);
    const std::string wall = "wall " + std::to_string(surface.wallSlot);
    const std::string behind = " step to sector " + std::to_string(surface.neighbour + 1);
    // A sector index past the document's end still gets its name, but without the height, which
    // could not be read.
    const bool known = surface.sector < d.sectors.size();
    switch (surface.kind) {
    case SurfaceKind::floor:
        return sector + (known ? " floor " + floatText(d.sectors[surface.sector].floor) : "");
    case SurfaceKind::ceiling:
        return sector + (known ? " ceiling " + floatText(d.sectors[surface.sector].ceiling) : "");
    case SurfaceKind::wall:
        return wall + " of " + sector;
    case SurfaceKind::lower_step:
        return wall + ", lower" + behind;
    case SurfaceKind::upper_step:
        return wall + ", upper" + behind;
    }
    return sector;
}

doc::Selection surface_selection(const DocSurface& surface) {
    doc::Selection selection;
    // Both steps count as walls here: a click on one selects the wall it belongs to, although
    // surface_height() finds its height in the neighbour.
    if (surface.kind == SurfaceKind::floor || surface.kind == SurfaceKind::ceiling) {
        selection.sectors.push_back(surface.sector);
    } else {
        selection.walls.push_back(surface.wall);
    }
    return selection;
}

std::optional<SurfaceHeight> surface_height(const DocSurface& surface) {
    switch (surface.kind) {
    case SurfaceKind::floor:
        return SurfaceHeight{surface.sector, doc::Surface::floor};
    case SurfaceKind::ceiling:
        return SurfaceHeight{surface.sector, doc::Surface::ceiling};
    // The edge of a step belongs to the sector behind it: the lower one ends at the neighbour's
    // floor, the upper one at its ceiling. Raising the lower step from sector 2 to sector 5
    // therefore moves the floor of sector 5.
    case SurfaceKind::lower_step:
        return SurfaceHeight{surface.neighbour, doc::Surface::floor};
    case SurfaceKind::upper_step:
        return SurfaceHeight{surface.neighbour, doc::Surface::ceiling};
    case SurfaceKind::wall:
        break;
    }
    return std::nullopt;
}

doc::Selection clicked_selection(const doc::Selection& current,
                                 const std::optional<DocSurface>& surface, bool adding) {
    // A click on nothing clears the selection, unless it was adding, when the selection stays.
    if (!surface) {
        return adding ? current : doc::Selection{};
    }
    const doc::Selection picked = surface_selection(*surface);
    if (!adding) {
        return picked;
    }
    doc::Selection selection = current;
    // New sectors go at the end, so the order of the clicks is kept for stairs and ramps. Adding
    // one that is already there changes nothing; it is not taken out.
    for (const std::size_t s : picked.sectors) {
        if (std::find(selection.sectors.begin(), selection.sectors.end(), s) ==
            selection.sectors.end()) {
            selection.sectors.push_back(s);
        }
    }
    for (const doc::WallRef& w : picked.walls) {
        if (std::find(selection.walls.begin(), selection.walls.end(), w) == selection.walls.end()) {
            selection.walls.push_back(w);
        }
    }
    return selection;
}

doc::Result shift_surface_height(doc::Document& d, const DocSurface& surface, int times,
                                 const ShapeSettings& settings) {
    const std::optional<SurfaceHeight> height = surface_height(surface);
    if (!height) {
        doc::Result refused;
        // run() shows this after "Refused: ", hence the lower case.
        refused.reason = "a solid wall has no height of its own: point at a floor, a ceiling or a "
                         "step to raise or lower it";
        return refused;
    }
    // Shifts this one sector whatever is selected; for a step it is the neighbour, not the sector
    // the surface was seen from.
    return doc::shift_heights(d, {height->sector}, height->surface,
                              float(times) * settings.heightStep);
}

void shift_surface(Session& session, const DocSurface& surface, int times,
                   const ShapeSettings& settings) {
    session.run([&](doc::Document& d, doc::Selection&) {
        return shift_surface_height(d, surface, times, settings);
    });
}
