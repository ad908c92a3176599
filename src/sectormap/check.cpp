// check: every problem of each map, one line each, then one summary line;
// or the same as JSON or JUnit XML for CI servers. The exit status is the
// worst map's.
#include "command.h"

#include "document/problems.h"
#include "map/check.h"
#include "map/check_report.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The mechanical fix of each diagnostic, where the map opens as a document
// and one of its problems says the same.
std::vector<std::string> fixNames(const std::string& path, const MapCheck& check) {
    // One name for each diagnostic, at the same index; it stays empty where no fix is found, and
    // all stay empty when the map does not open as a document.
    std::vector<std::string> names(check.diagnostics.size());
    doc::Document d;
    std::string reason;
    if (!doc::open_document_file(path, d, reason)) {
        return names;
    }
    const std::vector<doc::Problem> problems = doc::find_problems(d);
    for (std::size_t i = 0; i < check.diagnostics.size(); ++i) {
        for (const doc::Problem& p : problems) {
            // The text is the only link between the two lists, so a problem worded differently
            // from its diagnostic gets no fix name.
            if (p.fix && p.text == check.diagnostics[i].text) {
                names[i] = p.fix->name;
                break;
            }
        }
    }
    return names;
}

} // namespace

int runCheck(const Options& o) {
    if (o.format != "text" && o.format != "json" && o.format != "junit") {
        return fail("check: --format is text, json or junit, not " + o.format);
    }
    // Owns the results that each CheckedMap only points to. Holding them by unique_ptr keeps those
    // addresses valid while the vector grows, and it has to outlive the report calls below.
    std::vector<std::unique_ptr<MapCheck>> checks;
    std::vector<CheckedMap> maps;
    int status = EXIT_OK;
    MapCheck total;
    std::string report;
    for (const std::string& path : o.maps) {
        CheckedMap m;
        m.path = path;
        auto check = std::make_unique<MapCheck>();
        if (!check_map(path.c_str(), *check, m.reason)) {
            // A single map in text form ends here, without a summary. Otherwise the loop goes on,
            // and the unusable map is kept with its reason for the JSON or JUnit report.
            if (o.maps.size() == 1 && o.format == "text") {
                return fail(m.reason);
            }
            if (o.format == "text") {
                std::cerr << "sectormap: " << m.reason << "\n";
            }
            status = EXIT_UNUSABLE;
            maps.push_back(std::move(m));
            continue;
        }
        for (const Diagnostic& d : check->diagnostics) {
            report += format_diagnostic(path.c_str(), d) + "\n";
            total.diagnostics.push_back(d);
        }
        const bool failed = check->count(Severity::Error) > 0 ||
                            (o.strict && check->count(Severity::Warning) > 0);
        if (failed) {
            // max keeps the worst status: an unusable map's 2 is not lowered to 1 by a later map
            // with errors.
            status = std::max(status, EXIT_ERRORS_FOUND);
        }
        if (o.format == "json") {
            m.fixes = fixNames(path, *check);
        }
        m.check = check.get();
        checks.push_back(std::move(check));
        maps.push_back(std::move(m));
    }
    if (o.format == "json") {
        report = json_report(maps);
    } else if (o.format == "junit") {
        report = junit_report(maps, o.strict);
    } else {
        report += format_summary(total);
        if (o.maps.size() > 1) {
            report += " in " + std::to_string(o.maps.size()) + " maps";
        }
        report += "\n";
    }
    std::string error;
    // The maps go along as inputs so that the output file cannot replace one of them.
    if (!emit(o.output, report, o.maps, error)) {
        return fail(error);
    }
    return status;
}
