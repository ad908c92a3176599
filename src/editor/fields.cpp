/*
 * Reads typed fields into numbers and shortens text for display. The three parsers share one
 * pattern: trim, refuse an empty text, convert, refuse leftovers or values out of range. They
 * write the value only on success and the reason only on failure, so a refused entry leaves the
 * caller's old value in place.
 */
#include "editor/fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Strips spaces and tabs only; a blank text gives an empty one. For "  12 " the first kept index
// is 2 and the last 3, so 2 characters remain.
std::string trimmed(const std::string& text) {
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) {
        return {};
    }
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

std::string quoted(const std::string& field, const std::string& text) {
    return "the " + field + " \"" + text + "\"";
}

} // namespace

std::string fitted_text(const std::string& text, float width,
                        const std::function<float(const std::string&)>& measure) {
    if (measure(text) <= width) {
        return text;
    }
    const std::string ellipsis = "...";
    // The longest start that fits with the ellipsis: cut only before a
    // character's first byte.
    std::size_t fits = 0;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so cutting before it would
        // split that character: a two-byte "é" is kept or dropped whole.
        if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            continue;
        }
        // Stops at the first cut that is too wide, which relies on longer text not measuring
        // narrower.
        if (measure(text.substr(0, end) + ellipsis) > width) {
            break;
        }
        fits = end;
    }
    std::string out = text.substr(0, fits);
    // Trailing spaces go, so a cut after "Main " reads "Main...".
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out + ellipsis;
}

bool parse_number(const std::string& text, const std::string& field, float& value,
                  std::string& reason) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        reason = "the " + field + " is empty: type a number";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(t.c_str(), &end);
    // strtof stops at the first character it cannot use: for "12abc" end points at the "a", so the
    // text is refused.
    if (end != t.c_str() + t.size()) {
        reason = quoted(field, t) + " is not a number";
        return false;
    }
    // strtof accepts "inf" and "nan", and turns an overflow such as 1e99 into infinity; all of
    // these are refused here.
    if (!std::isfinite(parsed)) {
        reason = quoted(field, t) + " is not a finite number";
        return false;
    }
    value = parsed;
    return true;
}

bool parse_height(const std::string& text, const std::string& field, doc::HeightValue& value,
                  std::string& reason) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        reason = "the " + field + " is empty: type a number";
        return false;
    }
    const std::optional<doc::HeightValue> parsed = doc::parse_height_value(t);
    if (!parsed) {
        reason =
            quoted(field, t) + " is not a height: type a number, or +N or -N to change each by N";
        return false;
    }
    value = *parsed;
    return true;
}

bool parse_whole(const std::string& text, const std::string& field, int32_t& value,
                 std::string& reason) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        reason = "the " + field + " is empty: type a whole number";
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long parsed = std::strtoll(t.c_str(), &end, 10);
    if (end != t.c_str() + t.size()) {
        reason = quoted(field, t) + " is not a whole number";
        return false;
    }
    // 2147483647 is taken and 2147483648 refused.
    if (errno == ERANGE || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max()) {
        reason = quoted(field, t) + " does not fit 32 bits";
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

std::optional<float> shared_value(const doc::Document& d, const std::vector<std::size_t>& sectors,
                                  float doc::DocSector::*field) {
    std::optional<float> value;
    for (std::size_t s : sectors) {
        // Indices the document does not hold are passed over and do not count as a difference.
        if (s >= d.sectors.size()) {
            continue;
        }
        const float v = d.sectors[s].*field;
        // Exact comparison: heights 8 and 8 give 8, while 8 and 16 give none at once.
        if (value && *value != v) {
            return std::nullopt;
        }
        value = v;
    }
    return value;
}
