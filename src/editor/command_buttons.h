// The buttons of commands that the panels show, made from the command
// table: the label and the first key, greyed while the command is not
// enabled, a radio button when it has a check mark. A button pressed asks
// for its command (requests.h).
#pragma once

#include "editor/commands.h"
#include "editor/requests.h"

class CommandButtons {
  public:
    CommandButtons(const std::vector<Command>& table, const CommandParts& parts, Requests& requests)
        : table_(table), parts_(parts), requests_(requests) {}

    // Draws the command's button; when it is pressed, its command is asked for.
    void button(const char* name) const;

  private:
    const std::vector<Command>& table_;
    const CommandParts& parts_;
    Requests& requests_;
};
