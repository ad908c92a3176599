// The commands that shape the map beyond drawing it, as edits of the
// session's selection: heights moved by the height step, a sector split
// into steps, stairs, ramps, tidied walls and the viewer's start. Each goes through Session::run
// (one step, or the refusal shown), or says in the status line what it needs.
#pragma once

#include "document/heights.h"
#include "document/stairs.h"
#include "document/start.h"
#include "editor/session.h"

#include <cstddef>
#include <string>

// What the commands take from the left panel.
struct ShapeSettings {
    float heightStep = 0.25f;
    std::size_t steps = 4;      // Split into steps
    bool raiseCeilings = false; // the steps' ceilings rise with their floors
};

// The selected sectors' floors, ceilings or both, up (`times` 1) or down (-1) a height step.
void shift_selection(Session& session, doc::Surface surface, int times,
                     const ShapeSettings& settings);

// The sector of the one selected wall, cut into steps climbing from that wall.
void split_into_steps(Session& session, const ShapeSettings& settings);
// The selected sectors, in the order selected, a height step apart.
void make_stairs(Session& session, const ShapeSettings& settings);
void ramp_selection(Session& session, doc::Surface surface);
// The selected sectors' walls, or the whole map's when no sector is selected.
void tidy_walls(Session& session);
// The map moved so that the viewer starts at `at`, facing `facing`; true when it was.
bool set_start(Session& session, glm::vec2 at, doc::Facing facing);
