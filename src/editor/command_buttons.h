// The buttons of commands that the panels show, made from the command
// table: the label and the first key, greyed while the command is not
// enabled, a radio button when it has a check mark.
#pragma once

#include "editor/commands.h"

class CommandButtons {
  public:
    CommandButtons(const std::vector<Command>& table, const CommandParts& parts)
        : table_(table), parts_(parts) {}

    // Draws the command's button; true when it was pressed.
    bool button(const char* name) const;

  private:
    const std::vector<Command>& table_;
    const CommandParts& parts_;
};
