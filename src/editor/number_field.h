// A number typed in a text field, with the - and + step buttons of ImGui's
// own number fields (and their layout), so that what is typed is read by
// parse_number (or parse_whole, parse_height) and anything else is refused
// with the reason. The text the
// author is typing is the field's own until it is entered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A number as the fields and the panels show it.
std::string shownNumber(float value);

class NumberFields {
  public:
    enum class Apply { OnEnter, OnEnterOrLeave };

    struct Entered {
        bool done = false; // a number was entered (or stepped to): `value`
        float value = 0.0f;
        int32_t whole = 0;     // the same, for a whole number
        bool relative = false; // a height field's change of each one's own (height())
        std::string refusal;   // or what was typed is no number, and why
        bool active = false;   // the field has the keyboard
    };

    // A field showing `value` ("mixed" and no step buttons when there is
    // none); `step` 0 has no step buttons. `name` names it in a refusal.
    Entered number(const char* label, const std::string& name, std::optional<float> value,
                   float step, Apply apply);
    // The same for a whole number.
    Entered whole(const char* label, const std::string& name, long value, Apply apply);
    // The same for a height of several sectors, read by parse_height: "+0.25"
    // and "-1" are changes, entered as relative.
    Entered height(const char* label, const std::string& name, std::optional<float> value,
                   float step, Apply apply);

  private:
    struct Field {
        char text[64] = {};
        bool active = false;
        int shownIn = -1; // the frame it was last drawn in
    };
    enum class Kind { Number, Whole, Height };
    Entered field(const char* label, const std::string& name, const std::string& shown, Kind kind,
                  std::optional<double> value, double step, double fastStep, Apply apply);

    std::map<unsigned, Field> fields_; // by ImGui's id of the field
};
