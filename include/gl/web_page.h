// A map as one web page that walks it in the browser: the web viewer's
// module, the map, its shaders (as GLSL ES 3.00) and its two textures in
// one HTML file that asks the network for nothing. Made only of what the
// browser will take: a map the viewer loads, shaders that build in an
// OpenGL ES 3.0 context, textures that decode.
#pragma once

#include "files/viewer_folder.h"

#include <string>

struct WebPageInput {
    std::string map;      // the map's bytes
    std::string map_name; // how check's lines name it
    std::string title;
    ViewerData data; // the shaders and textures, as found for the map
};

// The page. False with the reasons in `error`, a line each: check's report
// of a map the viewer refuses (`refused` then set), or a file that cannot
// be read, a texture that does not decode, shaders that do not build as
// GLSL ES 3.00 (with the compiler's log), or a web viewer that is missing.
bool makeWebPage(const WebPageInput& input, std::string& page, std::string& error,
                 bool& refused);
