// Text from outside the editor (file names, paths, messages naming them) as
// one line the font can draw: a control character is escaped (a newline as
// \n, others as \xHH, as are bytes that are no UTF-8), and a character the
// font has no glyph for is shown as its code, U+5730. Nothing here is ever
// read back as a name: the file browser keeps every name as it is.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Whether the font draws a code point.
using HasGlyph = std::function<bool(unsigned)>;

// The code points of UTF-8 text; a byte that starts no valid sequence is
// one code point of its own value with `invalid` set, for escaping.
struct CodePoint {
    unsigned value = 0;
    bool invalid = false;
    std::size_t bytes = 1; // its length in the text
};
std::vector<CodePoint> code_points(const std::string& text);

// The text as one drawable line; `has` null: every printable code point
// is drawn as it is.
std::string shown_text(const std::string& text, const HasGlyph& has = nullptr);

// The longest start of `text` (whole code points) that with "..." after it
// is at most `room` wide by `width`, and that "..."; `text` itself when it
// fits.
std::string cut_to_width(const std::string& text, float room,
                         const std::function<float(const std::string&)>& width);
