// Files the programs read whole: a map, the editor's recovery file, a texture.
// Only a regular file is read, and only up to a size the caller gives: what
// is not one is refused before it is read, so that a FIFO with no writer
// never blocks and /dev/zero never streams without end. The type is taken
// from the open file, not only from the path, so nothing swapped in between
// is read.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// The largest map file read. A full map (31 sectors, 128 walls) with a
// comment of a whole line on every record is some hundred KB; the bound is
// far above that and only stops what is no map.
constexpr std::size_t MAP_FILE_LIMIT = std::size_t{64} << 20;

struct ReadFailure {
    enum Kind {
        CANNOT_OPEN, // missing, no permission, a bad path
        NOT_REGULAR, // a folder, a FIFO, a device, a socket
        TOO_LARGE,   // over the limit
        READ_ERROR,  // a read failed, at the start or part way
    } kind = CANNOT_OPEN;
    // The system's words ("Is a directory") or ours ("a FIFO, not a regular file").
    std::string reason;

    // "cannot open PATH: REASON", or "cannot read PATH: REASON" for the others.
    std::string message(const std::string& path) const;
};

// The whole regular file at `path` (through links), NULs and all, when it
// is at most `limit` bytes. False with the failure, and `bytes` empty,
// otherwise.
bool readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                     ReadFailure& failure);

// readRegularFile for a map file, with MAP_FILE_LIMIT; a file over it is
// said to be larger than a map file may be.
bool readMapFile(const std::string& path, std::string& bytes, ReadFailure& failure);

// What a file of this type is instead of a regular file: "Is a directory"
// (the system's words, as a read of one says), "a FIFO, not a regular file", ...
std::string notRegularFile(mode_t mode);
