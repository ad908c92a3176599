// check: every problem of the map, one line each, then a summary.
#include "command.h"

#include "map/check.h"

#include <string>

int runCheck(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!check_map(o.map.c_str(), check, reason)) {
        return fail(reason);
    }
    const std::string report = format_report(o.map.c_str(), check);
    std::string error;
    if (!emit(o.output, report, {o.map}, error)) {
        return fail(error);
    }
    const bool failed =
        check.count(Severity::Error) > 0 || (o.strict && check.count(Severity::Warning) > 0);
    return failed ? EXIT_ERRORS_FOUND : EXIT_OK;
}
