// sectormap: the map author's companion to the viewer. It reads maps exactly as
// the viewer does and checks, queries, exports or renders them.
//
// Results go to standard output or to the file of -o; errors go to standard
// error. Exit status: 0 success, 1 check found errors, 2 the map cannot be read
// or the command line is wrong.
#include "command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"sectormap: check, query, export and render sector maps as the viewer reads them"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("sectormap ") + SECTORWALK_VERSION);
    Options o;

    CLI::App* check = app.add_subcommand(
        "check", "Report every problem of the map, one line each, then a summary. Exit status 1 "
                 "when the viewer would refuse the map.");
    CLI::App* where = app.add_subcommand(
        "where", "Print the sector under the map point (X, Z): its slot, floor and ceiling, or "
                 "-1 where there is none.");
    CLI::App* obj = app.add_subcommand(
        "obj", "Export the viewer's mesh as Wavefront OBJ, a group per sector; with -o, also a "
               ".mtl file beside it that points at the map texture.");
    CLI::App* svg = app.add_subcommand(
        "svg", "Draw the plan of the map as SVG, with every problem that check reports marked.");
    CLI::App* shot = app.add_subcommand(
        "shot", "Render what the viewer would show into a PNG file, with no display.");
    CLI::App* walk = app.add_subcommand(
        "walk", "Walk the map in the real viewer, from a scratch folder laid out as the viewer "
                "reads its files; the map file and the bundled map are left alone. Exit status: "
                "the viewer's.");
    CLI::App* fmt = app.add_subcommand(
        "fmt", "Print the map in its canonical form, as the editor saves it; with --check, exit "
               "1 and name the first line that differs when the file is not in that form.");
    CLI::App* fix = app.add_subcommand(
        "fix", "Complete half-made portal pairs, split the walls a portal needs, apply every "
               "other mechanical fix and write the result; one line per change, and one per "
               "problem left for the author, on standard error.");

    CLI::App* page = app.add_subcommand(
        "page", "Write one self-contained web page that walks the map in a browser (WebGL 2): "
                "the viewer, the map, its shaders and its textures in one HTML file.");

    for (CLI::App* command : {check, where, obj, svg, shot, walk, fmt, fix, page}) {
        command->add_option("MAP", o.map, "the map file")->required();
    }
    check->add_flag("--strict", o.strict,
                    "exit status 1 on warnings too, as on errors (for scripts and CI)");
    // CLI11 reads an empty argument as 0.
    const CLI::Validator coordinate(
        [](std::string& text) {
            return mapCoordinate(text) ? "" : "not a finite number: '" + text + "'";
        },
        "NUMBER");
    where->add_option("X", o.x, "map x")->required()->check(coordinate);
    where->add_option("Z", o.z, "map y, which is world z")->required()->check(coordinate);
    for (CLI::App* command : {check, where, obj, svg}) {
        command->add_option("-o,--output", o.output, "write to FILE instead of standard output");
    }
    obj->add_option("--data", o.data,
                    "folder holding sources/textures/ (default: the map's, then the program's)");
    shot->add_option("-o,--output", o.output, "the PNG file to write")->required();
    CLI::Option* fmt_output =
        fmt->add_option("-o,--output", o.output, "write to FILE instead of standard output");
    fmt->add_flag("--check", o.check, "only tell whether the file is in canonical form")
        ->excludes(fmt_output);
    CLI::Option* fix_output =
        fix->add_option("-o,--output", o.output, "write to FILE instead of standard output");
    fix->add_flag("--in-place", o.in_place, "replace MAP itself (atomically, keeping its mode)")
        ->excludes(fix_output);
    CLI::Option* at =
        shot->add_option("--at", o.at,
                         "map point X,Y to stand on, the eye settled at the floor there plus the "
                         "eye height (default: the start point 1,1)")
            ->delimiter(',');
    CLI::Option* facing = shot->add_option(
        "--facing", o.facing,
        "degrees clockwise from -y on the plan: 0 (default) up the plan, as the viewer starts, "
        "90 along +x");
    shot->add_option("--eye", o.eye, "eye position X,Y,Z in world coordinates, instead of --at")
        ->delimiter(',')
        ->excludes(at);
    shot->add_option("--yaw", o.yaw,
                     "degrees, the camera's own: -90 looks along -z; instead of "
                     "--facing")
        ->excludes(facing)
        ->each([&o](const std::string&) { o.yaw_given = true; });
    shot->add_option("--pitch", o.pitch, "degrees up, -89 to 89 (default 0)")
        ->check(CLI::Range(-89.0f, 89.0f));
    shot->add_option("--fov", o.fov, "vertical field of view in degrees, 1 to 90 (default 90)")
        ->check(CLI::Range(1.0f, 90.0f));
    shot->add_option("--size", o.size, "picture size WIDTHxHEIGHT (default 800x600)");
    shot->add_option("--data", o.data,
                     "folder holding the shaders and sources/textures/ (default: the map's, then "
                     "the program's)");

    walk->add_option("--data", o.data,
                     "folder holding the shaders and sources/textures/ (default: the map's, then "
                     "the program's)");

    page->add_option("-o,--output", o.output, "write the page to FILE instead of standard output");
    page->add_option("--title", o.title, "the page's title (default: the map's file name)");
    page->add_option("--data", o.data,
                     "folder holding the shaders and sources/textures/ (default: the map's, then "
                     "the program's)");

    const std::vector<CLI::App*> commands = {check, where, obj, svg, shot, walk, fmt, fix, page};
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return printed([&] { return app.exit(e); });
    } catch (const CLI::CallForVersion& e) {
        return printed([&] { return app.exit(e); });
    } catch (const CLI::ParseError& e) {
        for (CLI::App* command : commands) {
            if (command->parsed()) {
                return fail(command->get_name() + ": " + e.what());
            }
        }
        const std::string choices =
            "check, where, obj, svg, shot, walk, fmt, fix or page (see sectormap --help)";
        if (argc < 2) {
            return fail("a command is needed: " + choices);
        }
        const std::string first = argv[1];
        return fail((first[0] == '-' ? "unknown option " : "unknown command ") + first + ": use " +
                    choices);
    }

    if (check->parsed()) {
        return runCheck(o);
    }
    if (where->parsed()) {
        return runWhere(o);
    }
    if (obj->parsed()) {
        return runObj(o);
    }
    if (svg->parsed()) {
        return runSvg(o);
    }
    if (walk->parsed()) {
        return runWalk(o);
    }
    if (fmt->parsed()) {
        return runFmt(o);
    }
    if (fix->parsed()) {
        return runFix(o);
    }
    if (page->parsed()) {
        return runPage(o);
    }
    return runShot(o);
}
