// The plan drawn with ImGui's draw list: grid, sectors filled by floor
// height, walls (solid, portal, direction), the start and the ball's drop,
// problem marks, the selection, what is under the cursor, the outline being
// drawn and the 3D preview's camera.
#include "editor/plan_panel.h"

#include "editor/selection.h"
#include "map/palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <imgui.h>

namespace {

// These are all opaque. Code below that wants one see-through masks off the top byte and puts its
// own alpha there, which relies on ImGui's default packing with alpha in the top eight bits.
const ImU32 BACKGROUND = IM_COL32(24, 26, 30, 255);
const ImU32 GRID_MINOR = IM_COL32(44, 47, 54, 255);
const ImU32 GRID_MAJOR = IM_COL32(66, 70, 80, 255);
const ImU32 GRID_AXIS = IM_COL32(96, 102, 116, 255);
const ImU32 GRID_LABEL = IM_COL32(130, 136, 150, 255);
const ImU32 SOLID_WALL = IM_COL32(235, 235, 235, 255);
const ImU32 PORTAL_WALL = IM_COL32(255, 196, 40, 255);
const ImU32 LOOSE_WALL = IM_COL32(140, 140, 140, 255);
const ImU32 SELECTED = IM_COL32(255, 120, 30, 255);
const ImU32 HOVERED = IM_COL32(80, 220, 255, 255);
const ImU32 DRAWING = IM_COL32(120, 255, 140, 255);
const ImU32 REFUSED = IM_COL32(255, 70, 60, 255);
const ImU32 ERROR_MARK = IM_COL32(230, 50, 50, 255);
const ImU32 WARNING_MARK = IM_COL32(240, 170, 20, 255);
const ImU32 START_MARK = IM_COL32(255, 255, 255, 255);
const ImU32 BALL_MARK = IM_COL32(230, 60, 200, 255);
const ImU32 CAMERA_MARK = IM_COL32(180, 140, 255, 255);

// Where the viewer starts (looking along map -y, up the plan) and the ball drops.
constexpr glm::vec2 START_POINT{1.0f, 1.0f};

ImU32 ramp(double t) {
    const Rgb c = floor_ramp(t);
    return IM_COL32(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)), 255);
}

// Cuts the line into equal pieces and draws every second one, beginning at a. A length of 32 with
// dash 6 makes 5 pieces of 6.4, of which the first, third and fifth are drawn; a line shorter than
// two dashes is one solid piece. An even count ends on a gap at b, so swapping a and b moves the
// dashes.
void dashed(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 colour, float thickness, float dash) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < 1e-3f) {
        return;
    }
    const int pieces = std::max(1, int(length / dash));
    for (int i = 0; i < pieces; i += 2) {
        const float t0 = float(i) / float(pieces);
        const float t1 = std::min(1.0f, float(i + 1) / float(pieces));
        list->AddLine(ImVec2(a.x + dx * t0, a.y + dy * t0), ImVec2(a.x + dx * t1, a.y + dy * t1),
                      colour, thickness);
    }
}

// The start's mark: a triangle at c pointing the way the start faces (y
// down the screen), `r` from its middle to its tip.
void drawStartMark(ImDrawList* list, ImVec2 c, float r, doc::Facing facing, ImU32 colour) {
    // Up the screen, turned a quarter for each step clockwise.
    const int quarters = int(facing);
    // With y down the screen, (x, y) to (-y, x) is a quarter turn clockwise: the tip (0, -7) goes
    // to (7, 0), pointing right. The number of turns is the enum's own value, so the order of
    // doc::Facing matters here.
    const auto turned = [&](float x, float y) {
        for (int i = 0; i < quarters; ++i) {
            const float t = x;
            x = -y;
            y = t;
        }
        return ImVec2(c.x + x, c.y + y);
    };
    list->AddTriangleFilled(turned(0.0f, -r), turned(-r * 0.7f, r * 0.6f),
                            turned(r * 0.7f, r * 0.6f), colour);
}

