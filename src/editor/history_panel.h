// The History panel: every step since the file was opened, the undone ones
// dimmed; a click on one goes back (or forth) to it.
#pragma once

#include "document/history.h"
#include "editor/layout.h"

#include <optional>

class HistoryPanel {
  public:
    // The step chosen, if any. `changed`: the document changed this frame.
    std::optional<std::size_t> draw(const Rect& area, const doc::History& history, bool changed);
};
