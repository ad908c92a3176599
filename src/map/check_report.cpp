/*
 * Turns the results for a list of maps into one JSON array or one JUnit XML document. The JSON has
 * an object for each diagnostic, the XML a test case for each map; in both, a null check stands
 * for a map without a result and its reason is written as an error. Since a diagnostic carries a
 * line number but no wall or sector, the JSON side searches the line tables kept in the check to
 * find them again.
 */
#include "map/check_report.h"

#include "svg_text.h"

#include <cstdio>

namespace {

// The sector slot or wall number whose record is on `line`, or -1.
long sector_on(const MapCheck& check, long line) {
    // Starts at 1, because slot 0 belongs to no record. Lines of records that failed to convert
    // are found too, as their line was stored all the same.
    for (std::size_t s = 1; s < check.map.sectors.count && s < SECTOR_CAPACITY; ++s) {
        if (check.sector_line[s] == line) {
            return static_cast<long>(s);
        }
    }
    return -1;
}

long wall_on(const MapCheck& check, long line) {
    for (std::size_t w = 0; w < check.map.walls.count && w < WALL_CAPACITY; ++w) {
        if (check.wall_line[w] == line) {
            return static_cast<long>(w);
        }
    }
    return -1;
}

// The first sector slot whose range of walls holds wall `w`, or -1.
long sector_of(const MapCheck& check, long w) {
    for (std::size_t s = 1; s < check.map.sectors.count && s < SECTOR_CAPACITY; ++s) {
        const Sector& sector = check.map.sectors.items[s];
        const std::size_t wall = static_cast<std::size_t>(w);
        // Testing the lower end first keeps the subtraction from wrapping. With first_wall 4 and
        // wall_count 4, wall 7 gives 3 < 4 and is inside, wall 8 gives 4 and is not. The range is
        // the one written in the file, without the shift that find_shifts may apply.
        if (wall >= sector.first_wall && wall - sector.first_wall < sector.wall_count) {
            return static_cast<long>(s);
        }
    }
    return -1;
}

using map_svg::json;

const char* severity_name(Severity s) {
    return s == Severity::Error ? "error" : "warning";
}

} // namespace

std::string json_report(const std::vector<CheckedMap>& maps) {
    std::string out = "[";
    bool first = true;
    // Puts the separator before each object but the first, so no comma trails at the end.
    auto item = [&](const std::string& fields) {
        out += (first ? "\n  {" : ",\n  {") + fields + "}";
        first = false;
    };
    for (const CheckedMap& m : maps) {
        const std::string file = "\"file\": " + json(m.path);
        if (m.check == nullptr) {
            item(file + ", \"line\": 0, \"severity\": \"error\", \"what\": " + json(m.reason));
            continue;
        }
        for (std::size_t i = 0; i < m.check->diagnostics.size(); ++i) {
            const Diagnostic& d = m.check->diagnostics[i];
            std::string fields = file + ", \"line\": " + std::to_string(d.line) +
                                 ", \"severity\": \"" + severity_name(d.severity) +
                                 "\", \"what\": " + json(d.text);
            const long w = wall_on(*m.check, d.line);
            // A wall's line leads to its sector through the sector's range, any other line
            // straight to a sector record. A wall in no range gets a "wall" field without a
            // "sector".
            if (const long s = w >= 0 ? sector_of(*m.check, w) : sector_on(*m.check, d.line);
                s >= 0) {
                fields += ", \"sector\": " + std::to_string(s);
            }
            if (w >= 0) {
                fields += ", \"wall\": " + std::to_string(w);
            }
            // Fixes pair with diagnostics by index, so the diagnostics must not be reordered after
            // the fixes were made. The list may be shorter, or empty.
            if (i < m.fixes.size() && !m.fixes[i].empty()) {
                fields += ", \"fix\": " + json(m.fixes[i]);
            }
            item(fields);
        }
    }
    // With no objects this closes the bracket at once and gives "[]".
    return out + (first ? "]\n" : "\n]\n");
}

// With strict, warnings fail a map as errors do; without it they are listed in system-out and the
// map passes.
std::string junit_report(const std::vector<CheckedMap>& maps, bool strict) {
    std::size_t failures = 0, errors = 0;
    std::string cases;
    for (const CheckedMap& m : maps) {
        const std::string name = map_svg::xml(m.path);
        cases += "    <testcase classname=\"sectormap.check\" name=\"" + name + "\">\n";
        if (m.check == nullptr) {
            ++errors;
            cases += "      <error message=\"" + map_svg::xml(m.reason) + "\"/>\n";
        } else {
            std::string failing, passing;
            std::size_t count = 0;
            for (const Diagnostic& d : m.check->diagnostics) {
                // Escaped here, so the collected lines can go into the XML as they are.
                const std::string line = map_svg::xml(format_diagnostic(m.path.c_str(), d)) + "\n";
                if (d.severity == Severity::Error || strict) {
                    failing += line;
                    ++count;
                } else {
                    passing += line;
                }
            }
            // A map with 1 error and 2 warnings fails with "1 problem", or with "3 problems" under
            // strict. The type is "warning" only when strict fails a map that has no errors.
            if (count > 0) {
                ++failures;
                cases += "      <failure message=\"" + std::to_string(count) +
                         (count == 1 ? " problem" : " problems") + "\" type=\"" +
                         (m.check->count(Severity::Error) > 0 ? "error" : "warning") + "\">" +
                         failing + "</failure>\n";
            }
            if (!passing.empty()) {
                cases += "      <system-out>" + passing + "</system-out>\n";
            }
        }
        cases += "    </testcase>\n";
    }
    // Put together last, because the suite's attributes hold totals that the loop had to count
    // first.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
           "  <testsuite name=\"sectormap check\" tests=\"" +
           std::to_string(maps.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\">\n" + cases +
           "  </testsuite>\n</testsuites>\n";
}
