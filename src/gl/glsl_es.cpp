#include "gl/glsl_es.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr std::string_view ES_VERSION = "#version 300 es";
constexpr std::string_view PRECISION =
    "precision highp float; precision highp int; precision highp sampler2D;";

// The directive a line holds ("version", "extension"), or empty: a '#' first
// (after blanks), then blanks, then the name.
std::string_view directive(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') {
        return {};
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t end = line.find_first_of(" \t\r", at);
    return line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

bool isEsVersion(std::string_view line) {
    const std::size_t at = line.find("300");
    return directive(line) == "version" && at != std::string_view::npos &&
           line.find("es", at) != std::string_view::npos;
}

} // namespace

std::string toGlslEs(const std::string& source) {
    const std::string_view text = source;
    std::size_t versionEnd = std::string_view::npos; // past the version line
    std::size_t at = 0;                                // where the precision goes
    std::size_t lines = 0;                             // the lines before `at`
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = text.substr(at, end - at);
        const std::string_view name = directive(line);
        const std::size_t first = line.find_first_not_of(" \t\r\n");
        const bool blank = first == std::string_view::npos;
        const bool comment = !blank && line.substr(first, 2) == "//";
        if (versionEnd == std::string_view::npos && name == "version") {
            if (isEsVersion(line)) {
                return source;
            }
            versionEnd = end;
        } else if (!blank && !comment &&
                   !(versionEnd != std::string_view::npos && name == "extension")) {
            break;
        }
        at = end;
        ++lines;
    }
    if (versionEnd == std::string_view::npos) {
        at = 0; // no version line: everything follows the precision
        lines = 0;
    }
    std::string out(ES_VERSION);
    out += '\n';
    if (versionEnd != std::string_view::npos) {
        out.append(source, versionEnd, at - versionEnd); // its #extension lines
        if (out.back() != '\n') {
            out += '\n';
        }
    }
    out += PRECISION;
    // The next line is numbered as it was in the file.
    out += "\n#line " + std::to_string(lines + 1) + '\n';
    out.append(source, at, std::string::npos);
    return out;
}
