/*
 * Keeps the editor's preferences as lines of text, a name and a value each, and turns them back
 * into a Preferences. Loading never fails outright: a file that is absent or refused gives the
 * defaults, with a message in the second case. Saving makes the folder if needed and writes the
 * whole text anew. The recent files are the one part merged with what is on disk, so
 * save_merged_preferences() reads the file again before it writes. An empty path from
 * preferences_path() means there is nowhere to keep them, and both loading and saving check for
 * it.
 */
#include "editor/preferences.h"

#include "editor/shaping.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "map/float_text.h"
#include "plan/view.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

namespace {

const char* const HEADER = "# sectoredit preferences 1";
// Far above any real file: ten paths and a few numbers.
constexpr std::size_t PREFERENCES_LIMIT = 1 << 20;
constexpr int MAX_WINDOW_SIDE = 1 << 15;

bool parse_number(const std::string& text, double& value) {
    std::istringstream in(text);
    in >> value;
    // The whole text has to be one finite number: "0.5x" and an empty text are refused. fail() is
    // tested first because reading "0.5" already reaches the end, and skipping spaces after that
    // can itself set the fail flag.
    return !in.fail() && (in >> std::ws).eof() && std::isfinite(value);
}

bool parse_ints(const std::string& text, int (&values)[4]) {
    std::istringstream in(text);
    // After one failed read the following ones fail too, so a single test after the loop covers
    // all four. A fifth number or one too large for an int is refused as well.
    for (int& value : values) {
        in >> value;
    }
    return !in.fail() && (in >> std::ws).eof();
}

bool make_folder(const std::string& folder, std::string& error) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return true;
    }
    const std::size_t slash = folder.find_last_of('/');
    // Parents are made first: if only /a exists, /a/b/c makes /a/b and then itself. The test for
    // slash > 0 ends the recursion below the root.
    if (slash != std::string::npos && slash > 0 && !make_folder(folder.substr(0, slash), error)) {
        return false;
    }
    // EEXIST is no failure, as another process may have made the folder since the stat above. The
    // mode gives access to the owner alone.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A recent file's name as a line of the file: a backslash is "\\\\", a
