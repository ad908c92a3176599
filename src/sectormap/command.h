// What sectormap's commands share: their options, the exit statuses, and the
// ways results and failures leave the program.
//
// Results go to standard output or to the file of -o; errors go to standard
// error, one line starting "sectormap: ".
#pragma once

#include <string>
#include <vector>

constexpr int EXIT_OK = 0;
constexpr int EXIT_ERRORS_FOUND = 1;
constexpr int EXIT_UNUSABLE = 2;

// The data files of a view, relative to the data folder, as the viewer reads them.
inline const char* const VERTEX_SHADER = "vertexshader.glsl";
inline const char* const FRAGMENT_SHADER = "fragmentshader.glsl";
inline const char* const BALL_TEXTURE = "sources/textures/w65b_2.png";
inline const char* const MAP_TEXTURE = "sources/textures/brks_y.png";

struct Options {
    std::string map;
    std::string output; // empty: standard output
    float x = 0.0f;
    float z = 0.0f;
    std::vector<float> eye;
    float yaw = -90.0f;
    float pitch = 0.0f;
    float fov = 90.0f;
    std::string size = "800x600";
    std::string data;
    bool check = false;    // fmt --check
    bool in_place = false; // fix --in-place
};

// Prints the reason and gives the exit status of an unusable input.
int fail(const std::string& reason);

// Why `path` must not be written, or empty when it may.
std::string overwriteRefusal(const std::string& path, const std::vector<std::string>& inputs);

// Writes one result: to standard output, or to the -o file through a
// temporary beside it. Refuses to write over any of the command's inputs.
bool emit(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
          std::string& error);

struct MapCheck;

// The map must load as the viewer loads it. Checking first gives the reason
// of a refusal as one line, and keeps the loader's own messages, which are
// the viewer's, off standard output.
bool loadUsableMap(const std::string& path, MapCheck& check, std::string& reason);

namespace doc {
struct Document;
}

// Opens the map as a document that can be written: one the viewer loads and
// whose walls fit the table. `text` gets the file's bytes.
bool openWritableDocument(const std::string& path, doc::Document& document, std::string& text,
                          std::string& reason);

int runCheck(const Options& o);
int runWhere(const Options& o);
int runObj(const Options& o);
int runSvg(const Options& o);
int runShot(const Options& o);
int runFmt(const Options& o);
int runFix(const Options& o);
