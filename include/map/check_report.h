// The checker's findings for CI servers: one JSON array of problems, or a
// JUnit XML report with a test case a map. Paths and texts are any bytes:
// what is no UTF-8 becomes U+FFFD.
#pragma once

#include "map/check.h"

#include <string>
#include <vector>

struct CheckedMap {
    std::string path;
    const MapCheck* check = nullptr; // null: the map could not be read
    std::string reason;              // why not, when `check` is null
    std::vector<std::string> fixes;  // by diagnostic: the mechanical fix's name, or ""
};

// [{"file", "line", "severity", "what", "sector", "wall", "fix"}, ...]: sector
// (a slot: a wall's is the sector whose range holds it) and wall (its number)
// where the problem's line is a record's, fix where there is one. A map that could not be read is one problem with
// line 0 and severity "error".
std::string json_report(const std::vector<CheckedMap>& maps);

// A test suite "sectormap check" with a test case a map: failed with the
// problems that fail it (errors, and warnings with `strict`), an error where
// the map could not be read, passed otherwise with its warnings as output.
std::string junit_report(const std::vector<CheckedMap>& maps, bool strict);
