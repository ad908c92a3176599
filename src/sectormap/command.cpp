/*
 * Holds what the commands have in common: checking argument text, reporting failures, writing
 * results and opening maps. Failures come back as a reason string or as an exit status from fail,
 * which prints the reason to standard error. A result goes through emit, which picks standard
 * output or a file and asks overwriteRefusal before it touches a file. The map helpers stop at the
 * first step that fails and leave its reason for the caller.
 */
#include "command.h"

#include "document/document.h"
#include "document/map_file.h"
#include "files/output_file.h"
#include "map/check.h"
#include "map/map.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

bool mapCoordinate(const std::string& text) {
    // strtof skips leading blanks and leaves end at the start of empty text, so without this test
    // " 3" would pass and "" would pass as 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(value);
}

namespace {

// A decimal number from 1 to `limit`, digits only: no sign, no wrap.
bool sizeNumber(const std::string& text, int limit, int& value) {
    // Nine digits at most keep n below 1000000000, which fits a 32-bit long and int.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    long n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    // Set even when the number is outside the limit, so callers have to go by the result.
    value = static_cast<int>(n);
    return n >= 1 && n <= limit;
}

} // namespace

bool pictureSize(const std::string& text, int limit, int& width, int& height) {
    // Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails because its
    // second part is not all digits.
    const std::size_t x = text.find('x');
    return x != std::string::npos && sizeNumber(text.substr(0, x), limit, width) &&
           sizeNumber(text.substr(x + 1), limit, height);
}

int fail(const std::string& reason) {
    std::cerr << "sectormap: " << reason << std::endl;
    return EXIT_UNUSABLE;
}

int printed(const std::function<int()>& print) {
    errno = 0;
    const int status = print();
    // Buffered output may fail only when it is flushed, so the stream is tested after this. A
    // failure then replaces the status that print gave.
    std::cout << std::flush;
    if (!std::cout) {
        return fail(std::string("cannot write standard output") +
                    (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    }
    return status;
}

void warn(const std::string& text) {
    std::cerr << "sectormap: warning: " << text << std::endl;
}

std::string overwriteRefusal(const std::string& path, const std::vector<std::string>& inputs) {
    if (streamDescriptor(path) >= 0) {
        return streamRefusal(path);
    }
    const std::string input = overwrittenInput(path, inputs);
    return input.empty() ? writeRefusal(path)
                         : "refusing to write " + path + " over the input " + input;
}

bool emit(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
          std::string& error) {
    if (path.empty() || streamDescriptor(path) >= 0) {
        // What went to standard output before, through the stream, comes first.
        std::cout << std::flush;
        const bool standardOutput = path.empty() || path == "-";
        if (!writeToStream(standardOutput ? "-" : path, bytes, error)) {
            if (standardOutput) {
                // Puts plain words in place of the stream's name and keeps the cause, which starts
                // at the first ": " from position 14 on.
                error = "cannot write standard output" + error.substr(error.find(": ", 14));
            }
            return false;
        }
        return true;
    }
    error = overwriteRefusal(path, inputs);
    if (!error.empty()) {
        return false;
    }
    std::string warning;
    if (!writeFileAtomically(path, bytes, Link::WriteThrough, error, warning)) {
        return false;
    }
    if (!warning.empty()) {
        warn(warning);
    }
    return true;
}

bool loadUsableMap(const std::string& path, MapState& map, std::string& reason) {
    std::string text;
    if (!doc::read_map_file(path, text, reason)) {
        return false;
    }
    std::string message; // the viewer's words; the checker's say more
    // The viewer's loader alone decides whether the map is usable; the checker below runs only to
    // word the refusal.
    if (load_map_text(map, text, path.c_str(), message)) {
        return true;
    }
    MapCheck check;
    if (!check_map_text(text, path.c_str(), check, reason)) {
        return false;
    }
    for (const Diagnostic& d : check.diagnostics) {
        if (d.severity == Severity::Error) {
            reason = format_diagnostic(path.c_str(), d);
            return false;
        }
    }
    // Reached when the loader refused the map but the checker found nothing of error severity.
    reason = path + ": the viewer refuses this map";
    return false;
}

namespace {

std::vector<std::string> folders(const Options& o) {
    return o.data.empty() ? dataFolders(o.map) : std::vector<std::string>{o.data};
}

} // namespace

std::string findDataFile(const Options& o, const std::string& relative, std::string& lookedAt) {
    // The folder list selects the overload that does the search; this one only decides which
    // folders to look in.
    return ::findDataFile(folders(o), relative, lookedAt);
}

int findViewData(const Options& o, ViewerData& data) {
    std::vector<std::string> missing;
    if (findViewerData(folders(o), data, missing)) {
        return EXIT_OK;
    }
    // Prints all but the last line, which goes through fail so that it also gives the exit status.
    // `missing` must hold at least one line here.
    for (std::size_t i = 0; i + 1 < missing.size(); ++i) {
        std::cerr << "sectormap: " << missing[i] << "\n";
    }
    return fail(missing.back());
}

bool openWritableDocument(const std::string& path, doc::Document& document, std::string& text,
                          std::string& reason) {
    if (!doc::read_map_file(path, text, reason)) {
        return false;
    }
    // fmt keeps every byte it read, so a file that is no text (a PNG) would
    // come back as itself with a map's sections written into it.
    long line = 0;
    if (const std::string fault = doc::text_fault(text, line); !fault.empty()) {
        reason = path + ": " + fault + ", so it is no map to write";
        return false;
    }
    if (!doc::open_document(text, path, document, reason)) {
        return false;
    }
    // Compiled only to learn whether the document can be written; the result is dropped.
    doc::Compiled compiled;
    if (!doc::compile_document(document, compiled, reason)) {
        reason = path + ": cannot be written: " + reason +
                 " (sectors that share walls get a "
                 "copy each)";
        return false;
    }
    return true;
}