// Where the preview's camera stands on the plan, and what it sees.
template <typename Screen>
void drawCameraMark(ImDrawList* list, const CameraMark& mark, const Screen& screen, float scale) {
    if (!mark.visible) {
        return;
    }
    const Camera& cam = mark.camera;
    // Map x is world x and map y is world z, so the camera's height drops out here, and its tilt
    // in the facing below.
    const ImVec2 eye = screen({cam.position.x, cam.position.z});
    const double facing = std::atan2(double(cam.front.z), double(cam.front.x));
    // Half the horizontal field of view, from the preview's shape.
    const double half = std::atan(std::tan(double(cam.zoom) * 0.5 * DEG_TO_RAD) * mark.aspect);
    // A length in pixels, not on the map: the lines show the direction and width of the view, not
    // how far it reaches.
    const float reach = 36.0f * scale;
    // One line for each edge of the view. cam.zoom is the full vertical angle in degrees: at 90
    // with an aspect of 2, half is atan(1 * 2), about 63 degrees to each side.
    for (const double side : {-half, half}) {
        const ImVec2 end(eye.x + reach * float(std::cos(facing + side)),
                         eye.y + reach * float(std::sin(facing + side)));
        list->AddLine(eye, end, CAMERA_MARK, 1.5f * scale);
    }
    list->AddCircleFilled(eye, 4.0f * scale, CAMERA_MARK);
}

} // namespace

unsigned floor_colour(const std::vector<float>& floors, float floor) {
    const auto found = std::find(floors.begin(), floors.end(), floor);
    if (found == floors.end()) {
        return IM_COL32(110, 110, 110, 255);
    }
    const double rank = double(found - floors.begin());
    return ramp(floors.size() > 1 ? rank / double(floors.size() - 1) : 0.5);
}

// The order of the calls is the stacking: each layer paints over those before it, so marks and
// labels have to follow the sectors that would hide them. Layers may draw past the area, since the
// clip rectangle cuts them at its edge.
void PlanPanel::draw(const doc::Document& shown, const CameraMark& camera) const {
    const ImVec2 origin(float(area_.at.x), float(area_.at.y));
    const ImVec2 size(float(area_.size.x), float(area_.size.y));
    ImGui::SetNextWindowPos(origin);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("Plan", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    // Begin has used the zero padding and border by now; popping them here keeps them from windows
    // opened later, such as tooltips.
    ImGui::PopStyleVar(2);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 end(origin.x + size.x, origin.y + size.y);
    list->PushClipRect(origin, end, true);
    list->AddRectFilled(origin, end, BACKGROUND);

    drawGrid(list);
    drawSectors(list, shown);
    drawStart(list, camera);
    drawSelection(list);
    drawProblemMarks(list);
    drawSketch(list);
    drawPaste(list);
    drawPointer(list);
    list->PopClipRect();
    ImGui::End();
}

ImVec2 PlanPanel::screen(glm::dvec2 map) const {
    const glm::dvec2 p = windowAt(map);
    return ImVec2(float(p.x), float(p.y));
}

// During a drag, drag_ holds the moved outlines while the session keeps the unmoved ones. Taking
// the geometry from here makes fills, walls and marks move together.
const plan::Geometry& PlanPanel::drawnGeometry() const {
    return drag_ ? drag_->geometry : session_.derived().geometry;
}

// Typed text counts even before the first corner is set. The Rectangle tool never counts, so
// drawSketch and drawPointer look at sketch_ as well.
bool PlanPanel::drawingNow() const {
    return tool_ == plan::Tool::Draw && (draw_.drawing() || !typed_.empty());
}

// Grid: the snapping step's lines, thinned out to every second, fourth,
// ... line where they would crowd; every eighth drawn brighter and labelled.
void PlanPanel::drawGrid(ImDrawList* list) const {
    constexpr double FEWEST_PIXELS = 8.0;
    const double step = plan::drawn_grid_step(gridStep_, view_.scale, FEWEST_PIXELS * scale_);
    const glm::dvec2 low = mapAt(area_.at);
    const glm::dvec2 high = mapAt(area_.end());
    const ImVec2 origin(float(area_.at.x), float(area_.at.y));
    for (int axis = 0; axis < 2; ++axis) {
        // Lines are counted from the map's origin, not the area's edge, so the bright ones stay on
        // the same map values as the view moves. Rounding outwards covers both edges: with step
        // 0.5, a view from 1.2 to 3.1 runs k from 2 to 7, lines at 1.0 to 3.5.
        const double from = std::floor(low[axis] / step);
        const double to = std::ceil(high[axis] / step);
        for (double k = from; k <= to; ++k) {
            const double value = k * step;
            // k holds whole numbers, so the remainder is exact, and abs lets -8 count like 8. With
            // step 0.25 the labelled lines are 2 apart.
            const bool isMajor = std::fmod(std::abs(k), 8.0) == 0.0;
            const ImU32 colour = k == 0.0 ? GRID_AXIS : isMajor ? GRID_MAJOR : GRID_MINOR;
            const ImVec2 a = axis == 0 ? screen({value, low.y}) : screen({low.x, value});
            const ImVec2 b = axis == 0 ? screen({value, high.y}) : screen({high.x, value});
            list->AddLine(a, b, colour, 1.0f);
            if (isMajor) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", value);
                const ImVec2 at = axis == 0 ? ImVec2(a.x + 3.0f, origin.y + 2.0f)
                                            : ImVec2(origin.x + 3.0f, a.y + 1.0f);
                list->AddText(at, GRID_LABEL, text);
            }
        }
    }
}

