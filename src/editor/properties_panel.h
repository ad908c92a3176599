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

    // Right after a shape is closed: the floor field takes the keyboard (Tab
    // goes on to the ceiling, Enter applies, Escape leaves).
    void focusFloor() { focusFloor_ = true; }
    // The keyboard is in the floor or ceiling field since a shape closed:
    // a key that is no part of a height leaves it (leave()) and acts as
    // it does on the plan.
    bool settingHeights() const { return settingHeights_; }
    void leave();
    // Tab from the floor: the ceiling takes the keyboard (the floor keeps
    // what was typed); from the ceiling, the keyboard leaves them.
    void next();

  private:
    NumberFields fields_;
    bool focusFloor_ = false;
    bool focusCeiling_ = false;
    bool inCeiling_ = false; // the ceiling field has the keyboard
    bool settingHeights_ = false;
    int focusFrames_ = 0; // the frames the focus takes to land
};

// The edit that says why what was typed is refused.
PropertiesPanel::Edit refused(const std::string& reason);
