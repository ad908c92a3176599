// page: the map as one web page that walks it in the browser.
#include "command.h"

#include "files/input_file.h"
#include "gl/web_page.h"

#include <filesystem>
#include <iostream>
#include <string>

int runPage(const Options& o) {
    ViewerData data;
    if (const int status = findViewData(o, data); status != EXIT_OK) {
        return status;
    }
    const std::vector<std::string> inputs = {o.map, data.vertex_shader, data.fragment_shader,
                                             data.ball_texture, data.map_texture};
    if (const std::string refusal = overwriteRefusal(o.output, inputs); !refusal.empty()) {
        return fail(refusal);
    }
    WebPageInput input;
    ReadFailure failure;
    if (!readMapFile(o.map, input.map, failure)) {
        return fail(failure.message(o.map));
    }
    input.map_name = o.map;
    input.title = o.title.empty() ? std::filesystem::path(o.map).filename().string() : o.title;
    input.data = data;
    std::string page;
    std::string error;
    bool refused = false;
    if (!makeWebPage(input, page, error, refused)) {
        // The first line says what failed; the rest (check's report, a
        // compiler's log) follows as written.
        std::cerr << "sectormap: "
                  << (refused ? o.map + ": the viewer refuses this map, so no page is made\n"
                              : std::string())
                  << error;
        return EXIT_UNUSABLE;
    }
    if (!emit(o.output, page, inputs, error)) {
        return fail(error);
    }
    return EXIT_OK;
}
