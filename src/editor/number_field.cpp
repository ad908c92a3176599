/*
 * Draws one number as an ImGui text box with optional - and + buttons, and reports what the author
 * entered in this frame. number, height and whole turn their value into text and a double and hand
 * both to field, which does the drawing and picks the parser by Kind. Between frames fields_ keeps
 * the text under the field's ImGui id; a field not being typed in takes its text from the caller
 * again. So the caller has to store an entered value itself, or the next frame shows the old one.
 */
#include "editor/number_field.h"

#include "editor/fields.h"
#include "editor/panels.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <imgui.h>

// "%g" keeps six significant digits and drops trailing zeros: 12.5 gives "12.5", 1234567 gives
// "1.23457e+06".
std::string shownNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

NumberFields::Entered NumberFields::number(const char* label, const std::string& name,
                                           std::optional<float> value, float step, Apply apply) {
    return field(label, name, value ? shownNumber(*value) : std::string(), Kind::Number,
                 value ? std::optional<double>(*value) : std::nullopt, step, step * 4.0f, apply);
}

NumberFields::Entered NumberFields::height(const char* label, const std::string& name,
                                           std::optional<float> value, float step, Apply apply) {
    return field(label, name, value ? shownNumber(*value) : std::string(), Kind::Height,
                 value ? std::optional<double>(*value) : std::nullopt, step, step * 4.0f, apply);
}

NumberFields::Entered NumberFields::whole(const char* label, const std::string& name, long value,
                                          Apply apply) {
    return field(label, name, std::to_string(value), Kind::Whole, double(value), 1.0, 10.0, apply);
}

NumberFields::Entered NumberFields::field(const char* label, const std::string& name,
                                          const std::string& text, Kind kind,
                                          std::optional<double> value, double step, double fastStep,
                                          Apply apply) {
    const bool whole = kind == Kind::Whole;
    Entered entered;
    Field& f = fields_[ImGui::GetID(label)];
    // While the author types, the text is theirs (a field that was not
    // shown in the last frame is no longer being typed in).
    const int frame = ImGui::GetFrameCount();
    // Compared before shownIn is overwritten: last drawn in frame 41, the typed text lives on in
    // frame 42 but not in 43.
    f.active = f.active && f.shownIn + 1 == frame;
    f.shownIn = frame;
    if (!f.active) {
        std::snprintf(f.text, sizeof f.text, "%s", text.c_str());
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const bool stepped = step > 0.0 && value.has_value();
    const float button = ImGui::GetFrameHeight();
    ImGui::BeginGroup();
    ImGui::PushID(label);
    // However narrow the panel, the text keeps room for a number like "-12.25".
    const float least = ImGui::CalcTextSize("-12.25").x + style.FramePadding.x * 2;
    ImGui::SetNextItemWidth(std::max(
        least, stepped ? ImGui::CalcItemWidth() - (button + style.ItemInnerSpacing.x) * 2
                       : ImGui::CalcItemWidth()));
    const bool enter = ImGui::InputTextWithHint("", value ? "" : "mixed", f.text, sizeof f.text,
                                                ImGuiInputTextFlags_EnterReturnsTrue |
                                                    ImGuiInputTextFlags_AutoSelectAll);
    f.active = ImGui::IsItemActive();
    entered.active = f.active;
    // Left as it was shown (Escape puts it back): nothing to enter.
    const bool left = apply == Apply::OnEnterOrLeave && ImGui::IsItemDeactivatedAfterEdit() &&
                      text != f.text;
    if (enter || left) {
        if (whole) {
            if (parse_whole(f.text, name, entered.whole, entered.refusal)) {
                entered.done = true;
                entered.value = float(entered.whole);
            }
        } else if (kind == Kind::Height) {
            doc::HeightValue typed;
            entered.done = parse_height(f.text, name, typed, entered.refusal);
            entered.value = typed.value;
            entered.relative = typed.relative;
        } else {
            entered.done = parse_number(f.text, name, entered.value, entered.refusal);
        }
        // Entered or refused, the typed text is given up: the next frame shows the caller's text
        // again.
        f.active = false;
    }
    if (stepped) {
        // As ImGui's own number fields draw them.
        const ImVec2 padding = style.FramePadding;
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding.y, padding.y));
        ImGui::PushButtonRepeat(true);
        const double by = ImGui::GetIO().KeyCtrl ? fastStep : step;
        for (const auto& [text, sign] : {std::pair{"-", -1.0}, std::pair{"+", 1.0}}) {
            ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
            if (ImGui::Button(text, ImVec2(button, button))) {
                const double to = *value + sign * by;
                // A press replaces whatever the text box reported, so a step in a height field is
                // a plain value, with relative false.
                entered = {};
                // Checked as a double, before the cast, which is undefined out of range:
                // 2147483647 + 1 is refused and whole stays 0.
                entered.done = !whole || (to >= INT32_MIN && to <= INT32_MAX);
                entered.value = float(to);
                entered.whole = entered.done && whole ? static_cast<int32_t>(to) : 0;
                if (!entered.done) {
                    entered.refusal = "the " + name + " would not fit 32 bits";
                }
            }
        }
        ImGui::PopButtonRepeat();
        ImGui::PopStyleVar();
    }
    // ImGui's "##" starts the part of a label that is id only: "Floor##2" shows "Floor", "##2"
    // shows nothing, and without "##" find gives npos and substr keeps it all.
    const std::string shownLabel = std::string(label).substr(0, std::string(label).find("##"));
    if (!shownLabel.empty()) {
        ImGui::SameLine(0.0f, style.ItemInnerSpacing.x);
        fittedLabel(shownLabel.c_str());
    }
    ImGui::PopID();
    ImGui::EndGroup();
    return entered;
}
