// fmt: the map in its one canonical text, which saving in the editor writes.
#include "command.h"

#include "document/document.h"

#include <iostream>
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
        const std::string wanted = line_at(canonical, line);
        std::cout << o.map << ":" << line << ": not in canonical form: "
                  << (line_at(text, line).empty() && wanted.empty()
                          ? std::string("the file ends differently")
                          : "the line is written \"" + wanted + "\"")
                  << std::endl;
        return EXIT_ERRORS_FOUND;
    }
    std::string error;
    if (!emit(o.output, canonical, {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
