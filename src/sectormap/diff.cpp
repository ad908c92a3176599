// diff: what changed from map A to map B, one change a line, as the author
// thinks of it; also git's external diff driver (seven arguments: PATH
// OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE, nine for a rename).
// As the driver it exits 0 whenever it could compare, since git stops at
// any other status; a side that is no map falls back to a line diff.
#include "command.h"
#include "versions.h"

#include "document/differences.h"

#include <iostream>

namespace {

std::string place(const std::string& name, long line) {
    return line > 0 ? name + ":" + std::to_string(line) + ": " : "";
}

std::string report(const Version& a, const Version& b,
                   const std::vector<doc::Difference>& changes) {
    std::string out;
    for (const doc::Difference& d : changes) {
        std::string where = place(a.name, d.line_a) + place(b.name, d.line_b);
        out += (where.empty() ? a.name + ": " + b.name + ": " : where) + d.text + "\n";
    }
    return out;
}

// A side that is no map, told on standard error.
void tellRefused(const Version& v) {
    std::cerr << "sectormap: " << v.refusal << "\n";
    for (const std::string& p : v.problems) {
        std::cerr << "sectormap: " << p << "\n";
    }
}

int gitDriver(const Options& o) {
    if (o.paths.size() != 7 && o.paths.size() != 9) {
        return fail("diff --git-driver: git gives 7 arguments (PATH OLD-FILE OLD-HEX OLD-MODE "
                    "NEW-FILE NEW-HEX NEW-MODE), or 9 for a rename; got " +
                    std::to_string(o.paths.size()));
    }
    const std::string& path = o.paths[0];
    const std::string& new_path = o.paths.size() == 9 ? o.paths[7] : path;
    Version a, b;
    std::string reason;
    if (!readVersion(o.paths[1], path, a, reason) || !readVersion(o.paths[4], new_path, b, reason)) {
        return fail(reason);
    }
    std::cout << "sectormap diff a/" << path << " b/" << new_path << "\n";
    if (!a.refusal.empty() || !b.refusal.empty()) {
        for (const Version* v : {&a, &b}) {
            if (!v->refusal.empty()) {
                std::cout << v->refusal << ": compared line by line\n";
            }
        }
        std::string error;
        const int status = runProgram({"diff", "-u", "--label", "a/" + path, "--label",
                                       "b/" + new_path, o.paths[1], o.paths[4]},
                                      nullptr, error);
        if (status < 0 || status > 1) {
            return fail(error.empty() ? "diff could not compare the two" : error);
        }
        return EXIT_OK;
    }
    return printed([&] {
        std::cout << report(a, b, doc::differences(a.document, b.document));
        return EXIT_OK;
    });
}

} // namespace

int runDiff(const Options& o) {
    if (o.git_driver) {
        return gitDriver(o);
    }
    if (o.paths.size() != 2) {
        return fail("diff: two maps are needed, A and B (or git's seven arguments with "
                    "--git-driver)");
    }
    Version a, b;
    std::string reason;
    if (!readVersion(o.paths[0], o.paths[0], a, reason) ||
        !readVersion(o.paths[1], o.paths[1], b, reason)) {
        return fail(reason);
    }
    if (!a.refusal.empty() || !b.refusal.empty()) {
        for (const Version* v : {&a, &b}) {
            if (!v->refusal.empty()) {
                tellRefused(*v);
            }
        }
        return EXIT_UNUSABLE;
    }
    const std::vector<doc::Difference> changes = doc::differences(a.document, b.document);
    if (!o.svg.empty()) {
        std::string error;
        if (!emit(o.svg, doc::differences_svg(a.document, b.document, changes), o.paths, error)) {
            return fail(error);
        }
    }
    return printed([&] {
        std::cout << report(a, b, changes);
        return changes.empty() ? EXIT_OK : EXIT_ERRORS_FOUND;
    });
}
