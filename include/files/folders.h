// Folders and paths for choosing files: a folder's listing (its folders,
// and its map files or every file), the parent folder, and paths typed
// relative to a folder. Paths are made absolute and tidied by their text
// alone ("a/./b/../c" is "a/c"), as a file browser shows them; nothing here
// writes.
#pragma once

#include <string>
#include <vector>

enum class FileFilter {
    Maps,  // folders, and files named *.txt (in any case)
    Every, // folders and every file
};

struct FolderEntry {
    std::string name;
    bool folder = false; // a folder, or a link to one
};

struct FolderListing {
    std::string folder;
    // Folders first, then files, each by name; hidden names (a leading dot)
    // are left out.
    std::vector<FolderEntry> entries;
    // Why the folder cannot be read ("cannot read FOLDER: Permission
    // denied"); empty when it was read.
    std::string error;
};

FolderListing list_folder(const std::string& folder, FileFilter filter);

// Whether a file of this name is listed as a map.
bool is_map_name(const std::string& name);

// `path` made absolute against the folder `base` (itself absolute), "~"
// and "~/..." against $HOME, with "." and ".." and doubled slashes taken
// out of the text.
std::string absolute_path(const std::string& path, const std::string& base);
// The folder the process runs in ("/" when it cannot be told).
std::string current_folder();
// The folder above an absolute folder ("/" for "/").
std::string parent_folder(const std::string& folder);
// The folder an absolute path is in, and its last name.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);
// Whether `path` is a folder, and whether there is anything at it, both
// through links (a dangling link is nothing).
bool is_folder(const std::string& path);
bool path_exists(const std::string& path);
