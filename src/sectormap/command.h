// What sectormap's commands share: their options, the exit statuses, and the
// ways results and failures leave the program.
//
// Results go to standard output or to the file of -o; errors go to standard
// error, one line starting "sectormap: ".
#pragma once

#include "files/viewer_folder.h"

#include <functional>
#include <string>
#include <vector>

constexpr int EXIT_OK = 0;
constexpr int EXIT_ERRORS_FOUND = 1;
constexpr int EXIT_UNUSABLE = 2;

struct Options {
    std::string map;
    std::string output; // empty: standard output
    float x = 0.0f;
    float z = 0.0f;
    std::vector<float> eye;
    float yaw = -90.0f;
    bool yaw_given = false;
    float pitch = 0.0f;
    float fov = 90.0f;
    std::string size = "800x600";
    std::string data;
    std::string title; // page: the page's title (default: the map's file name)
    bool strict = false;   // check: warnings count like errors for the exit status
    std::vector<float> at; // shot: the map point the player stands on
    float facing = 0.0f;   // shot: degrees clockwise from -y
    bool check = false;    // fmt --check
    bool in_place = false; // fix --in-place
    std::vector<std::string> maps;  // check: MAP...
    std::string format = "text";    // check: text, json or junit
    std::vector<std::string> paths; // diff: A B, or git's arguments; merge: BASE OURS THEIRS
    std::string svg;                // diff --svg
    bool git_driver = false;        // diff --git-driver
    std::string name;               // merge --name: the real path, for messages
};

// `text` is a finite float, written whole, with nothing around it.
bool mapCoordinate(const std::string& text);

// "WIDTHxHEIGHT", each a decimal number from 1 to `limit`: true with the two.
bool pictureSize(const std::string& text, int limit, int& width, int& height);

// The status of `print`, once what it put on standard output has been
// written; when that could not be (a full disk), the reason, and the status
// of an unusable input.
int printed(const std::function<int()>& print);

// Prints the reason and gives the exit status of an unusable input.
int fail(const std::string& reason);

// Prints "sectormap: warning: TEXT".
void warn(const std::string& text);

// Why `path` must not be written (one of `inputs`, or what writeRefusal
// says), or empty when it may.
std::string overwriteRefusal(const std::string& path, const std::vector<std::string>& inputs);

// Writes one result: to standard output, or to the -o file as
// writeFileAtomically writes, through a link. Refuses to write over any of
// the command's inputs; a warning of the write is printed.
bool emit(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
          std::string& error);

struct MapState;

// The map must load into `map` as the viewer loads it. A refusal's reason is
// the checker's first error, which names the line and the value at fault.
bool loadUsableMap(const std::string& path, MapState& map, std::string& reason);

// Where a data file of the viewer's layout (`relative`, e.g. VERTEX_SHADER) is
// found: in the --data folder when one is given; otherwise beside the map, as
// the viewer lays its files out, then in the data that came with the program
// (share/sectorwalk/ beside the folder of an installed program, the
// repository for a build tree). Empty when it is in none; `lookedAt` then
// lists the paths tried.
std::string findDataFile(const Options& o, const std::string& relative, std::string& lookedAt);
namespace doc {
struct Document;
}

// Opens the map as a document that can be written: one the viewer loads and
// whose walls fit the table. `text` gets the file's bytes.
bool openWritableDocument(const std::string& path, doc::Document& document, std::string& text,
                          std::string& reason);

// All four data files of a view, found as findDataFile finds each. When any
// is missing, prints a line for each ("no FILE: looked for PATHS") and gives
// the exit status of an unusable input; EXIT_OK otherwise.
int findViewData(const Options& o, ViewerData& data);

namespace CLI {
class App;
}

// One command of sectormap: `options` declares its arguments (MAP among them)
// on its subcommand, writing into the one Options; `run` runs it once the
// command line is parsed and gives the exit status.
struct Command {
    const char* name;
    const char* help; // the line of `sectormap --help`
    void (*options)(CLI::App& command, Options& o);
    int (*run)(const Options& o);
};

// Every command, in the order `sectormap --help` lists them.
const std::vector<Command>& commandTable();

int runCheck(const Options& o);
int runWhere(const Options& o);
int runObj(const Options& o);
int runSvg(const Options& o);
int runShot(const Options& o);
int runFmt(const Options& o);
int runFix(const Options& o);
int runWalk(const Options& o);
int runDiff(const Options& o);
int runMerge(const Options& o);
int runPage(const Options& o);
