/*
 * Loads map files and recovery files from disk and decides whether each can be opened, refused or
 * offered. A FileRead holds what one look at a path found, and the caller keeps it to pass back
 * later, since nothing is remembered here between calls. open_map_file and find_recovery send the
 * bytes through the same stages, first the read, then text_fault, then open_document, and the
 * first stage that fails supplies the reason. After a save, written_file makes the FileRead that
 * compare_with_disk later measures the disk against.
 */
#include "document/map_file.h"

#include "edit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace doc {

namespace {

// Nanoseconds since the epoch in one integer, so that two times compare with a plain <=. The cast
// comes before the multiplication to keep it in 64 bits: 2 s and 5 ns give 2000000005.
std::int64_t modified_of(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

// A missing file, or a path through something that is no folder: nothing there.
bool absent(int error) {
    // Other errors, such as EACCES, do not count as absence: a path that exists but cannot be
    // looked at must not pass for a new file.
    return error == ENOENT || error == ENOTDIR;
}

std::string counts(const Document& d) {
    return edit::plural(d.sectors.size(), "sector", "sectors") + " and " +
           edit::plural(wall_total(d), "wall", "walls");
}

} // namespace

// There are three outcomes: absent (present stays false), refused (present, with error set and no
// bytes), or read (present, with bytes and no error).
FileRead read_file(const std::string& path) {
    FileRead out;
    struct stat info {};
    const bool found = ::stat(path.c_str(), &info) == 0;
    if (!found && absent(errno)) {
        return out;
    }
    // A stat that failed for another reason also gets here; size and modified then keep their
    // defaults, and the reader below is left to find the words.
    out.present = true;
    if (found) {
        out.size = static_cast<std::uint64_t>(info.st_size);
        out.modified = modified_of(info);
    }
    // The shared reader: a regular file only, within the map files' bound,
    // and its words for what it refuses.
    if (std::string reason; !read_map_file(path, out.bytes, reason)) {
        out.error = reason;
        // A refused read carries its reason alone, so compare_with_disk finds two refusals for the
        // same reason equal.
        out.bytes.clear();
    }
    return out;
}

// Describes the file just after a save from the bytes in memory, without reading them back. Only
// the time comes from the disk, and it keeps its default when stat fails.
FileRead written_file(const std::string& path, const std::string& bytes) {
    FileRead out;
    out.present = true;
    out.bytes = bytes;
    out.size = bytes.size();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        out.modified = modified_of(info);
    }
    return out;
}

// Contents decide, not times: a file that was merely touched is Unchanged. When `now` is given it
// receives the fresh read, so the caller need not load the file again.
DiskState compare_with_disk(const std::string& path, const FileRead& read, FileRead* now) {
    FileRead scratch;
    FileRead& found = now != nullptr ? *now : scratch;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && absent(errno)) {
        // Overwrites whatever the caller's FileRead held, so that no earlier contents pass for the
        // present ones.
        found = FileRead{};
        return read.present ? DiskState::Gone : DiskState::Unchanged;
    }
    found = read_file(path);
    if (!found.present) { // gone between the two looks
        return read.present ? DiskState::Gone : DiskState::Unchanged;
    }
    // A file that has appeared where none was read counts as changed, even when it is empty.
    if (!read.present || found.error != read.error || found.bytes != read.bytes) {
        return DiskState::Changed;
    }
    return DiskState::Unchanged;
}

// Returns the first fault with its line counted from 1, or "" with line set to 0. Bytes from 0x80
// up pass, so UTF-8 text is not refused.
std::string text_fault(const std::string& bytes, long& line) {
    line = 1;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xC3 would be negative and fall below 0x20 as a
        // control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            ++line;
        } else if (byte == 0) {
            return "not a text file: line " + std::to_string(line) + " holds a NUL byte";
        } else if ((byte < 0x20 && byte != '\t' && byte != '\v' && byte != '\f' && byte != '\r') ||
                   byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", byte);
            return "not a text file: line " + std::to_string(line) + " holds the control byte " +
                   code;
        }
    }
    line = 0;
    return "";
}

