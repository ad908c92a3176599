/*
 * Divides the window into rectangles by arithmetic alone, keeping nothing between calls. The side
 * panels' widths are settled first, then the middle takes what they leave and is split into plan,
 * splitter and preview. preview_share_at goes the other way, from a pointer position to a share.
 */
#include "editor/layout.h"

#include <algorithm>
#include <cmath>

namespace {

Rect rect(float x, float y, float width, float height) {
    return {{x, y}, {width, height}};
}

} // namespace

Layout layout_frame(const LayoutInput& in) {
    Layout out;
    out.scale = in.scale;
    const float width = float(in.window.x);
    const float height = float(in.window.y);
    const float top = in.menuHeight;
    const float panelHeight = height - top - in.statusHeight;
    // Narrower than the panels and the middle's least room, the panels
    // shrink in proportion.
    const float panels = (LEFT_PANEL_WIDTH + RIGHT_PANEL_WIDTH) * in.scale;
    // At scale 1 the panels want 590. A window 800 wide leaves them 800 - 320 = 480, so they get
    // 203 and 276, and the middle 321.
    const float room = std::clamp(width - MIN_MIDDLE_WIDTH * in.scale, 0.0f, panels);
    const float left = std::floor(LEFT_PANEL_WIDTH * in.scale * room / panels);
    const float right = std::floor(RIGHT_PANEL_WIDTH * in.scale * room / panels);
    out.window = rect(0.0f, 0.0f, width, height);
    out.left = rect(0.0f, top, left, panelHeight);
    out.problems = rect(width - right, top, right, panelHeight * PROBLEMS_SHARE);
    out.history = rect(width - right, top + panelHeight * PROBLEMS_SHARE, right,
                       panelHeight * (1.0f - PROBLEMS_SHARE));
    out.status = rect(0.0f, height - in.statusHeight, width, in.statusHeight);

    const float area = std::max(1.0f, width - left - right);
    const float middleHeight = std::max(1.0f, height - top - in.statusHeight);
    out.middle = rect(left, top, area, middleHeight);
    if (!in.preview) {
        // The splitter and preview stay zero-sized, so contains() is false for them everywhere.
        out.plan = out.middle;
        return out;
    }
    const float bar = SPLITTER_WIDTH * in.scale;
    const float planWidth = std::max(1.0f, std::floor((area - bar) * (1.0f - in.previewShare)));
    out.plan = rect(left, top, planWidth, middleHeight);
    out.splitter = rect(left + planWidth, top, bar, middleHeight);
    // The preview takes the remainder, so rounding the plan down leaves no gap.
    const float previewAt = left + planWidth + bar;
    out.preview = rect(previewAt, top, std::max(1.0f, left + area - previewAt), middleHeight);
    return out;
}

float preview_share_at(const Layout& layout, double x) {
    const float room = float(layout.middle.size.x) - SPLITTER_WIDTH * layout.scale;
    const float planSide = float(x - layout.middle.at.x);
    return std::clamp(1.0f - planSide / std::max(room, 1.0f), MIN_PREVIEW_SHARE, MAX_PREVIEW_SHARE);
}

glm::dvec2 label_at(const Rect& area, glm::dvec2 at, glm::dvec2 size, double gap, double margin) {
    glm::dvec2 corner = at + gap;
    const glm::dvec2 low = area.at + margin;
    const glm::dvec2 high = area.end() - margin - size;
    for (int axis = 0; axis < 2; ++axis) {
        // Each axis is settled alone. With an area from 0 to 100, margin 5, gap 10 and size 30, a
        // point at 80 puts the corner at 90, past 65, so it flips to 40.
        if (corner[axis] > high[axis]) {
            const double before = at[axis] - gap - size[axis];
            corner[axis] = before >= low[axis] ? before : high[axis];
        }
        corner[axis] = std::max(corner[axis], low[axis]);
    }
    return corner;
}
