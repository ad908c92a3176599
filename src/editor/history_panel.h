// The History panel: every step since the file was opened, the undone ones
// dimmed; a click on one goes back (or forth) to it. When the current step
// changes (a new step, an undo, a redo), it is scrolled into view.
#pragma once

#include "document/history.h"
#include "editor/layout.h"

#include <optional>

class HistoryPanel {
  public:
    // The step chosen, if any.
    std::optional<std::size_t> draw(const Rect& area, const doc::History& history);

  private:
    std::optional<std::size_t> shownCurrent_; // the current step last scrolled to
    std::size_t shownSteps_ = 0;
};
