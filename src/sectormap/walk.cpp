// walk: the real viewer on any map file, in a scratch folder laid out as the
// viewer reads its files, so that neither the map file nor the bundled
// map.txt is touched. The viewer's exit status is passed on.
#include "command.h"

#include "document/document.h"
#include "files/viewer_run.h"

#include <csignal>
#include <sys/types.h>

namespace {

volatile sig_atomic_t viewerPid = 0;

// Ctrl+C reaches the viewer by itself (it is in the terminal's process
// group); a signal sent to sectormap alone is passed on. Either way the
// viewer ends first and sectormap then removes the folder.
void passOn(int signal) {
    if (viewerPid > 0) {
        kill(viewerPid, signal);
    }
}

} // namespace

int runWalk(const Options& o) {
    std::string error;
    std::string text; // the map's bytes as they are: the viewer reads the copy as it would the file
    if (!doc::read_map_file(o.map, text, error)) {
        return fail(error);
    }
    ViewerData data;
    if (const int status = findViewData(o, data); status != EXIT_OK) {
        return status;
    }
    const std::string viewer = programBeside("sectorwalk");

    ViewerRun run;
    struct sigaction forward = {};
    forward.sa_handler = passOn;
    sigemptyset(&forward.sa_mask);
    struct sigaction previous[3];
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], &forward, &previous[i]);
    }
    int status = EXIT_UNUSABLE;
    if (run.start(viewer, text, data, error)) {
        viewerPid = run.pid();
        status = run.wait();
        viewerPid = 0;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], &previous[i], nullptr);
    }
    return error.empty() ? status : fail(error);
}