// Sector fills, then walls over them.
void PlanPanel::drawSectors(ImDrawList* list, const doc::Document& shown) const {
    const Session::Derived& derived = session_.derived();
    const plan::Geometry& geometry = drawnGeometry();
    std::vector<ImVec2> corners;
    // Outlines come from the session or the drag, heights and portals from `shown`; nothing here
    // makes the two equally long, so both limits are needed. The walls wait for a second loop
    // because a later sector's fill would cover its neighbour's walls.
    for (std::size_t s = 0; s < geometry.sectors.size() && s < shown.sectors.size(); ++s) {
        corners.clear();
        for (const glm::vec2& p : geometry.sectors[s]) {
            corners.push_back(screen(p));
        }
        if (corners.size() >= 3) {
            const ImU32 fill =
                (floor_colour(derived.floors, shown.sectors[s].floor) & 0x00FFFFFFu) | (200u << 24);
            list->AddConvexPolyFilled(corners.data(), int(corners.size()), fill);
        }
    }
    const float wallWidth = 2.0f * scale_;
    for (std::size_t s = 0; s < geometry.sectors.size() && s < shown.sectors.size(); ++s) {
        const auto& outline = geometry.sectors[s];
        for (std::size_t w = 0; w < outline.size(); ++w) {
            const ImVec2 a = screen(outline[w]);
            // The remainder closes the outline: with 4 corners, wall 3 runs from corner 3 to (3 +
            // 1) % 4 = 0.
            const ImVec2 b = screen(outline[(w + 1) % outline.size()]);
            // Portal 0 means none, and a wall that `shown` has no entry for is drawn solid.
            const bool portal =
                w < shown.sectors[s].walls.size() && shown.sectors[s].walls[w].portal != 0;
            if (portal) {
                dashed(list, a, b, PORTAL_WALL, wallWidth, 6.0f * scale_);
            } else {
                list->AddLine(a, b, SOLID_WALL, wallWidth);
            }
            // The wall's direction: a chevron at its middle.
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // A wall short on the screen gets no chevron, which would crowd it. The test also
            // keeps a zero length out of the divisions.
            if (length > 24.0f * scale_) {
                const float ux = dx / length;
                const float uy = dy / length;
                const float h = 5.0f * scale_;
                // (ux, uy) is the wall's direction with length 1. The tip lies half of h past the
                // middle and the arms go back by h and out by h, which centres the mark: on a wall
                // running right at scale 1, the tip is 2.5 ahead of the middle and the arms end
                // 2.5 behind it, 5 above and 5 below.
                const ImVec2 m((a.x + b.x) * 0.5f + ux * h * 0.5f,
                               (a.y + b.y) * 0.5f + uy * h * 0.5f);
                const ImU32 ink = portal ? PORTAL_WALL : SOLID_WALL;
                list->AddLine(m, ImVec2(m.x - ux * h - uy * h, m.y - uy * h + ux * h), ink, 1.5f);
                list->AddLine(m, ImVec2(m.x - ux * h + uy * h, m.y - uy * h - ux * h), ink, 1.5f);
            }
        }
    }
    for (const doc::LooseWall& wall : shown.loose_walls) {
        dashed(list, screen(wall.start), screen(wall.end), LOOSE_WALL, 1.0f, 3.0f * scale_);
    }
    // Corners.
    const float dot = 2.5f * scale_;
    for (const glm::vec2& p : plan::distinct_points(geometry)) {
        const ImVec2 c = screen(p);
        list->AddRectFilled(ImVec2(c.x - dot, c.y - dot), ImVec2(c.x + dot, c.y + dot), SOLID_WALL);
    }
}

