// The left panel's section for shaping the map: the height step that PgUp
// and PgDn move by (and stairs climb by), how many steps Split into steps
// makes and whether their ceilings rise too, the shaping commands' buttons,
// and the way the start faces while the start is being picked.
#pragma once

#include "editor/command_buttons.h"
#include "editor/shaping.h"
#include "plan/tools.h"

#include <string>

class ShapePanel {
  public:
    // Draws the section; a button pressed asks for its command, and
    // `refusal` says why a typed value was not taken. `wallSelected`: one
    // wall is, and the opening's fields are shown.
    void draw(plan::Tool tool, bool wallSelected, const CommandButtons& buttons,
              std::string& refusal);

    const ShapeSettings& settings() const { return settings_; }
    void setHeightStep(float step) { settings_.heightStep = step; }

  private:
    ShapeSettings settings_;
};
