/*
 * Turns arbitrary bytes into text that can be drawn on one line, and shortens text to a width.
 * Both jobs rest on code_points, which splits the bytes into valid UTF-8 sequences and single bad
 * bytes. The byte counts it returns add up to the length of the text, so callers find their place
 * in the original by summing them.
 */
#include "editor/shown_text.h"

#include <cstdio>

std::vector<CodePoint> code_points(const std::string& text) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned lead = byte(i);
        const std::size_t length = lead < 0x80            ? 1
                                   : (lead >> 5) == 0x6   ? 2
                                   : (lead >> 4) == 0xE   ? 3
                                   : (lead >> 3) == 0x1E  ? 4
                                                          : 0;
        // The lead byte gives its low bits, then each following byte adds six. For C3 A9 the
        // length is 2, the value starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
        unsigned value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                      : lead & 0x07;
        // The length is checked first, so a sequence cut off by the end of the text is invalid and
        // the loop reads nothing past it.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) >> 6) == 0x2;
            value = (value << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are no UTF-8.
        static const unsigned SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && value >= SMALLEST[length] && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF);
        if (valid) {
            out.push_back({value, false, length});
            i += length;
        } else {
            // Just one byte is given up, so good text after a bad lead survives: E2 41 gives an
            // invalid E2, then a plain A.
            out.push_back({lead, true, 1});
            ++i;
        }
    }
    return out;
}

std::string shown_text(const std::string& text, const HasGlyph& has) {
    std::string out;
    std::size_t at = 0;
    char code[16];
    for (const CodePoint& c : code_points(text)) {
        const bool control = c.value < 0x20 || c.value == 0x7F;
        if (!c.invalid && c.value == '\n') {
            out += "\\n";
        } else if (!c.invalid && c.value == '\t') {
            out += "\\t";
        } else if (!c.invalid && c.value == '\r') {
            out += "\\r";
        } else if (c.invalid || control) {
            std::snprintf(code, sizeof code, "\\x%02X", c.value);
            // The range 0x80 to 0x9F holds control characters too, so it is shown as a code
            // without asking the font. ASCII never reaches `has`.
            out += code;
        } else if (c.value >= 0x80 && (c.value < 0xA0 || (has && !has(c.value)))) {
            std::snprintf(code, sizeof code, "U+%04X", c.value);
            out += code;
        } else {
            out.append(text, at, c.bytes);
        }
        at += c.bytes;
    }
    return out;
}

std::string cut_to_width(const std::string& text, float room,
                         const std::function<float(const std::string&)>& width) {
    if (width(text) <= room) {
        return text;
    }
    // The ends of the whole code points, then the longest start that fits.
    std::vector<std::size_t> ends{0};
    for (const CodePoint& c : code_points(text)) {
        ends.push_back(ends.back() + c.bytes);
    }
    std::size_t low = 0;
    std::size_t high = ends.size() - 1;
    // Binary search over the number of code points kept, which relies on longer text not being
    // narrower. The middle is rounded up because low = middle would otherwise loop forever when
    // high is low + 1. At 0 just the dots remain.
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (width(text.substr(0, ends[middle]) + "...") <= room) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return text.substr(0, ends[low]) + "...";
}
