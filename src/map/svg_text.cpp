/*
 * Turns byte strings and doubles into text fit for SVG and JSON. Both escapers pull code points
 * through one decoder, which replaces malformed input, so their output is valid UTF-8 whatever
 * bytes come in. Wrapping counts characters rather than bytes and leaves its lines unescaped, so a
 * caller wraps first and escapes each line afterwards, as the plan's panel does; the other way
 * round, an entity could be cut in two. No state is kept between calls.
 */
#include "svg_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace map_svg {

namespace {

// Appends the code point as UTF-8.
void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9, for example, becomes 0xC3 0xA9: the top bits 3 go into the lead byte, the low
        // six bits 0x29 into the continuation.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at `i`, advancing `i`; a byte that starts no
// valid character, or a character XML does not allow, gives U+FFFD.
unsigned long nextChar(const std::string& s, std::size_t& i) {
    constexpr unsigned long REPLACEMENT = 0xFFFD;
    // Needs i < s.size(). At least this one byte is always consumed, so the callers' loops end on
    // any input.
    const unsigned char lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) {
        const bool allowed = lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
        return allowed ? lead : REPLACEMENT;
    }
    std::size_t length = 0;
    unsigned long c = 0;
    // The smallest code point that needs this many bytes. It rejects overlong forms: 0xC0 0xAF
    // decodes to 0x2F, which is below 0x80.
    unsigned long least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return REPLACEMENT;
    }
    for (std::size_t k = 0; k < length; ++k) {
        // The offending byte is not consumed, so 0xC3 followed by '<' gives U+FFFD and then a '<'
        // that still gets escaped.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            return REPLACEMENT; // the byte that broke the sequence starts the next character
        }
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    const bool valid =
        c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
    return valid ? c : REPLACEMENT;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t charCount(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
}

// The byte offset after the first `n` characters.
std::size_t charOffset(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i) {
        // Stops on the lead byte of character n, counted from zero, so a cut here never splits a
        // character. With n or fewer characters the result is the whole length.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) {
            break;
        }
    }
    return i;
}

} // namespace

// Both kinds of quote are escaped too, so the result fits attribute values as well as element
// content.
std::string xml(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned long c = nextChar(text, i);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string json(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned long c = nextChar(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04lx", c);
            out += code;
        } else {
            appendUtf8(out, c);
        }
    }
    return out + "\"";
}

// Fills lines greedily; runs of white space, line breaks included, collapse to one space, and
// empty text gives one empty line. The width must be at least 1, since each cut has to shorten the
// word.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines(1);
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        while (!word.empty()) {
            // Fetched anew on each pass, because emplace_back may move the lines.
            std::string& line = lines.back();
            const std::size_t used = charCount(line);
            // One character goes to the joining space: at width 60 with 57 used, 2 are left. The
            // min keeps a full line from wrapping below zero.
            const std::size_t room = used == 0 ? width : width - std::min(width, used + 1);
            if (charCount(word) <= room) {
                line += (used == 0 ? "" : " ") + word;
                word.clear();
            } else if (used > 0) {
                lines.emplace_back();
            } else {
                // The word is too long even for an empty line: 130 characters at width 60 become
                // 60, 60 and 10.
                const std::size_t cut = charOffset(word, width);
                line = word.substr(0, cut);
                word.erase(0, cut);
                lines.emplace_back();
            }
        }
    }
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::string num(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        // The point stops the search, so zeros before it survive: 100.00 becomes "100." and then
        // "100", while 2.50 becomes "2.5".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    // Small negatives round to "-0.00", which the stripping leaves as "-0".
    return s == "-0" ? "0" : s;
}

} // namespace map_svg
