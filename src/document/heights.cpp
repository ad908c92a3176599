/*
 * Changes floor and ceiling heights of chosen sectors, either by a step or to a typed value. Typed
 * text is parsed first into a number and a flag for relative; apply_height_value then sends
 * relative values to shift_heights and absolute ones to set_heights. A shift first reduces the
 * selection to distinct sectors, then passes each new pair of heights through one shared rule. It
 * works on a copy of the document, so one sector that breaks the rule refuses the whole change.
 */
#include "document/heights.h"

#include "edit.h"
#include "height_rules.h"

#include "map/float_text.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace doc {

namespace edit {

// Adds to `out` without clearing it, so callers pass an empty list. Without the removal of
// duplicates, a sector selected twice would be shifted twice.
Result distinct_sectors(const Document& doc, const std::vector<std::size_t>& sectors,
                        std::vector<std::size_t>& out, std::size_t at_least,
                        const std::string& why) {
    if (sectors.empty()) {
        return refuse("no sector is selected");
    }
    for (std::size_t s : sectors) {
        if (s >= doc.sectors.size()) {
            return refuse(sector_name(s) + " does not exist");
        }
        if (std::find(out.begin(), out.end(), s) == out.end()) {
            out.push_back(s);
        }
    }
    if (out.size() < at_least) {
        return refuse(why);
    }
    return done("");
}

std::string give_heights(DocSector& sector, const std::string& name, double floor, double ceiling) {
    const double most = FLT_MAX;
    // Written as a negated test so that NaN, for which every comparison is false, is refused too.
    if (!(std::fabs(floor) <= most && std::fabs(ceiling) <= most)) {
        return name + "'s heights would go beyond the range of numbers";
    }
    // The heights are compared after rounding to float, as they will be stored. A floor of
    // 16777216 and a ceiling of 16777217 differ as doubles but become the same float, and are
    // refused. The sector is written only after both tests.
    const float f = static_cast<float>(floor), c = static_cast<float>(ceiling);
    if (c <= f) {
        return name + "'s ceiling " + floatText(c) + " would be at or below its floor " +
               floatText(f);
    }
    sector.floor = f;
    sector.ceiling = c;
    return "";
}

} // namespace edit

using namespace edit;

namespace {

std::string trimmed(const std::string& text) {
    std::size_t from = 0, to = text.size();
    while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) {
        ++from;
    }
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) {
        --to;
    }
    return text.substr(from, to - from);
}

} // namespace

Result shift_heights(Document& doc, const std::vector<std::size_t>& sectors, Surface surface,
                     float by) {
    if (!std::isfinite(by)) {
        return refuse("the step is not a finite number");
    }
    if (by == 0.0f) {
        return refuse("the step is 0: nothing would change");
    }
    std::vector<std::size_t> chosen;
    const Result valid = distinct_sectors(doc, sectors, chosen);
    if (!valid) {
        return valid;
    }
    Document d = doc;
    for (std::size_t s : chosen) {
        DocSector& sector = d.sectors[s];
        // Taken as doubles so that the sum cannot overflow before give_heights has checked its
        // range.
        const double floor = sector.floor, ceiling = sector.ceiling;
        const std::string fault =
            give_heights(sector, sector_name(s), surface != Surface::ceiling ? floor + by : floor,
                         surface != Surface::floor ? ceiling + by : ceiling);
        if (!fault.empty()) {
            return refuse(fault);
        }
    }
    doc = std::move(d);
    const bool many = chosen.size() > 1;
    // Gives "raise floors of 3 sectors by 8", "raise 3 sectors by 8" for both surfaces, or "lower
    // floor by 8" for a single one.
    const std::string what = surface == Surface::both    ? (many ? "" : "sector")
                             : surface == Surface::floor ? (many ? "floors of " : "floor")
                                                         : (many ? "ceilings of " : "ceiling");
    return done(std::string(by > 0 ? "raise " : "lower ") + what +
                (many ? plural(chosen.size(), "sector", "sectors") : "") + " by " +
                floatText(std::fabs(by)));
}

// A leading sign means a change and a leading '=' a value to set, which is how a negative height
// can be given: "-16" lowers by 16, "=-16" sets -16, and "64" sets 64.
std::optional<HeightValue> parse_height_value(const std::string& text) {
    std::string t = trimmed(text);
    HeightValue value;
    if (!t.empty() && t[0] == '=') {
        t = trimmed(t.substr(1));
    } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        value.relative = true;
    }
    // The number itself: no second sign, nothing after it, nothing strtof
    // reads beyond decimal numbers (hexadecimal, "inf", "nan").
    const std::size_t digits = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    // Refuses empty text, a lone sign and a lone '='.
    if (t.size() == digits) {
        return std::nullopt;
    }
    for (std::size_t i = digits; i < t.size(); ++i) {
        const char c = t[i];
        // Looking at t[i - 1] is within bounds: a sign at index 0 was already counted in digits,
        // so i is at least 1 here.
        const bool sign_of_exponent =
            (c == '+' || c == '-') && (t[i - 1] == 'e' || t[i - 1] == 'E');
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' &&
            !sign_of_exponent) {
            return std::nullopt;
        }
    }
    char* end = nullptr;
    value.value = std::strtof(t.c_str(), &end);
    // The character test lets "1.2.3" and "1e" through, but strtof stops before their end. "1e99"
    // is read in full and becomes infinite, so it is refused as well.
    if (end != t.c_str() + t.size() || !std::isfinite(value.value)) {
        return std::nullopt;
    }
    return value;
}

Result apply_height_value(Document& doc, const std::vector<std::size_t>& sectors, Surface surface,
                          HeightValue value) {
    if (value.relative) {
        return shift_heights(doc, sectors, surface, value.value);
    }
    if (surface == Surface::both) {
        return refuse("one number cannot be both the floor and the ceiling: give a change "
                      "(+N or -N) to move the sectors");
    }
    // Only the chosen surface gets a value; the other stays empty.
    std::optional<float> floor, ceiling;
    (surface == Surface::floor ? floor : ceiling) = value.value;
    return set_heights(doc, sectors, floor, ceiling);
}

} // namespace doc
