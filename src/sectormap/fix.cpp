// fix: the repairs a text author would otherwise make by hand, through the
// document: half-made portal pairs completed, the walls a portal needs split,
// open outlines closed, zero-length walls dropped, nearly coincident walls
// snapped and linked, concave sectors split, everything renumbered.
#include "command.h"

#include "document/document.h"
#include "document/problems.h"

#include "map/check.h"

#include <algorithm>
#include <iostream>
#include <string>

int runFix(const Options& o) {
    doc::Document document;
    std::string original, reason;
    if (!openWritableDocument(o.map, document, original, reason)) {
        return fail(reason);
    }
    const doc::FixReport report = doc::fix_everything(document);
    const std::string text = doc::write_document(document);
    std::string error;
    if (o.in_place) {
        std::string warning;
        if (!doc::save_document(document, o.map, error, warning)) {
            return fail(error);
        }
        if (!warning.empty()) {
            warn(warning);
        }
    } else if (!emit(o.output, text, {o.map}, error)) {
        return fail(error);
    }
    // The map may be on standard output: the changes go to standard error.
    for (const std::string& change : report.changes) {
        std::cerr << change << "\n";
    }
    // The lengths of the file's own lines, not of the lines written for
    // them (a long line's pieces are written as lines of their own).
    std::vector<Diagnostic> left;
    MapCheck input;
    if (check_map_text(original, o.map.c_str(), input, reason)) {
        for (const Diagnostic& d : input.diagnostics) {
            if (d.line_length) {
                left.push_back(d);
            }
        }
    }
    for (const doc::Problem& p : report.left) {
        if (!p.line_length) {
            left.push_back({p.severity, p.line, p.text, p.placed, p.where});
        }
    }
    std::stable_sort(left.begin(), left.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    for (const Diagnostic& d : left) {
        std::cerr << "left for the author: " << format_diagnostic(o.map.c_str(), d) << "\n";
    }
    std::cerr << std::flush;
    return EXIT_OK;
}
