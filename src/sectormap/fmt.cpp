// fmt: the map in its one canonical text, which saving in the editor writes.
#include "command.h"

#include "document/document.h"

#include <string>

namespace {

// The first line where the two texts differ, 1-based.
long first_difference(const std::string& a, const std::string& b) {
    long line = 1;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return line;
        }
        line += a[i] == '\n' ? 1 : 0;
    }
    return line;
}

std::string line_at(const std::string& text, long line) {
    std::size_t at = 0;
    for (long l = 1; l < line && at != std::string::npos; ++l) {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos || at >= text.size()) {
        return "";
    }
    return text.substr(at, text.find('\n', at) - at);
}

// What is wrong with the file's line, where the canonical one differs. A
// difference that does not show, at the end of the line, is named.
std::string difference(const std::string& line, const std::string& wanted) {
    if (line.empty() && wanted.empty()) {
        return "the file ends differently";
    }
    const std::size_t end = line.find_last_not_of(" \t\r\f\v");
    if (line.compare(0, end == std::string::npos ? 0 : end + 1, wanted) == 0 &&
        line.size() > wanted.size()) {
        return line.find('\r', wanted.size()) != std::string::npos
                   ? "the line ends in a carriage return (\"\\r\\n\"), and canonical lines "
                     "end in \"\\n\" alone"
                   : "the line ends in spaces or tabs";
    }
    return "the line is written \"" + wanted + "\"";
}

} // namespace

int runFmt(const Options& o) {
    std::string text, reason;
    doc::Document document;
    if (!openWritableDocument(o.map, document, text, reason)) {
        return fail(reason);
    }
    const std::string canonical = doc::write_document(document);
    if (o.check) {
        if (text == canonical) {
            return EXIT_OK;
        }
        const long line = first_difference(text, canonical);
        const std::string report = o.map + ":" + std::to_string(line) + ": not in canonical form: " +
                                   difference(line_at(text, line), line_at(canonical, line)) +
                                   "\n";
        std::string error;
        return emit("", report, {o.map}, error) ? EXIT_ERRORS_FOUND : fail(error);
    }
    std::string error;
    if (!emit(o.output, canonical, {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
