// Operations over a Document. Each one either succeeds whole or leaves the
// document exactly as it was and says why not. What an operation leaves in
// the sectors it touches is always closed, convex (corners on a straight line
// allowed), not self-crossing, free of zero-length walls and of overlaps with
// other sectors, within the tables' limits, and with every shared edge paired:
// walls that run the same edge the other way in two sectors are each other's
// portals (or sealed, when the author made the pair solid), and where an edge
// is shared only in part (a T-junction) the longer wall is split so that each
// shared stretch is one pair. Coincidence is exact: callers snap points on
// entry, and a corner an operation makes or moves to within the near
// distance (problems.h) of a corner of another sector that was there before
// takes that corner, so that a shape turned or scaled off the grid still
// meets its neighbours. An operation that would still leave a wall nearly
// coinciding with another's without meeting it is refused, naming both.
//
// Sectors drawn by an operation run counter-clockwise with y up, as the
// bundled map's do, so that neighbours share edges the other way round.
#pragma once

#include "document/document.h"

#include <optional>
#include <string>
#include <vector>

namespace doc {

// What an operation did: `ok`, and otherwise the human-readable `reason` of
// the refusal (which limit, which rule, which sector). `step` names the step
// for the history ("move 3 points", "split wall").
struct Result {
    bool ok = false;
    std::string reason;
    std::string step;
    // Sectors created by the operation (draw, split), for the caller's selection.
    std::vector<std::size_t> created;

    explicit operator bool() const { return ok; }
};

struct DrawOptions {
    float floor = 0.0f;
    float ceiling = 4.0f;
    int32_t id = 0; // 0: the new slot's number
    // A concave outline is split into convex sectors joined by portals
    // instead of being refused (each piece gets the same heights and id).
    bool split_concave = false;
    // A shape drawn wholly inside a sector (draw_shape, holes.h) becomes a
    // sector of its own there with these heights, not a pillar.
    bool inner_holes = false;
};

// A new sector from clicked points in order (closed automatically; the last
// point need not repeat the first). Refused when it has fewer than 3 corners,
// repeats a point in a row, crosses itself, is concave (unless split), overlaps
// a sector, or would exceed a limit.
Result draw_sector(Document& doc, const std::vector<glm::vec2>& points,
                   const DrawOptions& options = {});

// Would draw_sector refuse these points, and why: the same rules, the
// document untouched, for showing a shape red while it is being drawn.
Result check_draw(const Document& doc, const std::vector<glm::vec2>& points,
                  const DrawOptions& options = {});

// Moves the points by `delta`. Every point of any sector that lies where a
// moved point lies moves with it, so shared corners stay shared.
Result move_points(Document& doc, const std::vector<PointRef>& points, glm::vec2 delta);

// Puts one point (and every point shared with it) at `to`, for typed coordinates.
Result place_point(Document& doc, PointRef point, glm::vec2 to);

// Moves every point of the sectors by `delta`. Corners shared with sectors
// that do not move stay behind: the edges they shared become solid.
Result move_sectors(Document& doc, const std::vector<std::size_t>& sectors, glm::vec2 delta);

// Splits a wall at `at`, a point strictly inside it; the wall's twin on the
// other side is split too, so the portal stays paired.
Result split_wall(Document& doc, WallRef wall, glm::vec2 at);

// Deletes the points from their outlines, with every point shared with them.
// Refused when an outline would keep fewer than 3 corners (delete the sector
// instead) or would no longer be convex.
Result delete_points(Document& doc, const std::vector<PointRef>& points);

// Deletes walls. A wall shared with another sector joins the two sectors (as
// join_sectors). A solid wall is taken out by dropping its end point: the
// outline runs straight from the wall's start to the point after its end.
Result delete_walls(Document& doc, const std::vector<WallRef>& walls);

// Deletes the sectors. Slots after them move down; every portal is renumbered
// and the walls that faced a deleted sector become solid.
Result delete_sectors(Document& doc, const std::vector<std::size_t>& sectors);

// Joins two sectors that share at least one edge into one (it keeps the first
// sector's slot, heights, id and notes; the step names the heights kept when
// the two differ: "join sectors, keeping sector 1's floor 0, not sector 2's
// 0.5"). A corner of the shared edge where the outline now runs straight on
// is dropped unless another sector has a point there. Refused unless the
// result is convex.
Result join_sectors(Document& doc, std::size_t a, std::size_t b);

// Sets the floor and/or ceiling of several sectors at once. Refused when a
// ceiling would be at or below its floor (it draws wrong) or a number is not
// finite. A ceiling less than 1 above its floor (below the eye) is allowed:
// the problems list warns about it.
Result set_heights(Document& doc, const std::vector<std::size_t>& sectors,
                   std::optional<float> floor, std::optional<float> ceiling);

Result set_sector_id(Document& doc, std::size_t sector, int32_t id);

// Makes a shared pair solid on both sides (`sealed` true) or opens it again
// as a portal pair. Refused for a wall whose edge no other sector shares.
Result set_sealed(Document& doc, WallRef wall, bool sealed);

// The wall of another sector that runs wall `w`'s edge the other way, if any.
std::optional<WallRef> twin_of(const Document& doc, WallRef w);

} // namespace doc
