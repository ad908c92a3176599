// The frame's layout: the area of every part of the editor's window,
// worked out once a frame from the window's size and handed to the parts.
// Sizes are pixels at content scale 1 times the scale; the plan and the 3D
// preview share what the side panels leave.
#pragma once

#include <glm/vec2.hpp>

constexpr float LEFT_PANEL_WIDTH = 250.0f;
constexpr float RIGHT_PANEL_WIDTH = 340.0f;
constexpr float SPLITTER_WIDTH = 6.0f; // the bar between plan and preview
// The least room the plan and preview keep in a narrow window: the side
// panels give theirs up first. And the least window the editor lets the
// window manager make.
constexpr float MIN_MIDDLE_WIDTH = 320.0f;
constexpr int MIN_WINDOW_WIDTH = 640;
constexpr int MIN_WINDOW_HEIGHT = 480;
constexpr float PROBLEMS_SHARE = 0.6f; // of the right panel's height; the history has the rest
constexpr float MIN_PREVIEW_SHARE = 0.1f;
constexpr float MAX_PREVIEW_SHARE = 0.95f;

struct Rect {
    glm::dvec2 at{0.0, 0.0}; // the top-left corner in the window
    glm::dvec2 size{0.0, 0.0};

    glm::dvec2 end() const { return at + size; }
    bool contains(glm::dvec2 p) const {
        return p.x >= at.x && p.y >= at.y && p.x < at.x + size.x && p.y < at.y + size.y;
    }
};

struct LayoutInput {
    glm::dvec2 window{0.0, 0.0};
    float scale = 1.0f;
    float menuHeight = 0.0f;   // the menu bar along the top
    float statusHeight = 0.0f; // the status line along the bottom
    bool preview = true;       // the 3D preview is shown beside the plan
    float previewShare = 0.5f; // of the room between the side panels
};

struct Layout {
    float scale = 1.0f;
    Rect window;
    Rect left; // the tools, the inspector and the limits
    Rect problems;
    Rect history;
    Rect status;
    Rect middle; // between the side panels: plan, splitter and preview
    Rect plan;
    Rect splitter; // empty when the preview is hidden
    Rect preview;  // likewise
};

Layout layout_frame(const LayoutInput& in);

// The preview's share of the middle when the splitter is dragged to window x.
float preview_share_at(const Layout& layout, double x);

// Where a label of `size` goes beside the point `at`: below and right of it,
// `gap` away, or above or left of it where it would not fit there, else as
// near as it fits; always inside `area`, `margin` from its edges (from the
// top-left ones when it is larger than the area).
glm::dvec2 label_at(const Rect& area, glm::dvec2 at, glm::dvec2 size, double gap, double margin);
