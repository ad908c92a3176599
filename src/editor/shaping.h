// The commands that shape the map beyond drawing it, as edits of the
// session's selection: heights moved by the height step (of the selection,
// or of the surface pointed at in 3D), a sector split into steps, stairs,
// ramps, tidied walls and the viewer's start. Each goes through Session::run
// (one step, or the refusal shown), or says in the status line what it needs.
#pragma once

#include "document/heights.h"
#include "document/openings.h"
#include "document/stairs.h"
#include "document/start.h"
#include "editor/session.h"
#include "map/mesh.h"

#include <cstddef>
#include <optional>
#include <string>

// What the commands take from the left panel.
struct ShapeSettings {
    float heightStep = 0.25f;
    std::size_t steps = 4;      // Split into steps
    bool raiseCeilings = false; // the steps' ceilings rise with their floors
    // The stairs' own step, signed: negative stairs go down from the wall
    // chosen (or the first sector selected).
    float stairStep = 0.25f;
    // Instead: the stairs run from the first height to the last.
    bool betweenHeights = false;
    float firstHeight = 0.0f;
    float lastHeight = -1.0f;
    // Make an opening: a window's width, sill and top, remembered.
    doc::OpeningOptions opening{2.0f, 1.0f, 3.0f};
};

// The largest height step, as the preferences keep it.
constexpr float MAX_HEIGHT_STEP = 1000.0f;

// Why `step` cannot be the height step (it stays `kept`), or empty: PgUp
// and PgDn move by it up and down, so it is a number above 0 (the stairs'
// step is signed, not this one).
std::string height_step_fault(float step, float kept);

// The stairs' options the settings give.
doc::StepOptions step_options(const ShapeSettings& settings);

// The selected sectors' floors, ceilings or both, up (`times` 1) or down (-1) a height step.
void shift_selection(Session& session, doc::Surface surface, int times,
                     const ShapeSettings& settings);

// The sector of the one selected wall, cut into steps climbing from that wall.
void split_into_steps(Session& session, const ShapeSettings& settings);
// The selected sectors, in the order selected, a height step apart.
void make_stairs(Session& session, const ShapeSettings& settings);
void ramp_selection(Session& session, doc::Surface surface);
// The opening in the one selected wall, centred where it was clicked
// (`clicked`, when that is on the wall), else on its middle.
void make_opening(Session& session, std::optional<glm::vec2> clicked,
                  const ShapeSettings& settings);
// The selected sectors' walls, or the whole map's when no sector is selected.
void tidy_walls(Session& session);
// The map moved so that the viewer starts at `at`, facing `facing`; true when it was.
bool set_start(Session& session, glm::vec2 at, doc::Facing facing);

// A surface of the 3D views (map/mesh.h, by compiled slots) as the document
// holds it: the sector whose side it is, the wall for walls and steps, and
// the sector behind a step.
struct DocSurface {
    SurfaceKind kind = SurfaceKind::floor;
    std::size_t sector = 0;
    doc::WallRef wall{0, 0};
    std::size_t wallSlot = 0;  // as the status line names it
    std::size_t neighbour = 0; // steps
    bool operator==(const DocSurface& o) const {
        return kind == o.kind && sector == o.sector && wall == o.wall && neighbour == o.neighbour;
    }
    bool operator!=(const DocSurface& o) const { return !(*this == o); }
};
// Nothing when the tables were not compiled from a document holding it.
std::optional<DocSurface> doc_surface(const doc::Compiled& compiled, const MeshSurface& surface);

// "sector 3 floor 0.5", "wall 12 of sector 1", "wall 12, lower step to sector 4".
std::string surface_name(const doc::Document& d, const DocSurface& surface);
// The inspector's heading of a wall, "Sector 2, wall 5", numbered as the
// status line numbers walls picked in 3D (and the problems list and the
// checker do): by its slot in the map's wall table.
std::string wall_heading(const doc::Document& d, doc::WallRef wall);
// What a click on it selects: the sector of a floor or ceiling, else the wall.
doc::Selection surface_selection(const DocSurface& surface);
// The selection after a click in 3D on `surface` (none: the clear colour):
// it alone, or with Shift (`adding`) the current selection and it.
doc::Selection clicked_selection(const doc::Selection& current,
                                 const std::optional<DocSurface>& surface, bool adding);

// The height a surface moves: its own floor or ceiling, the floor behind a
// lower step, the ceiling over an upper one; a solid wall has none.
struct SurfaceHeight {
    std::size_t sector = 0;
    doc::Surface surface = doc::Surface::floor;
};
std::optional<SurfaceHeight> surface_height(const DocSurface& surface);

// That height moved `times` height steps (up when positive) in `d`; a solid
// wall is refused.
doc::Result shift_surface_height(doc::Document& d, const DocSurface& surface, int times,
                                 const ShapeSettings& settings);
// The same as a step of the session, or the reason why not in the status line.
void shift_surface(Session& session, const DocSurface& surface, int times,
                   const ShapeSettings& settings);
