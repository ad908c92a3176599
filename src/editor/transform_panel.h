// The left panel's typed transform: an offset, an angle and a factor, each
// with the command that applies it to the selection.
#pragma once

#include "editor/command_buttons.h"
#include "editor/command_parts.h"
#include "editor/number_field.h"

#include <string>

class TransformPanel {
  public:
    // Draws the fields and their buttons (a button pressed asks for its
    // command). A field's refusal goes to `refusal`.
    void draw(const CommandButtons& buttons, std::string& refusal);
    const TransformValues& values() const { return values_; }

  private:
    NumberFields fields_;
    TransformValues values_;
};
