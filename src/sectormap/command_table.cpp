// sectormap's commands, one row each: the name, the help line, the command's
// own options and the function that runs it. The order of the rows is the
// order of `sectormap --help`.
#include "command.h"

#include <CLI/CLI.hpp>

namespace {

// CLI11 keeps a reference to the field and fills it during the parse, so the Options given here
// must still exist then. The same goes for the other options below.
void addMap(CLI::App& command, Options& o) {
    command.add_option("MAP", o.map, "the map file")->required();
}

// Returns the option so that a caller can make it required or have another flag exclude it.
CLI::Option* addOutput(CLI::App& command, Options& o,
                       const char* help = "write to FILE instead of standard output") {
    return command.add_option("-o,--output", o.output, help);
}

// For the commands that need shaders as well as textures. The field stays empty when the option is
// absent, and folders() then searches the map's own places instead of one given folder.
void addViewData(CLI::App& command, Options& o) {
    command.add_option("--data", o.data,
                       "folder holding the shaders and sources/textures/ (default: the map's, "
                       "then the program's)");
}

void checkOptions(CLI::App& command, Options& o) {
    // Fills the list o.maps, not o.map as addMap does, because check takes several maps in one
    // run.
    command.add_option("MAP", o.maps, "the map files")->required();
    command.add_flag("--strict", o.strict,
                     "exit status 1 on warnings too, as on errors (for scripts and CI)");
    // No validator is attached: runCheck compares the word itself and refuses an unknown one with
    // the status of an unusable input.
    command.add_option("--format", o.format,
                       "text (default: one line a problem, then one summary line), json (an "
                       "array, one object a problem) or junit (JUnit XML, a test case a map)");
    addOutput(command, o);
}

void diffOptions(CLI::App& command, Options& o) {
    // One positional collects all the paths in order. The number expected depends on --git-driver,
    // so it is not fixed here.
    command.add_option("A B", o.paths, "the two maps (with --git-driver: git's seven arguments)")
        ->required();
    command.add_option("--svg", o.svg, "also draw the plan of B, what changed marked, as SVG");
    command.add_flag("--git-driver", o.git_driver,
                     "take git's arguments as its external diff driver (diff.NAME.command): "
                     "name PATH, read /dev/null as an empty map, compare a file that is no map "
                     "line by line, exit 0 whenever it could compare");
}

void mergeOptions(CLI::App& command, Options& o) {
    // The three files land in o.paths in the order typed, and only that position tells the
    // ancestor from the two sides.
    command.add_option("BASE OURS THEIRS", o.paths, "the common ancestor and the two sides")
        ->required();
    addOutput(command, o,
              "write to FILE instead of standard output; it may be OURS, as git's merge "
              "driver wants");
    command.add_option("--name", o.name, "the map's real path, for the messages");
}

void whereOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    // CLI11 reads an empty argument as 0.
    const CLI::Validator coordinate(
        [](std::string& text) {
            // A CLI11 validator accepts by returning an empty string; any other text is the error
            // shown. Through mapCoordinate this refuses "", " 3", "12abc" and "nan" during the
            // parse, before the command runs.
            return mapCoordinate(text) ? "" : "not a finite number: '" + text + "'";
        },
        "NUMBER");
    command.add_option("X", o.x, "map x")->required()->check(coordinate);
    command.add_option("Z", o.z, "map y, which is world z")->required()->check(coordinate);
    addOutput(command, o);
}

void objOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    addOutput(command, o);
    // Declared here and not through addViewData because this command's help speaks of textures
    // only. It fills the same o.data, so the folder search works alike.
    command.add_option("--data", o.data,
                       "folder holding sources/textures/ (default: the map's, then the program's)");
}

void svgOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    addOutput(command, o);
}

void shotOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    // Required here, unlike in the other commands: the result is a binary picture, and this
    // command has no default place for it.
    addOutput(command, o, "the PNG file to write")->required();
    // Kept in a variable, like `facing` below, because --eye and --yaw name these options as the
    // ones they cannot be combined with. They have to be declared first. The comma delimiter
    // splits "3,4" into two entries of o.at.
    CLI::Option* at =
        command
            .add_option("--at", o.at,
                        "map point X,Y to stand on, the eye settled at the floor there plus the "
                        "eye height (default: the start point 1,1)")
            ->delimiter(',');
    CLI::Option* facing = command.add_option(
        "--facing", o.facing,
        "degrees clockwise from -y on the plan: 0 (default) up the plan, as the viewer starts, "
        "90 along +x");
    // Gives the eye in world coordinates, three values in o.eye, while --at gives a map point.
    // CLI11 refuses the command line when both are present.
    command.add_option("--eye", o.eye, "eye position X,Y,Z in world coordinates, instead of --at")
        ->delimiter(',')
        ->excludes(at);
    // The default of o.yaw is -90, which a user may also type, so the value cannot show whether
    // the option was used. The callback sets yaw_given when a value is parsed.
    command
        .add_option("--yaw", o.yaw,
                    "degrees, the camera's own: -90 looks along -z; instead of "
                    "--facing")
        ->excludes(facing)
        ->each([&o](const std::string&) { o.yaw_given = true; });
    // The bounds are part of the range: 89 passes and 89.5 ends the parse with an error. The field
    // of view below is checked the same way.
    command.add_option("--pitch", o.pitch, "degrees up, -89 to 89 (default 0)")
        ->check(CLI::Range(-89.0f, 89.0f));
    command.add_option("--fov", o.fov, "vertical field of view in degrees, 1 to 90 (default 90)")
        ->check(CLI::Range(1.0f, 90.0f));
    // Stays text here and has no validator, so a malformed size passes the parse. pictureSize is
    // the helper that splits such text into two numbers.
    command.add_option("--size", o.size, "picture size WIDTHxHEIGHT (default 800x600)");
    addViewData(command, o);
}

void walkOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    addViewData(command, o);
}

void fmtOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    CLI::Option* output = addOutput(command, o);
    // Checking only reports on the file and gives no formatted text, so asking for an output file
    // as well is refused in the parse.
    command.add_flag("--check", o.check, "only tell whether the file is in canonical form")
        ->excludes(output);
}

void fixOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    CLI::Option* output = addOutput(command, o);
    // Both options name where the fixed map goes, so only one may be given. With neither, o.output
    // stays empty, which emit takes as standard output.
    command.add_flag("--in-place", o.in_place, "replace MAP itself (atomically, keeping its mode)")
        ->excludes(output);
}

void pageOptions(CLI::App& command, Options& o) {
    addMap(command, o);
    addOutput(command, o, "write the page to FILE instead of standard output");
    // Left empty when not given, which stands for the map's file name.
    command.add_option("--title", o.title, "the page's title (default: the map's file name)");
    addViewData(command, o);
}

// Each row fills a Command in the order of its members: name, help, options, run. A new command
// needs its run function declared in command.h, an options function above this table and a row
// here. The vector is built during static initialization, so code that runs in another file's
// static initializers must not rely on it.
const std::vector<Command> TABLE = {
    {"check",
     "Report every problem of each map, one line each, then one summary line. Exit status 1 "
     "when the viewer would refuse a map.",
     checkOptions, runCheck},
    {"where",
     "Print the sector under the map point (X, Z): its slot, floor and ceiling, or -1 where "
     "there is none.",
     whereOptions, runWhere},
    {"obj",
     "Export the viewer's mesh as Wavefront OBJ, a group per sector; with -o, also a .mtl file "
     "beside it that points at the map texture.",
     objOptions, runObj},
    {"svg", "Draw the plan of the map as SVG, with every problem that check reports marked.",
     svgOptions, runSvg},
    {"shot", "Render what the viewer would show into a PNG file, with no display.", shotOptions,
     runShot},
    {"walk",
     "Walk the map in the real viewer, from a scratch folder laid out as the viewer reads its "
     "files; the map file and the bundled map are left alone. Exit status: the viewer's.",
     walkOptions, runWalk},
    {"fmt",
     "Print the map in its canonical form, as the editor saves it; with --check, exit 1 and name "
     "the first line that differs when the file is not in that form.",
     fmtOptions, runFmt},
    {"fix",
     "Complete half-made portal pairs, split the walls a portal needs, apply every other "
     "mechanical fix and write the result; one line per change, and one per problem left for "
     "the author, on standard error.",
     fixOptions, runFix},
    {"diff",
     "Say what changed from map A to map B, one change a line, as rooms: added, removed, moved, "
     "reshaped, heights, ids, walls split, portals, the start. Exit status 0 when they are the "
     "same map, 1 when they differ, 2 on trouble.",
     diffOptions, runDiff},
    {"merge",
     "Merge THEIRS's changes since BASE into OURS as rooms and write the result; conflicts on "
     "standard error, THEIRS's side of each kept in the map as comment lines. Exit status 0 "
     "when it merged, 1 on conflicts, 2 on trouble.",
     mergeOptions, runMerge},
    {"page",
     "Write one self-contained web page that walks the map in a browser (WebGL 2): the viewer, "
     "the map, its shaders and its textures in one HTML file that asks the network for nothing.",
     pageOptions, runPage},
};

} // namespace

// Returns a reference to the one table, which lives until the program ends, so callers may keep
// pointers to its rows.
const std::vector<Command>& commandTable() {
    return TABLE;
}
