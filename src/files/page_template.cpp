/*
 * Builds an HTML page by replacing three markers in a shell text with a title, a JSON object of
 * data and a script module. Each value is encoded for the place it lands in: htmlText for the
 * title in the markup, jsonString for the title in the JSON, base64 for the binary parts. The
 * module goes in unchanged, so fillPageTemplate checks it first, then the shell's markers, and
 * only then writes the page.
 */
#include "files/page_template.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

constexpr const char* TITLE = "@SECTORWALK_TITLE@";
constexpr const char* DATA = "@SECTORWALK_DATA@";
constexpr const char* MODULE = "@SECTORWALK_MODULE@";

// Each character is replaced once on the way through, so the ampersand of an entity just written
// is not escaped again.
std::string htmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A JSON string of text that may hold any bytes: those below 0x20, the
// quote, the backslash and '<' (so that no "</script" can appear) escaped;
// bytes of UTF-8 pass, and a byte that is no part of UTF-8 comes as U+FFFD.
std::string jsonString(const std::string& text) {
    static const char* const HEX = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The length of a well-formed sequence starting here, else 0.
            const std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            // The length is tested before the loop looks ahead, so a sequence cut off by the end
            // of the text is not read past it.
            bool whole = length > 0 && i + length <= text.size();
            for (std::size_t k = 1; whole && k < length; ++k) {
                whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            if (whole) {
                out.append(text, i, length);
                // One less than the length, since the loop's own step adds the last.
                i += length - 1;
            } else {
                out += "\\ufffd";
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string base64(const std::string& bytes) {
    static const char* const ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += ALPHABET[(value >> shift) & 63];
        }
    }
    // One or two bytes are left: missing bits count as zero and '=' fills the group up to four.
    // "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned value = static_cast<unsigned char>(bytes[i]) << 16 |
                               (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += ALPHABET[(value >> 18) & 63];
        out += ALPHABET[(value >> 12) & 63];
        out += two ? ALPHABET[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool fillPageTemplate(const std::string& shell, const std::string& module, const PageData& data,
                      std::string& page, std::string& error) {
    if (module.find("</script") != std::string::npos ||
        module.find("</SCRIPT") != std::string::npos) {
        error = "the web viewer's module holds \"</script\", which would end its element";
        return false;
    }
    // Base64 has no quote, backslash or '<', so those values need no escaping between their
    // quotes; the title may hold anything.
    const std::string json =
        "{\"title\":" + jsonString(data.title) + ",\"map\":\"" + base64(data.map) +
        "\",\"vertexShader\":\"" + base64(data.vertex_shader) + "\",\"fragmentShader\":\"" +
        base64(data.fragment_shader) + "\",\"ballTexture\":\"" + base64(data.ball_texture) +
        "\",\"mapTexture\":\"" + base64(data.map_texture) + "\"}";
    const std::vector<std::pair<std::string, std::string>> places = {
        {TITLE, htmlText(data.title)}, {DATA, json}, {MODULE, module}};
    for (const auto& [place, value] : places) {
        // Tested before page is touched, so a failure leaves the caller's text as it was.
        if (shell.find(place) == std::string::npos) {
            error = "the page's template has no " + place;
            return false;
        }
    }
    page.clear();
    page.reserve(shell.size() + json.size() + module.size());
    std::size_t at = 0;
    // Only the shell is searched, not the values put in, so a title that contains a marker's text
    // stays as it is. A marker that occurs twice is filled twice.
    while (at < shell.size()) {
        std::size_t next = std::string::npos;
        const std::pair<std::string, std::string>* found = nullptr;
        for (const auto& place : places) {
            const std::size_t where = shell.find(place.first, at);
            // npos is the largest value, so a marker with no further occurrence cannot win over
            // one that has.
            if (where < next) {
                next = where;
                found = &place;
            }
        }
        if (found == nullptr) {
            page.append(shell, at, std::string::npos);
            break;
        }
        page.append(shell, at, next - at);
        page += found->second;
        at = next + found->first.size();
    }
    return true;
}
