// The inspector: the floor, ceiling and id of the selected sectors (several
// at once: a value they do not share shows as mixed, and one typed applies
// to them all), the selected walls (sealed or not) and the selected points'
// coordinates, all typed. What is typed becomes an edit, made by the caller
// after the panel is drawn; what is no number becomes the refusal's message.
#pragma once

#include "editor/number_field.h"
#include "editor/session.h"

#include <functional>

class PropertiesPanel {
  public:
    using Edit = std::function<void(Session&)>;

    Edit draw(const doc::Document& d, const doc::Selection& selection);

  private:
    NumberFields fields_;
};

// The edit that says why what was typed is refused.
PropertiesPanel::Edit refused(const std::string& reason);
