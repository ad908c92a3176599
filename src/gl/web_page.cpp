/*
 * Builds a web page from a map's text, two shaders, two textures and the web viewer's files. The
 * map is checked first, and only a map found faulty sets the refused flag, which tells it from
 * other failures. The files are then all read before giving up, so one error text can name several
 * of them. Last, the shaders are converted and tried, and the template is filled.
 */
#include "gl/web_page.h"

#include "files/image.h"
#include "files/input_file.h"
#include "files/page_template.h"
#include "gl/es_check.h"
#include "gl/glsl_es.h"
#include "map/check.h"

#include <cstddef>

namespace {

// Shaders, textures and the web viewer's files are read whole, up to this.
constexpr std::size_t DATA_FILE_LIMIT = std::size_t{64} << 20;
// The texture size every WebGL 2 offers.
constexpr int WEBGL2_TEXTURE_SIZE = 2048;

bool readFile(const std::string& path, std::string& bytes, std::string& error) {
    ReadFailure failure;
    if (!readRegularFile(path, DATA_FILE_LIMIT, bytes, failure)) {
        // Added to the text, not assigned, so that the messages of several files pile up.
        error += failure.message(path) + "\n";
        return false;
    }
    return true;
}

bool findWebViewer(std::string& shell, std::string& module, std::string& error) {
    const std::vector<std::string> folders = webViewerFolders();
    std::string lookedAt;
    bool found = true;
    for (const auto& [relative, bytes] :
         {std::pair(WEB_PAGE_TEMPLATE, &shell), std::pair(WEB_MODULE, &module)}) {
        const std::string path = findDataFile(folders, relative, lookedAt);
        if (path.empty()) {
            error += std::string("no ") + relative + ": looked for " +
                     (lookedAt.empty() ? "nowhere" : lookedAt) + "\n";
            found = false;
        } else {
            // The read stands before found, so the second file is read, and its failure reported,
            // even when the first is missing.
            found = readFile(path, *bytes, error) && found;
        }
    }
    return found;
}

} // namespace

bool makeWebPage(const WebPageInput& input, std::string& page, std::string& error,
                 bool& refused) {
    error.clear();
    refused = false;
    MapCheck check;
    std::string reason;
    // False here means the check itself could not be done, so refused stays false.
    if (!check_map_text(input.map, input.map_name.c_str(), check, reason)) {
        error = reason + "\n";
        return false;
    }
    MapState map{};
    std::string message;
    // The map is loaded only if the check found no errors, and only to see that it loads: the page
    // gets the text, not the loaded state.
    if (check.count(Severity::Error) > 0 ||
        !load_map_text(map, input.map, input.map_name.c_str(), message)) {
        error = format_report(input.map_name.c_str(), check);
        refused = true;
        return false;
    }

    PageData data;
    data.title = input.title;
    data.map = input.map;
    std::string vertex;
    std::string fragment;
    bool read = readFile(input.data.vertex_shader, vertex, error);
    // The read comes first in the expression, so it happens even after an earlier failure.
    read = readFile(input.data.fragment_shader, fragment, error) && read;
    for (const auto& [path, bytes] : {std::pair(&input.data.ball_texture, &data.ball_texture),
                                      std::pair(&input.data.map_texture, &data.map_texture)}) {
        if (!readFile(*path, *bytes, error)) {
            read = false;
            continue;
        }
        Image image;
        // The decoding is only a test, and the image is thrown away; the page gets the file's own
        // bytes. A side of 2048 pixels passes, 2049 does not.
        if (!decodeImageMemory(reinterpret_cast<const unsigned char*>(bytes->data()),
                               bytes->size(), WEBGL2_TEXTURE_SIZE, image)) {
            error += "the texture " + *path + " does not decode as a PNG of at most " +
                     std::to_string(WEBGL2_TEXTURE_SIZE) + " pixels a side\n";
            read = false;
        }
    }
    std::string shell;
    std::string module;
    read = findWebViewer(shell, module, error) && read;
    if (!read) {
        return false;
    }
    // The converted sources are both what is checked below and what goes into the page.
    data.vertex_shader = toGlslEs(vertex);
    data.fragment_shader = toGlslEs(fragment);
    std::string log;
    if (!checkEsShaders(data.vertex_shader, data.fragment_shader, log)) {
        error = input.data.vertex_shader + " and " + input.data.fragment_shader +
                " do not build for the browser: " + log;
        // The text was just assigned and is not empty, so back() is valid. A log that already ends
        // its line gets no second line break.
        if (error.back() != '\n') {
            error += '\n';
        }
        return false;
    }
    if (!fillPageTemplate(shell, module, data, page, error)) {
        error += "\n";
        return false;
    }
    return true;
}