// The start point, looking up the plan, and the ball's drop around it.
void PlanPanel::drawStart(ImDrawList* list, const CameraMark& camera) const {
    {
        const ImVec2 c = screen(START_POINT);
        const float r = 7.0f * scale_;
        list->AddCircle(c, r * 1.6f, BALL_MARK, 20, 2.0f);
        drawStartMark(list, c, r, doc::Facing::up, START_MARK);
    }
    drawCameraMark(
        list, camera, [this](glm::dvec2 map) { return screen(map); }, scale_);
}

// The selection and what is under the cursor.
void PlanPanel::drawSelection(ImDrawList* list) const {
    const Session::Derived& derived = session_.derived();
    const plan::Geometry& geometry = drawnGeometry();
    const float wallWidth = 2.0f * scale_;
    std::vector<ImVec2> corners;
    const bool dragging = drag_.has_value();
    const bool refusedDrag = dragging && !drag_->refusal.empty();
    const bool hoverPlan = hovered_;
    // Outlines one item. Walls and sectors look up their points in the drawn geometry and so
    // follow a drag by themselves; a point item carries its own position. Kinds other than these
    // three draw nothing, which matters because the hover below passes on hit_test's result
    // unchecked.
    const auto highlight = [&](const plan::Item& item, ImU32 colour) {
        switch (item.kind) {
        case plan::ItemKind::Point: {
            const ImVec2 c = screen(item.point);
            const float r = 5.0f * scale_;
            list->AddRect(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), colour, 0.0f, 0,
                          2.0f);
            break;
        }
        case plan::ItemKind::Wall: {
            const std::vector<glm::vec2> ends = plan::item_points(geometry, item);
            if (ends.size() == 2) {
                list->AddLine(screen(ends[0]), screen(ends[1]), colour, wallWidth * 2.0f);
            }
            break;
        }
        case plan::ItemKind::Sector: {
            const std::vector<glm::vec2> outline = plan::item_points(geometry, item);
            corners.clear();
            for (const glm::vec2& p : outline) {
                corners.push_back(screen(p));
            }
            if (corners.size() >= 2) {
                list->AddPolyline(corners.data(), int(corners.size()), colour, ImDrawFlags_Closed,
                                  wallWidth * 1.5f);
            }
            break;
        }
        default:
            break;
        }
    };
    std::vector<plan::Item> selection = items_of(session_.document(), session_.selection());
    if (dragging) {
        // The session still has the points where the drag began, so the offset is added here, to a
        // local copy. Without it a point's square would stay behind while its walls move.
        for (plan::Item& item : selection) {
            if (item.kind == plan::ItemKind::Point) {
                item.point += drag_->delta;
            }
        }
    }
    for (const plan::Item& item : selection) {
        highlight(item, refusedDrag ? REFUSED : SELECTED);
    }
    // No hover mark during a drag or while a box is pulled. With drags ruled out, the session's
    // geometry tested here is also the drawn one.
    if (hoverPlan && tool_ == plan::Tool::Select && !dragging && !select_.boxing()) {
        highlight(plan::hit_test(derived.geometry, mapAt(cursor_), context(0).reach, filter_),
                  HOVERED);
    }
    if (hoverPlan && tool_ == plan::Tool::Split) {
        const plan::ToolAction cut = plan::split_at(context(mods_), mapAt(cursor_));
        if (cut.kind == plan::ToolAction::SplitWall) {
            highlight(cut.item, HOVERED);
            const ImVec2 c = screen(cut.at);
            list->AddCircleFilled(c, 4.0f * scale_, HOVERED);
        }
    }
    if (hoverPlan && tool_ == plan::Tool::Start) {
        // Where a click would put the start, and the way it would face.
        const ImVec2 c = screen(plan::snapped_click(context(mods_), mapAt(cursor_)));
        drawStartMark(list, c, 7.0f * scale_, startFacing_, HOVERED);
    }
    if (select_.boxing()) {
        // The box can be pulled in any direction, so its corners are sorted on each axis: (300,
        // 200) to (100, 250) becomes (100, 200) to (300, 250).
        const ImVec2 a = screen(select_.boxFrom());
        const ImVec2 b = screen(select_.boxTo());
        list->AddRectFilled(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)),
                            ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)),
                            IM_COL32(80, 220, 255, 40));
        list->AddRect(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)),
                      ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)), HOVERED);
    }
}

