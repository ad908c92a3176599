// What the editor keeps between runs: the window's place and size, the
// share of the preview beside the plan and whether it shows, the grid step
// the author chose, the height step, and the recent files. They live in
// $XDG_CONFIG_HOME/sectoredit/preferences (or ~/.config/sectoredit/), a
// text file of "name value" lines under a first line that names it.
//
// A file that cannot be read or does not read whole as preferences is
// ignored (the caller says so in one line) and replaced at the next write,
// but for a folder or a device in its place, which no write replaces: the
// editor always starts. Recent files' names are written escaped (a
// backslash and control characters), so that a line break in one keeps it
// one line. Writes are atomic, so a crash part way leaves the old file or
// the new one.
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr std::size_t MAX_RECENT_FILES = 10;

struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Preferences {
    std::optional<WindowPlace> window;
    float previewShare = 0.5f;
    bool previewVisible = true;
    std::optional<double> gridStep; // none: each map takes the step that suits its view
    float heightStep = 0.25f;
    std::vector<std::string> recent; // absolute paths, the most recent first
};

// The preferences file for these values of XDG_CONFIG_HOME and HOME (either
// may be null); a relative XDG_CONFIG_HOME counts as unset. Empty when
// neither names a folder.
std::string preferences_path(const char* configHome, const char* home);

std::string write_preferences(const Preferences& preferences);
// False with the reason ("line 3: ...") when `text` is no preferences file
// of this editor's; `out` is then left as it was.
bool read_preferences(const std::string& text, Preferences& out, std::string& reason);

// The preferences at `path`: the defaults when there is no file, and when
// the file cannot be used, with `problem` saying why in a line of its own.
Preferences load_preferences(const std::string& path, std::string& problem);
// Writes them atomically, making the folder when it is missing.
bool save_preferences(const std::string& path, const Preferences& preferences, std::string& error);

// save_preferences, but another editor may have written the file since this
// one read it: the recent files in it are merged into `preferences.recent`
// first (merge_recent, leaving out `removed`), as written.
bool save_merged_preferences(const std::string& path, Preferences& preferences,
                             const std::vector<std::string>& removed, std::string& error);

// `path` goes first, once; the list keeps MAX_RECENT_FILES.
void add_recent(std::vector<std::string>& recent, const std::string& path);
void remove_recent(std::vector<std::string>& recent, const std::string& path);
// Another editor may have written the file since this one read it: its
// recent files are kept after this one's, but for those this one removed.
std::vector<std::string> merge_recent(const std::vector<std::string>& ours,
                                      const std::vector<std::string>& theirs,
                                      const std::vector<std::string>& removed);
