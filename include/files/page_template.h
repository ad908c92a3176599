// The web page's template, web/page.html: one HTML file that the map, its
// shaders, its textures and the web viewer's module are put into, so that
// the page needs nothing else. Its three places are marked @SECTORWALK_TITLE@
// (in <title>), @SECTORWALK_DATA@ (inside a JSON script element) and
// @SECTORWALK_MODULE@ (inside a script element).
#pragma once

#include <string>

// What goes into the page's data, every file as its bytes.
struct PageData {
    std::string title;
    std::string map;
    std::string vertex_shader;
    std::string fragment_shader;
    std::string ball_texture;
    std::string map_texture;
};

// The template with its places filled in one pass, so nothing put in is read
// for places again: the title as HTML text, the data as JSON with each file
// in base64 and the module as it is. False with the reason when the
// template lacks a place, or the module would end its script element early.
bool fillPageTemplate(const std::string& shell, const std::string& module, const PageData& data,
                      std::string& page, std::string& error);

// RFC 4648 base64, padded.
std::string base64(const std::string& bytes);
