// sectormap: the map author's companion to the viewer. It reads maps exactly as
// the viewer does and checks, queries, exports or renders them.
//
// Results go to standard output or to the file of -o; errors go to standard
// error. Exit status: 0 success, 1 check found errors, 2 the map cannot be read
// or the command line is wrong.
#include "map.h"
#include "map_check.h"
#include "map_export.h"
#include "offscreen.h"
#include "output_file.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_ERRORS_FOUND = 1;
// Besides unreadable maps and bad arguments, fail returns this for a refused or failed write, a
// failed render and a PNG that cannot be encoded.
constexpr int EXIT_UNUSABLE = 2;

// The data files of a view, relative to the data folder, as the viewer reads them.
const char* const VERTEX_SHADER = "vertexshader.glsl";
const char* const FRAGMENT_SHADER = "fragmentshader.glsl";
const char* const BALL_TEXTURE = "sources/textures/w65b_2.png";
// Used by two commands: obj writes its path into the material file, and shot guards it against
// being overwritten.
const char* const MAP_TEXTURE = "sources/textures/brks_y.png";

// One object serves all the commands: main binds each command's options to these fields, so a
// field whose option is not given keeps the default here.
struct Options {
    std::string map;
    std::string output; // empty: standard output
    float x = 0.0f;
    float z = 0.0f;
    // Empty leaves ShotView's own eye in place; otherwise runShot insists on exactly three
    // numbers.
    std::vector<float> eye;
    float yaw = -90.0f;
    float pitch = 0.0f;
    float fov = 90.0f;
    // Kept as text until runShot splits it and checks the range.
    std::string size = "800x600";
    // Empty means the folder that holds the map.
    std::string data;
};

// Returns the exit status as well as printing, so that a command can end with "return fail(...)".
int fail(const std::string& reason) {
    std::cerr << "sectormap: " << reason << std::endl;
    return EXIT_UNUSABLE;
}

// Why `path` must not be written, or empty when it may.
std::string overwriteRefusal(const std::string& path, const std::vector<std::string>& inputs) {
    const std::string input = overwrittenInput(path, inputs);
    return input.empty() ? "" : "refusing to write " + path + " over the input " + input;
}

