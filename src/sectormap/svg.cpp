// svg: the plan from above.
#include "command.h"

#include "map/check.h"
#include "map/svg.h"

#include <sstream>

// Checks the map and draws the outcome as SVG in memory, so nothing is emitted when check_map
// fails.
int runSvg(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!check_map(o.map.c_str(), check, reason)) {
        return fail(reason);
    }
    std::ostringstream svg;
    write_svg(svg, check);
    std::string error;
    if (!emit(o.output, svg.str(), {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
