// check: every problem of the map, one line each, then a summary.
#include "command.h"

#include "map/check.h"

#include <string>

int runCheck(const Options& o) {
    MapCheck check;
    std::string reason;
    // Failing here means there is nothing to report on.
    if (!check_map(o.map.c_str(), check, reason)) {
        return fail(reason);
    }
    std::string report;
    for (const Diagnostic& d : check.diagnostics) {
        report += format_diagnostic(o.map.c_str(), d) + "\n";
    }
    report += format_summary(check) + "\n";
    std::string error;
    // The report goes out before the status is decided, so a map with errors still gets its full
    // list. Naming the map as an input keeps -o from overwriting it.
    if (!emit(o.output, report, {o.map}, error)) {
        return fail(error);
    }
    const bool failed =
        check.count(Severity::Error) > 0 || (o.strict && check.count(Severity::Warning) > 0);
    return failed ? EXIT_ERRORS_FOUND : EXIT_OK;
}