// Writes one result: to standard output, or to the -o file through a
// temporary beside it. Refuses to write over any of the command's inputs.
bool emit(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs,
          std::string& error) {
    if (path.empty()) {
        // The flush comes before the test because a write error may only show once the buffered
        // bytes really go out.
        std::cout << bytes << std::flush;
        if (!std::cout) {
            error = "cannot write standard output";
            return false;
        }
        return true;
    }
    // The caller's error doubles as the test here: an empty refusal leaves it empty and the write
    // goes ahead.
    error = overwriteRefusal(path, inputs);
    if (!error.empty()) {
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

// The map must load as the viewer loads it. Checking first gives the reason
// of a refusal as one line, and keeps the loader's own messages, which are
// the viewer's, off standard output.
bool loadUsableMap(const std::string& path, MapCheck& check, std::string& reason) {
    // False here means there is nothing to diagnose; problems inside a readable map arrive as
    // diagnostics instead, and the loop below looks through those.
    if (!check_map(path.c_str(), check, reason)) {
        return false;
    }
    // Only the first error becomes the reason, and diagnostics of lesser severity do not stop the
    // load.
    for (const Diagnostic& d : check.diagnostics) {
        if (d.severity == Severity::Error) {
            reason = format_diagnostic(path.c_str(), d);
            return false;
        }
    }
    // The loader has the last word even when the check found no error. Its success also fills the
    // global state that runWhere reads afterwards, so queries must come after this call.
    if (!load_map(path.c_str())) {
        reason = path + ": the viewer refuses this map";
        return false;
    }
    return true;
}

// Uses check_map alone rather than loadUsableMap, since a map with errors is just what this
// command has to describe.
int runCheck(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!check_map(o.map.c_str(), check, reason)) {
        return fail(reason);
    }
    std::string report;
    for (const Diagnostic& d : check.diagnostics) {
        report += format_diagnostic(o.map.c_str(), d) + "\n";
    }
    report += format_summary(check) + "\n";
    std::string error;
    // The report is written before the status is chosen, so a failed write gives 2 even for a map
    // with errors.
    if (!emit(o.output, report, {o.map}, error)) {
        return fail(error);
    }
    return check.count(Severity::Error) > 0 ? EXIT_ERRORS_FOUND : EXIT_OK;
}

int runWhere(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!loadUsableMap(o.map, check, reason)) {
        return fail(reason);
    }
    const int slot = get_sector_at(o.x, o.z);
    std::string answer = std::to_string(slot);
    // A negative slot must not index the sectors. The answer is then the bare number, and the exit
    // status is still 0, because finding no sector is a valid result.
    if (slot >= 0) {
        const Sector& s = state.sectors.items[slot];
        answer += " floor " + floatText(s.floor_height) + " ceiling " + floatText(s.ceiling_height);
    }
    std::string error;
    if (!emit(o.output, answer + "\n", {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}

// The material file is named like the OBJ file, with ".mtl" for its extension.
std::string mtlPathFor(const std::string& objPath) {
    // "out/room.obj" gives "out/room.mtl", and a name without an extension gains one.
    return fs::path(objPath).replace_extension(".mtl").string();
}

int runObj(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!loadUsableMap(o.map, check, reason)) {
        return fail(reason);
    }
    std::string error;
    std::string mtlName;
    // On standard output there is no place for a second file, so no material is written and
    // write_obj receives an empty material name.
    if (!o.output.empty()) {
        const std::string mtlPath = mtlPathFor(o.output);
        // With -o room.mtl both names would be the same, and the mesh would replace the material
        // just written.
        if (mtlPath == o.output) {
            return fail("the OBJ file needs a name other than its material file " + mtlPath);
        }
        // Both files are checked before either is written.
        for (const std::string& path : {o.output, mtlPath}) {
            const std::string refusal = overwriteRefusal(path, {o.map});
            if (!refusal.empty()) {
                return fail(refusal);
            }
        }
        // The texture as seen from the material file, so that the two can move together.
        const fs::path texture =
            fs::path(o.data.empty() ? fs::path(o.map).parent_path().string() : o.data) /
            MAP_TEXTURE;
        // Both paths are made absolute so that they can be compared. For a map in maps/ and -o
        // out/room.obj, the texture becomes ../maps/sources/textures/brks_y.png.
        const fs::path mtlFolder = fs::absolute(mtlPath).parent_path();
        std::ostringstream mtl;
        write_mtl(mtl, fs::proximate(fs::absolute(texture), mtlFolder).generic_string());
        // The material goes first, so if it cannot be written no OBJ file is left naming it.
        if (!emit(mtlPath, mtl.str(), {o.map}, error)) {
            return fail(error);
        }
        // The bare file name is enough because the two files share a folder.
        mtlName = fs::path(mtlPath).filename().string();
    }
    std::ostringstream obj;
    write_obj(obj, mtlName);
    if (!emit(o.output, obj.str(), {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}

// Needs only a readable map, not a loadable one: the plan is drawn from the check's results, and
// errors in the map do not change the exit status.
int runSvg(const Options& o) {
    MapCheck check;
    std::string reason;
    if (!check_map(o.map.c_str(), check, reason)) {
        return fail(reason);
    }
    std::ostringstream svg;
    write_svg(svg, check);
    std::string error;
    if (!emit(o.output, svg.str(), {o.map}, error)) {
        return fail(error);
    }
    return EXIT_OK;
}

// Callback for stbi_write_png_to_func: context is the std::string that runShot passes in, and each
// call adds to its end.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Checks the command line before touching the map, then loads, renders, encodes in memory and
// writes last, so a failure on the way leaves the output file untouched.
int runShot(const Options& o) {
    ShotView view;
    if (!o.eye.empty()) {
        if (o.eye.size() != 3) {
            return fail("--eye takes three numbers: X,Y,Z");
        }
        view.eye = {o.eye[0], o.eye[1], o.eye[2]};
    }
    char x = 0;
    char rest = 0;
    // Exactly three conversions must succeed: "800x600" yields 800, x and 600, "800" stops at one,
    // and "800x600px" reaches four through the trailing character. At the upper limit, 16384 x
    // 16384 x 4 bytes is 2^30, which still fits a 32-bit int.
    if (std::sscanf(o.size.c_str(), "%d%c%d%c", &view.width, &x, &view.height, &rest) != 3 ||
        x != 'x' || view.width < 1 || view.height < 1 || view.width > 16384 ||
        view.height > 16384) {
        return fail("--size takes WIDTHxHEIGHT, each 1 to 16384: " + o.size);
    }
    view.yaw = o.yaw;
    view.pitch = o.pitch;
    view.fov = o.fov;
    view.data_dir = o.data.empty() ? fs::path(o.map).parent_path().string() : o.data;
    // A map named without a folder, such as "room.map", has an empty parent path, so the current
    // folder is named outright.
    if (view.data_dir.empty()) {
        view.data_dir = ".";
    }

    MapCheck check;
    std::string reason;
    if (!loadUsableMap(o.map, check, reason)) {
        return fail(reason);
    }
    std::vector<unsigned char> rgba;
    std::string error;
    if (!renderShot(view, rgba, error)) {
        return fail(error);
    }
    std::string png;
    // Four bytes per pixel in tightly packed rows, hence a stride of width * 4.
    if (stbi_write_png_to_func(appendBytes, &png, view.width, view.height, 4, rgba.data(),
                               view.width * 4) == 0) {
        return fail("cannot encode the picture as PNG");
    }
    const fs::path data(view.data_dir);
    // A shot depends on the shaders and textures as well as the map, so -o may not name any of the
    // five.
    const std::vector<std::string> inputs = {
        o.map, (data / VERTEX_SHADER).string(), (data / FRAGMENT_SHADER).string(),
        (data / BALL_TEXTURE).string(), (data / MAP_TEXTURE).string()};
    if (!emit(o.output, png, inputs, error)) {
        return fail(error);
    }
    return EXIT_OK;
}

} // namespace

// Declares the commands, parses the arguments into one Options, and hands it to the run function
// of the command that was given, whose result is the exit status.
int main(int argc, char** argv) {
    CLI::App app{"sectormap: check, query, export and render sector maps as the viewer reads them"};
    // Exactly one command per run; the chain of tests at the end relies on it.
    app.require_subcommand(1);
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

    for (CLI::App* command : {check, where, obj, svg, shot}) {
        command->add_option("MAP", o.map, "the map file")->required();
    }
    where->add_option("X", o.x, "map x")->required();
    where->add_option("Z", o.z, "map y, which is world z")->required();
    for (CLI::App* command : {check, where, obj, svg}) {
        command->add_option("-o,--output", o.output, "write to FILE instead of standard output");
    }
    obj->add_option("--data", o.data, "folder holding sources/textures/ (default: the map's)");
    // Declared apart from the other commands' -o because here it is required.
    shot->add_option("-o,--output", o.output, "the PNG file to write")->required();
    shot->add_option("--eye", o.eye, "eye position X,Y,Z (default 1,1,1)")->delimiter(',');
    shot->add_option("--yaw", o.yaw, "degrees; -90 looks along -z (default)");
    shot->add_option("--pitch", o.pitch, "degrees up, -89 to 89 (default 0)")
        ->check(CLI::Range(-89.0f, 89.0f));
    shot->add_option("--fov", o.fov, "vertical field of view in degrees, 1 to 90 (default 90)")
        ->check(CLI::Range(1.0f, 90.0f));
    shot->add_option("--size", o.size, "picture size WIDTHxHEIGHT (default 800x600)");
    shot->add_option("--data", o.data,
                     "folder holding the shaders and sources/textures/ (default: the map's)");

    const std::vector<CLI::App*> commands = {check, where, obj, svg, shot};
    try {
        // Help is caught first because CallForHelp derives from ParseError and would otherwise be
        // reported as a mistake. Other parse errors go through fail, so they exit with 2 instead
        // of CLI11's own codes.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // If a command was already recognised, the fault lies in its arguments, and the message
        // names that command.
        for (CLI::App* command : commands) {
            if (command->parsed()) {
                return fail(command->get_name() + ": " + e.what());
            }
        }
        const std::string choices = "check, where, obj, svg or shot (see sectormap --help)";
        // Without this test argv[1] below would not be an argument.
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
    // No test is needed: parsing succeeded with one command, and the other four are ruled out
    // above.
    return runShot(o);
}
