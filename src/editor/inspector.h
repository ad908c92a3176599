// The inspector: the floor, ceiling and id of the selected sectors (several
// at once), the selected walls (sealed or not) and the selected points'
// coordinates, all typed. What is typed becomes an edit, made by the caller
// after the panel is drawn.
#pragma once

#include "editor/session.h"

#include <functional>

class Inspector {
  public:
    using Edit = std::function<void(Session&)>;

    Edit draw(const doc::Document& d, const doc::Selection& selection);
};
