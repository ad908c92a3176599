// A map file as the editor holds it: what was read of it, whether the disk
// still holds that, whether it is map text at all, and the recovery file
// beside it. The editor never writes over a file it did not read: a file
// changed by another program is noticed by comparing what is on disk with
// what was read, content deciding (a file touched but unchanged is
// unchanged; one rewritten with its old time and size is not).
#pragma once

#include "document/document.h"
#include "map/check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace doc {

// What was read of a file, and its size and modification time then.
struct FileRead {
    bool present = false; // false: there was nothing at the path
    std::string error; // present but not read: "cannot open PATH: ..." or "cannot read PATH: ..."
    std::string bytes;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch
};

// Reads the file at `path` as maps are read (following links, as a save
// does; a regular file only, within the map files' bound).
FileRead read_file(const std::string& path);

// The file `path` as written just now with `bytes` (after a save).
FileRead written_file(const std::string& path, const std::string& bytes);

enum class DiskState {
    Unchanged, // the disk holds what was read (or there was nothing, and there still is none)
    Changed,   // other bytes, a file where there was none, or one that cannot be read now
    Gone,      // there was a file and there is none
};

// Compares what is at `path` now with `read`; `now` (when given) gets what
// was found, for a reload.
DiskState compare_with_disk(const std::string& path, const FileRead& read, FileRead* now = nullptr);

// Why `bytes` are no map text, with the 1-based line in `line`; empty for
// text. Text holds no NUL and no control character but tab, line feed,
// vertical tab, form feed and carriage return (a PNG has several); bytes
// above 0x7F are text in any 8-bit encoding.
std::string text_fault(const std::string& bytes, long& line);

// Why a new file at `path` could not be saved: its folder does not exist,
// is no folder or cannot be written. Empty when a save can go ahead.
std::string folder_fault(const std::string& path);

// A map file opened for editing.
struct MapFile {
    enum class Kind {
        Map,     // opened: `document` is the file's map
        New,     // no file at the path: a new map, written on the first save
        Refused, // a file that is no map the viewer loads, or no text: kept as it is
    };
    Kind kind = Kind::New;
    Document document;
    FileRead read;
    // Refused: why, one line ("PATH:LINE: error: ..." or "cannot read PATH:
    // ..."). New: what stands in the way of the first save (folder_fault), or
    // empty.
    std::string reason;
    std::vector<Diagnostic> diagnostics; // Refused: the file's problems as the checker lists them
};

MapFile open_map_file(const std::string& path);

// The recovery file beside a map, as it is offered back on opening the map.
struct Recovery {
    enum class Kind {
        None,       // no recovery file newer than the map
        Offer,      // one newer than the map that holds a map
        Unusable,   // one newer than the map that holds no map: reported, not offered
        Unwritable, // none can be written: its name is too long for the file system
    };
    Kind kind = Kind::None;
    Document document; // Offer: the map it holds
    // Offer: when it was written and what it holds against the map, one
    // sentence a line.
    std::vector<std::string> details;
    // Unusable: why it is not offered. Unwritable: why none can be written.
    std::string reason;
};

// `map` is the opened map (empty for a new one) and `mapRead` what was read of it.
Recovery find_recovery(const std::string& recoveryPath, const FileRead& mapRead,
                       const Document& map);

// A modification time as local time, "2024-05-01 14:03:22".
std::string local_time_text(std::int64_t nanoseconds);

} // namespace doc
