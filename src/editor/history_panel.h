// The History panel: every step since the file was opened, the undone ones
// dimmed; a click on one goes back (or forth) to it. When the current step
// changes (a new step, an undo, a redo), it is scrolled into view.
#pragma once

#include "document/history.h"
#include "editor/layout.h"
#include "editor/requests.h"

#include <optional>

class HistoryPanel {
  public:
    // A step clicked asks to go to it.
    void draw(const Rect& area, const doc::History& history, Requests& requests);

  private:
    std::optional<std::size_t> drawnCurrent_; // the current step last scrolled to
    std::size_t drawnSteps_ = 0;
};
