// The left panel: the limits in use, the tools and the commands beside
// them, the new sector's heights while drawing, the shaping commands with
// the height step, the inspector, and the legend of floor heights.
#pragma once

#include "editor/command_buttons.h"
#include "editor/layout.h"
#include "editor/properties_panel.h"
#include "editor/requests.h"
#include "editor/session.h"
#include "editor/shape_panel.h"
#include "editor/transform_panel.h"
#include "plan/tools.h"

#include <string>

class ToolsPanel {
  public:
    // Draws the panel: a button pressed asks for its command, an edit in the
    // inspector (or a field's refusal) is asked for as an edit.
    void draw(const Rect& area, const Session& session, plan::Tool tool, plan::ItemKind filter,
              const CommandButtons& buttons, Requests& requests);

    // Heights as you draw: the inspector's floor field takes the keyboard
    // once a shape is closed (properties_panel.h).
    void focusFloor() { inspector_.focusFloor(); }
    bool settingHeights() const { return inspector_.settingHeights(); }
    void leaveHeights() { inspector_.leave(); }
    void nextHeight() { inspector_.next(); }
    // The heights a drawn sector gets.
    const doc::DrawOptions& drawOptions() const { return drawOptions_; }
    // What a shape drawn inside a sector becomes: a sector of its own, or a pillar.
    void toggleInnerHoles() { drawOptions_.inner_holes = !drawOptions_.inner_holes; }
    // The height step and the steps' settings.
    const ShapeSettings& shape() const { return shape_.settings(); }
    void setHeightStep(float step) { shape_.setHeightStep(step); }
    // What the selection's typed transforms take.
    const TransformValues& transformValues() const { return transform_.values(); }

  private:
    PropertiesPanel inspector_;
    ShapePanel shape_;
    NumberFields fields_;
    doc::DrawOptions drawOptions_ = concaveSplit();

    // A concave outline drawn is made into convex sectors, not refused,
    // unless the author turns it off.
    static doc::DrawOptions concaveSplit() {
        doc::DrawOptions options;
        options.split_concave = true;
        return options;
    }
    TransformPanel transform_;
};
