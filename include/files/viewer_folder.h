// The viewer's folder: it reads the map, its two shaders and its textures one
// level above the folder it runs in (map.txt, vertexshader.glsl,
// fragmentshader.glsl, sources/textures/), which is why it runs from build/.
// Here: finding those data files for a map, and the programs beside this one
// (files/viewer_run.h runs the viewer in a folder laid out that way).
#pragma once

#include <string>
#include <vector>

// The data files, relative to a data folder, as the viewer reads them.
inline const char* const VERTEX_SHADER = "vertexshader.glsl";
inline const char* const FRAGMENT_SHADER = "fragmentshader.glsl";
inline const char* const BALL_TEXTURE = "sources/textures/w65b_2.png";
inline const char* const MAP_TEXTURE = "sources/textures/brks_y.png";

// The file CMake writes beside the programs of a build tree, naming the
// repository it was configured from: the programs of that tree alone also
// look there. Nothing installs it.
inline const char* const BUILD_TREE_MARKER = "sectorwalk-build-tree";

// The four files of a view, as found.
struct ViewerData {
    std::string vertex_shader;
    std::string fragment_shader;
    std::string ball_texture;
    std::string map_texture;
};

// Where the data of the map at `mapPath` is looked for, in order: beside the
// map, then the data that came with the running program: share/sectorwalk/
// beside the folder of an installed program, and the repository for the
// programs of a build tree alone (BUILD_TREE_MARKER). An empty map path looks only in the
// program's data.
std::vector<std::string> dataFolders(const std::string& mapPath);

// The first of `folders` holding `relative` (e.g. VERTEX_SHADER) as a regular
// file; empty when none does, `lookedAt` then listing the paths tried.
std::string findDataFile(const std::vector<std::string>& folders, const std::string& relative,
                         std::string& lookedAt);

// All four files from `folders`. For each one missing, a line "no FILE:
// looked for PATHS" in `missing`; false when there is any.
bool findViewerData(const std::vector<std::string>& folders, ViewerData& data,
                    std::vector<std::string>& missing);

// The web viewer a page is made of, relative to its folder: the page's
// template and the module with its WebAssembly.
inline const char* const WEB_PAGE_TEMPLATE = "web/page.html";
inline const char* const WEB_MODULE = "web/sectorwalk.js";

// Where the running program's web viewer is looked for: share/sectorwalk/
// beside the folder of an installed program, and the build tree (where the
// build makes web/) for the programs of the build tree alone.
std::vector<std::string> webViewerFolders();

// A program built or installed beside the running one (the viewer beside
// sectormap or sectoredit); empty when the running program's own path is
// unknown.
std::string programBeside(const std::string& name);