// control character (a line break in a name) "\\n", "\\t", "\\r" or
// "\\xHH". Read back, a backslash before anything else is kept as it is,
// as older files wrote names.
std::string escaped(const std::string& name) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        // A plain char may be signed, and the bytes of a UTF-8 name would then be negative and
        // pass for control characters. As unsigned they are 0x80 or more and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += std::string("\\x") + HEX[byte >> 4] + HEX[byte & 15];
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string& text) {
    const auto hex = [](char c) {
        // Only capital digits count, as escaped() writes no others; "\x1b" in lower case stays as
        // it stands.
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // At the end of the text next is a null character, which matches no escape, so a lone last
        // backslash is kept.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '\\') {
            out += text[i];
        } else if (next == '\\' || next == 'n' || next == 't' || next == 'r') {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
            // Both characters are used up together. Otherwise the second of two backslashes could
            // join a following n and become a line break.
            ++i;
        } else if (next == 'x' && i + 3 < text.size() && hex(text[i + 2]) >= 0 &&
                   hex(text[i + 3]) >= 0) {
            // For "\x1B" this is 1 * 16 + 11 = 27. The 3 added here and the loop's own step pass
            // over all four characters.
            out += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// A value that is not an absolute path counts as unset, so a relative configHome falls back to
// home.
std::string preferences_path(const char* configHome, const char* home) {
    std::string base;
    if (configHome != nullptr && configHome[0] == '/') {
        base = configHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/sectoredit/preferences";
}

std::string write_preferences(const Preferences& p) {
    std::ostringstream out;
    out << HEADER << "\n";
    if (p.window) {
        out << "window " << p.window->x << " " << p.window->y << " " << p.window->width << " "
            << p.window->height << "\n";
    }
    out << "preview_share " << floatText(p.previewShare) << "\n";
    out << "preview_shown " << (p.previewVisible ? 1 : 0) << "\n";
    if (p.gridStep) {
        // The stream's usual six significant digits write every power of two from 1/64 (0.015625)
        // to 64 exactly. That matters because the reader accepts only exact steps.
        out << "grid_step " << *p.gridStep << "\n";
    }
    out << "height_step " << floatText(p.heightStep) << "\n";
    for (const std::string& path : p.recent) {
        // Escaped, so that a name with a line break in it is one line.
        out << "recent " << escaped(path) << "\n";
    }
    return out.str();
}

bool read_preferences(const std::string& text, Preferences& out, std::string& reason) {
    // Everything is read into a local value and handed over at the end, so a refused file leaves
    // out as it was. If a setting is repeated, the last line wins.
    Preferences read;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    if (!std::getline(in, line) || line != HEADER) {
        reason = "line 1: not \"" + std::string(HEADER) + "\"";
        return false;
    }
    ++number;
    while (std::getline(in, line)) {
        ++number;
        const auto refuse = [&](const std::string& why) {
            reason = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        // Only the first space separates, so a path with spaces in it stays whole.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        double x = 0.0;
        if (name == "window") {
            int v[4] = {};
            if (!parse_ints(value, v) || v[2] <= 0 || v[3] <= 0 || v[2] > MAX_WINDOW_SIDE ||
                v[3] > MAX_WINDOW_SIDE) {
                return refuse("the window is not \"X Y WIDTH HEIGHT\" with a size from 1 to " +
                              std::to_string(MAX_WINDOW_SIDE));
            }
            read.window = WindowPlace{v[0], v[1], v[2], v[3]};
        } else if (name == "preview_share") {
            if (!parse_number(value, x) || x < 0.0 || x > 1.0) {
                return refuse("the preview's share is not a number from 0 to 1");
            }
            read.previewShare = float(x);
        } else if (name == "preview_shown") {
            if (value != "0" && value != "1") {
                return refuse("preview_shown is neither 0 nor 1");
            }
            read.previewVisible = value == "1";
        } else if (name == "grid_step") {
            // A step is valid when clamping leaves it unchanged: 4 passes, while 3 or 128 would
            // come back as something else and is refused.
            if (!parse_number(value, x) || plan::clamped_grid(x) != x) {
                return refuse("the grid step is not a power of two from 1/64 to 64");
            }
            read.gridStep = x;
        } else if (name == "height_step") {
            if (!parse_number(value, x) || x <= 0.0 || x > MAX_HEIGHT_STEP) {
                return refuse("the height step is not a number above 0 and at most 1000");
            }
            read.heightStep = float(x);
        } else if (name == "recent") {
            const std::string path = unescaped(value);
            if (path.empty() || path[0] != '/') {
                return refuse("a recent file is not an absolute path");
            }
            // Repeated paths and those past the limit are dropped without refusing the file; the
            // first mention keeps its place.
            if (read.recent.size() < MAX_RECENT_FILES &&
                std::find(read.recent.begin(), read.recent.end(), path) == read.recent.end()) {
                read.recent.push_back(path);
            }
        } else {
            return refuse("no preference is named \"" + name + "\"");
        }
    }
    out = std::move(read);
    return true;
}

Preferences load_preferences(const std::string& path, std::string& problem) {
    problem.clear();
    Preferences preferences;
    if (path.empty()) {
        problem = "no preferences are kept: neither XDG_CONFIG_HOME nor HOME names a folder";
        return preferences;
    }
    struct stat info {};
    // An absent file is an ordinary first start and no problem to report. lstat looks at the link
    // itself, so a link whose target is gone is not taken for an absent file.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        return preferences;
    }
    std::string text;
    ReadFailure failure;
    std::string reason;
    // A write goes through a link to a file, and never over a folder or a device.
    bool kept = false;
    // When either step fails, preferences still holds the defaults, and those are returned with
    // the problem.
    if (!readRegularFile(path, PREFERENCES_LIMIT, text, failure)) {
        reason = failure.message(path);
        kept = failure.kind == ReadFailure::NOT_REGULAR;
    } else if (!read_preferences(text, preferences, reason)) {
        reason = path + ": " + reason;
    } else {
        return preferences;
    }
    problem = "ignoring the preferences: " + reason +
              (kept ? " (it is left as it is, and no preferences are kept until it is removed)"
                    : " (the file is replaced at the next write)");
    return preferences;
}

bool save_preferences(const std::string& path, const Preferences& preferences, std::string& error) {
    if (path.empty()) {
        error = "no folder for the preferences (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    // The path must contain a folder part, as the ones from preferences_path() do.
    if (!make_folder(path.substr(0, path.find_last_of('/')), error)) {
        return false;
    }
    std::string warning;
    return writeFileAtomically(path, write_preferences(preferences), Link::WriteThrough, error,
                               warning);
}

bool save_merged_preferences(const std::string& path, Preferences& preferences,
                             const std::vector<std::string>& removed, std::string& error) {
    std::string problem;
    // The file is read again so that recent files another running editor has added survive this
    // write. A problem with it is not reported here; its list is then simply empty. The caller's
    // own list takes the merged result even if the save fails.
    const Preferences onDisk = load_preferences(path, problem);
    preferences.recent = merge_recent(preferences.recent, onDisk.recent, removed);
    return save_preferences(path, preferences, error);
}

void add_recent(std::vector<std::string>& recent, const std::string& path) {
    // Removing the path first moves a known file to the front instead of listing it twice: adding
    // b to a, b, c gives b, a, c.
    remove_recent(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > MAX_RECENT_FILES) {
        recent.resize(MAX_RECENT_FILES);
    }
}

void remove_recent(std::vector<std::string>& recent, const std::string& path) {
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
}

std::vector<std::string> merge_recent(const std::vector<std::string>& ours,
                                      const std::vector<std::string>& theirs,
                                      const std::vector<std::string>& removed) {
    // Our entries come first and in our order. With ours a, b, theirs b, c, d and c removed, the
    // result is a, b, d; without the removed list, c would come back from the disk.
    std::vector<std::string> merged = ours;
    for (const std::string& path : theirs) {
        if (merged.size() < MAX_RECENT_FILES &&
            std::find(merged.begin(), merged.end(), path) == merged.end() &&
            std::find(removed.begin(), removed.end(), path) == removed.end()) {
            merged.push_back(path);
        }
    }
    return merged;
}
