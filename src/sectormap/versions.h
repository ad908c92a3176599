// What diff and merge share: a version of a map as git hands it over, and
// the line tools they fall back to for a file that is no map.
#pragma once

#include "document/document.h"
#include "map/check.h"

#include <string>
#include <vector>

// One side of a comparison or a merge.
struct Version {
    std::string path; // the file read
    std::string name; // what messages call it
    std::string bytes;
    doc::Document document;
    // Why it is no map to compare (no text, or a map the viewer refuses),
    // or empty; `problems` are the checker's lines of a refused map.
    std::string refusal;
    std::vector<std::string> problems;
};

// Reads a version; /dev/null is an empty map (git's side of a file that
// does not exist). False, with the reason, when it cannot be read at all.
bool readVersion(const std::string& path, const std::string& name, Version& out,
                 std::string& reason);

// Runs args[0] (found on PATH) with the rest as its arguments, its standard
// output going to ours, or into `captured` when given. Its exit status, or
// -1 with `error` when it could not be run or did not exit.
int runProgram(const std::vector<std::string>& args, std::string* captured, std::string& error);