// Problem marks, numbered as the list numbers them.
void PlanPanel::drawProblemMarks(ImDrawList* list) const {
    const plan::Geometry& geometry = drawnGeometry();
    const std::vector<doc::Problem>& problems = shownProblems();
    // The number is the place in the whole list, counting problems that get no mark: if the second
    // of three has no position, the marks read 1 and 3.
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const doc::Problem& problem = problems[i];
        glm::dvec2 at(0.0);
        bool placed = problem.placed;
        // A problem's own position comes first, then the average of its sector's corners or the
        // middle of its wall. The indexes are checked against the drawn geometry, so a problem
        // naming a sector or wall that is not in it is skipped.
        if (placed) {
            at = problem.where;
        } else if (problem.target == doc::Problem::Sector &&
                   problem.sector < geometry.sectors.size() &&
                   !geometry.sectors[problem.sector].empty()) {
            // Corners (0, 0), (4, 0), (4, 2) and (0, 2) add up to (8, 4), and a quarter of that is
            // (2, 1). The test for an empty outline above prevents a division by zero.
            for (const glm::vec2& p : geometry.sectors[problem.sector]) {
                at += glm::dvec2(p);
            }
            at /= double(geometry.sectors[problem.sector].size());
            placed = true;
        } else if (problem.target == doc::Problem::Wall &&
                   problem.sector < geometry.sectors.size() &&
                   problem.wall < geometry.sectors[problem.sector].size()) {
            const auto& outline = geometry.sectors[problem.sector];
            at = (glm::dvec2(outline[problem.wall]) +
                  glm::dvec2(outline[(problem.wall + 1) % outline.size()])) *
                 0.5;
            placed = true;
        }
        if (!placed) {
            continue;
        }
        const ImVec2 c = screen(at);
        const float r = 8.0f * scale_;
        list->AddCircleFilled(c, r,
                              problem.severity == Severity::Error ? ERROR_MARK : WARNING_MARK);
        char text[24];
        std::snprintf(text, sizeof text, "%zu", i + 1);
        const ImVec2 extent = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(c.x - extent.x * 0.5f, c.y - extent.y * 0.5f), IM_COL32_WHITE, text);
    }
}

// The sector being drawn, red with the reason when it would be refused,
// the convex sectors it would make, and the edge's length and angle.
void PlanPanel::drawSketch(ImDrawList* list) const {
    const float wallWidth = 2.0f * scale_;
    std::vector<ImVec2> corners;
    const bool hoverPlan = hovered_;
    const bool drawing = drawingNow();
    // A rectangle is never `drawing`, so its sketch_ brings it in here; typed text brings in the
    // Draw tool even without a corner.
    if (drawing || !sketch_.empty()) {
        const ImU32 ink = drawRefusal_.empty() ? DRAWING : REFUSED;
        // AddConvexPolyFilled needs convex shapes, so the fill is made of pieces_, while the
        // sketch itself, which may bend inwards, is drawn as lines.
        for (const std::vector<glm::vec2>& piece : pieces_) {
            corners.clear();
            for (const glm::vec2& p : piece) {
                corners.push_back(screen(p));
            }
            list->AddConvexPolyFilled(corners.data(), int(corners.size()),
                                      (DRAWING & 0x00FFFFFFu) | (40u << 24));
            list->AddPolyline(corners.data(), int(corners.size()),
                              (DRAWING & 0x00FFFFFFu) | (220u << 24), ImDrawFlags_Closed,
                              1.5f * scale_);
        }
        corners.clear();
        for (const glm::vec2& p : sketch_) {
            corners.push_back(screen(p));
        }
        const bool box = tool_ == plan::Tool::Rectangle;
        list->AddPolyline(corners.data(), int(corners.size()), ink, box ? ImDrawFlags_Closed : 0,
                          wallWidth);
        // The dashes show the edge that closing the outline would add. With two corners it would
        // lie on the edge already drawn, so it waits for a third.
        if (!box && corners.size() >= 3) {
            dashed(list, corners.back(), corners.front(), ink, 1.0f, 4.0f * scale_);
        }
        for (const ImVec2& c : corners) {
            list->AddCircleFilled(c, 3.5f * scale_, ink);
        }
        // At most one label shows, and a refusal goes before the edge's measures. Those stay up
        // while something is typed, even with the pointer off the plan.
        if (!drawRefusal_.empty() && hoverPlan) {
            // Wrapped to the plan, and kept inside it, beside the pointer.
            label(drawRefusal_, REFUSED, true);
        } else if (!edgeLabel_.empty() && (hoverPlan || !typed_.empty())) {
            label(edgeLabel_, DRAWING, false);
        }
    }
}

