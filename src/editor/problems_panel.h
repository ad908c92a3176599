// The problems of the map as it stands (the drag result's while a drag
// lasts), numbered as the plan marks them: a click on one brings it into
// view, and Fix applies its mechanical fix. A file the viewer refuses is
// listed with its reasons first; what opening the file found comes last.
#pragma once

#include "editor/file_side.h"
#include "editor/layout.h"
#include "editor/requests.h"

#include <optional>
#include <vector>

class ProblemsPanel {
  public:
    // `fixable`: the problems are the document's own, not a drag result's.
    // A problem clicked asks for its focus; Fix asks for its fix.
    void draw(const Rect& area, const std::vector<doc::Problem>& problems, bool fixable,
              const FileSide& files, const doc::Document& document, Requests& requests);
};