// Returns "" when the folder exists and may be written. The folder of "maps/a.map" is "maps", of
// "a.map" is "." and of "/a.map" is "/".
std::string folder_fault(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return absent(errno) ? "the folder " + folder + " does not exist"
                             : "the folder " + folder + " cannot be used: " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder + " is not a folder";
    }
    // Making a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + folder + " cannot be written: " + std::strerror(errno);
    }
    return "";
}

// A missing file is not a refusal: its kind is New, and reason is then empty unless the folder
// could not take the file.
MapFile open_map_file(const std::string& path) {
    MapFile out;
    out.read = read_file(path);
    if (!out.read.present) {
        out.kind = MapFile::Kind::New;
        out.reason = folder_fault(path);
        return out;
    }
    // Set ahead of the checks, so that each early return below is a refusal; only the last step
    // turns it into Map.
    out.kind = MapFile::Kind::Refused;
    if (!out.read.error.empty()) {
        out.reason = out.read.error;
        return out;
    }
    long line = 0;
    if (const std::string fault = text_fault(out.read.bytes, line); !fault.empty()) {
        out.reason = path + ":" + std::to_string(line) + ": error: " + fault;
        out.diagnostics.push_back({Severity::Error, line, fault});
        return out;
    }
    if (!open_document(out.read.bytes, path, out.document, out.reason)) {
        // Drops what a failed open may have filled in, then checks the text again for its list of
        // diagnostics. The reason stays the one open_document gave.
        out.document = {};
        MapCheck check;
        std::string unused;
        if (check_map_text(out.read.bytes, path.c_str(), check, unused)) {
            out.diagnostics = check.diagnostics;
        }
        return out;
    }
    out.kind = MapFile::Kind::Map;
    return out;
}

// A recovery file is offered only when it is newer than the map, or when there is no map, and
// opens as a map itself. An untouched Recovery means there is nothing to offer.
Recovery find_recovery(const std::string& recoveryPath, const FileRead& mapRead,
                       const Document& map) {
    Recovery out;
    struct stat info {};
    const bool found = ::stat(recoveryPath.c_str(), &info) == 0;
    // Saved at once, because later calls may overwrite errno.
    const int error = found ? 0 : errno;
    if (error == ENAMETOOLONG) {
        // A map's name near the limit: the recovery file's is 9 bytes longer.
        out.kind = Recovery::Kind::Unwritable;
        out.reason = recoveryPath + ": " + std::strerror(error);
        return out;
    }
    if (!found && absent(error)) {
        return out;
    }
    // Equal times count as not newer, so the map wins a tie.
    if (found && mapRead.present && modified_of(info) <= mapRead.modified) {
        return out;
    }
    out.kind = Recovery::Kind::Unusable;
    const FileRead read = read_file(recoveryPath);
    if (!read.error.empty()) {
        out.reason = read.error;
        return out;
    }
    if (read.bytes.empty()) {
        out.reason = recoveryPath + " is empty";
        return out;
    }
    long line = 0;
    if (const std::string fault = text_fault(read.bytes, line); !fault.empty()) {
        out.reason = recoveryPath + ":" + std::to_string(line) + ": error: " + fault;
        return out;
    }
    // Text of another kind (a link to /etc/passwd) opens as a map of nothing.
    if (read.bytes.find("[SECTOR]") == std::string::npos &&
        read.bytes.find("[WALL]") == std::string::npos) {
        out.reason = recoveryPath + " holds no map (no [SECTOR] or [WALL] line)";
        return out;
    }
    if (!open_document(read.bytes, recoveryPath, out.document, out.reason)) {
        out.document = {};
        return out;
    }
    out.kind = Recovery::Kind::Offer;
    out.details.push_back("Written " + local_time_text(read.modified) +
                          (mapRead.present ? ", after the map's last change at " +
                                                 local_time_text(mapRead.modified) + "."
                                           : "; the map has not been saved yet."));
    out.details.push_back("It holds " + counts(out.document) + "; the map " +
                          (mapRead.present ? "holds " + counts(map) + "." : "is new."));
    return out;
}

// Local time to the second, the fraction cut off. The text takes 19 characters and its NUL, well
// within the buffer.
std::string local_time_text(std::int64_t nanoseconds) {
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000LL);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace doc