// The sectors to place, red with the reason when they would be
// refused, else with the portals they would get, dashed as placed
// portals are (both ways round, as a pair draws).
void PlanPanel::drawPaste(ImDrawList* list) const {
    const float wallWidth = 2.0f * scale_;
    const bool hoverPlan = hovered_;
    if (pasting_) {
        const ImU32 ink = pasteRefusal_.empty() ? DRAWING : REFUSED;
        for (const PasteWall& wall : pasteWalls_) {
            const ImVec2 a = screen(wall.from);
            const ImVec2 b = screen(wall.to);
            if (wall.portal) {
                // Blanks out what is already drawn along this line, such as a solid wall, which
                // would otherwise show through the gaps between the dashes.
                list->AddLine(a, b, BACKGROUND, wallWidth);
                dashed(list, a, b, PORTAL_WALL, wallWidth, 6.0f * scale_);
                dashed(list, b, a, PORTAL_WALL, wallWidth, 6.0f * scale_);
            } else {
                list->AddLine(a, b, ink, wallWidth);
            }
        }
        if (!pasteRefusal_.empty() && hoverPlan) {
            label(pasteRefusal_, REFUSED, true);
        }
    }
}

// Where a click would put the next corner.
void PlanPanel::drawPointer(ImDrawList* list) const {
    const bool drawing = drawingNow();
    const bool hoverPlan = hovered_;
    // Only until a sketch begins; from then on drawSketch marks the corners.
    if ((tool_ == plan::Tool::Draw && !drawing) ||
        (tool_ == plan::Tool::Rectangle && sketch_.empty())) {
        if (hoverPlan) {
            list->AddCircle(screen(plan::snapped_click(context(mods_), mapAt(cursor_))),
                            4.0f * scale_, DRAWING);
        }
    }
}

// Beside the pointer, kept inside the plan; `wrapped` to it (a refusal) or
// on lines of its own.
void PlanPanel::label(const std::string& text, unsigned colour, bool wrapped) const {
    // The list belongs to the current window, so this has to run between draw's Begin and End,
    // where the plan's clipping applies too.
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float margin = 4.0f * scale_;
    // Wrapped text is at most 420 wide at scale 1, and less on a narrow plan: one 300 wide leaves
    // 300 - 16 = 284. Zero turns wrapping off. Measuring and drawing must use the same width, or
    // the box would not fit its text.
    const float wrap =
        wrapped ? std::min(float(area_.size.x) - 4.0f * margin, 420.0f * scale_) : 0.0f;
    const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap);
    const glm::dvec2 at =
        label_at(area_, cursor_, {extent.x, extent.y}, 12.0 * scale_, 2.0 * margin);
    const ImVec2 from(float(at.x), float(at.y));
    list->AddRectFilled(ImVec2(from.x - margin, from.y - margin),
                        ImVec2(from.x + extent.x + margin, from.y + extent.y + margin),
                        (BACKGROUND & 0x00FFFFFFu) | (220u << 24));
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), from, colour, text.c_str(), nullptr,
                  wrap);
}
