/*
 * Reads folders into sorted listings and works out paths. list_folder uses is_folder and
 * is_map_name to pick among the names it reads, while absolute_path, current_folder and
 * parent_folder pass their result through tidied. That edits the text alone: a ".." drops the name
 * before it even where that name is a symbolic link. Failures come back as values, such as an
 * error text, "/" or false.
 */
#include "files/folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes A to Z alone, whatever the locale, so the other bytes of a UTF-8 name pass through
// unaltered.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// The absolute path with "." and ".." and empty names taken out.
std::string tidied(const std::string& path) {
    std::vector<std::string> names;
    std::size_t from = 0;
    // A path ending in a slash gets one more round with an empty name, which is skipped:
    // "/a/./b/../c/" leaves a and c, hence "/a/c".
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos) {
            to = path.size();
        }
        const std::string name = path.substr(from, to - from);
        if (name == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        from = to + 1;
    }
    std::string out;
    for (const std::string& name : names) {
        out += "/" + name;
    }
    return out.empty() ? "/" : out;
}

} // namespace

bool is_map_name(const std::string& name) {
    return name.size() > 4 && lowered(name.substr(name.size() - 4)) == ".txt";
}

FolderListing list_folder(const std::string& folder, FileFilter filter) {
    FolderListing listing;
    listing.folder = folder;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        listing.error = "cannot read " + folder + ": " + std::strerror(errno);
        return listing;
    }
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is zeroed here and again after is_folder, whose stat may set it.
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') {
            continue;
        }
        const bool folderHere = is_folder(folder == "/" ? "/" + name : folder + "/" + name);
        if (folderHere || filter == FileFilter::Every || is_map_name(name)) {
            listing.entries.push_back({name, folderHere});
        }
        errno = 0;
    }
    // Entries read before the failure stay in the listing beside the error.
    if (errno != 0) {
        listing.error = "cannot read " + folder + ": " + std::strerror(errno);
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  if (a.folder != b.folder) {
                      return a.folder;
                  }
                  const std::string la = lowered(a.name);
                  const std::string lb = lowered(b.name);
                  // Names equal but for case fall back to their bytes, so "A.txt" comes before
                  // "a.txt" in whatever order the disk gives them.
                  return la != lb ? la < lb : a.name < b.name;
              });
    return listing;
}

std::string absolute_path(const std::string& path, const std::string& base) {
    if (path == "~" || path.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        // With HOME unset or relative, "~" is taken as an ordinary name below base.
        if (home != nullptr && home[0] == '/') {
            return tidied(std::string(home) + path.substr(1));
        }
    }
    if (!path.empty() && path[0] == '/') {
        return tidied(path);
    }
    return tidied(base + "/" + path);
}

std::string current_folder() {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // The buffer doubles from 4096 bytes; the last size tried is 2 MiB.
        if (errno != ERANGE || buffer.size() > (std::size_t{1} << 20)) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return tidied(buffer.c_str());
}

std::string parent_folder(const std::string& folder) {
    return tidied(folder + "/..");
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/maps/a.txt" gives "/maps"; both "/a.txt" and a bare "a.txt" give "/".
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}
