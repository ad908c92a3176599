/*
 * Reads whole regular files into memory up to a byte limit and says why when it cannot.
 * readMapFile sets the limit for maps and calls readRegularFile, which checks the path and then
 * the open file before readAll takes the bytes. Failures are recorded through failed, and message
 * later puts the path in front of the reason. After a failure the caller's bytes are empty; after
 * a success the failure is left as it was.
 */
#include "files/input_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole multiples of 1048576 read as MiB, so 2097152 gives "2 MiB" and 1000 gives "1000 bytes".
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t MIB = std::size_t{1} << 20;
    return bytes % MIB == 0 ? std::to_string(bytes / MIB) + " MiB"
                            : std::to_string(bytes) + " bytes";
}

// Returns false in every case, so a caller can record the failure and return it in one statement.
bool failed(ReadFailure& failure, ReadFailure::Kind kind, std::string reason) {
    failure.kind = kind;
    failure.reason = std::move(reason);
    return false;
}

bool readAll(int fd, std::size_t limit, std::size_t expected, std::string& bytes,
             ReadFailure& failure) {
    // One byte past the limit tells a file that grew over it.
    constexpr std::size_t BLOCK = std::size_t{1} << 16;
    // The expected size is only a hint for the reservation; the loop below finds the real end.
    bytes.reserve(expected + 1);
    std::size_t done = 0;
    // With a limit of 10 the first request is for 11 bytes: getting 11 ends the loop as too large,
    // while getting 10 leads to a request for one more, which returns 0 at the end of the file. A
    // request is thus never for zero bytes. The limit must be below the largest size_t, or limit +
    // 1 would wrap.
    while (done <= limit) {
        const std::size_t want = std::min(BLOCK, limit + 1 - done);
        bytes.resize(done + want);
        const ssize_t got = ::read(fd, bytes.data() + done, want);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            return failed(failure, ReadFailure::READ_ERROR, std::strerror(errno));
        }
        if (got == 0) {
            bytes.resize(done);
            return true;
        }
        // A read may give less than asked; only the bytes received count, and the next round
        // writes over the rest.
        done += static_cast<std::size_t>(got);
    }
    bytes.clear();
    return failed(failure, ReadFailure::TOO_LARGE, "larger than " + sizeText(limit));
}

} // namespace

std::string ReadFailure::message(const std::string& path) const {
    return (kind == CANNOT_OPEN ? "cannot open " : "cannot read ") + path + ": " + reason;
}

std::string notRegularFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::strerror(EISDIR);
    }
    const char* what = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : "a special file";
    return std::string(what) + ", not a regular file";
}

bool readRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                     ReadFailure& failure) {
    // The path is looked at first, so that a device is not even opened (some
    // do things when opened); the open file is looked at again, for a path
    // changed in between. O_NONBLOCK keeps the open of a FIFO from waiting
    // for a writer.
    bytes.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return failed(failure, ReadFailure::CANNOT_OPEN, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failed(failure, ReadFailure::NOT_REGULAR, notRegularFile(info.st_mode));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return failed(failure, ReadFailure::CANNOT_OPEN, std::strerror(errno));
    }
    // The branches below set the failure and leave this false, so that they all reach the one
    // close.
    bool read = false;
    if (::fstat(fd, &info) != 0) {
        failed(failure, ReadFailure::READ_ERROR, std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        failed(failure, ReadFailure::NOT_REGULAR, notRegularFile(info.st_mode));
    } else if (static_cast<unsigned long long>(info.st_size) > limit) {
        failed(failure, ReadFailure::TOO_LARGE, "larger than " + sizeText(limit));
    } else {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        read = readAll(fd, limit, static_cast<std::size_t>(info.st_size), bytes, failure);
    }
    ::close(fd);
    return read;
}

bool readMapFile(const std::string& path, std::string& bytes, ReadFailure& failure) {
    if (readRegularFile(path, MAP_FILE_LIMIT, bytes, failure)) {
        return true;
    }
    if (failure.kind == ReadFailure::TOO_LARGE) {
        failure.reason += ", the most a map file may be";
    }
    return false;
}
