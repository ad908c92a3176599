// Files that are not regular files, made in a test's scratch folder: a
// folder, a FIFO, a socket, a character device (a copy of /dev/null's node,
// which needs root) and a link to /dev/zero.
#pragma once

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

enum class Unusual { Folder, Fifo, Socket, Device, LinkToDevZero };

struct UnusualCase {
    const char* name;
    Unusual kind;
    const char* reason; // what a read or a write says of it
};

inline const UnusualCase UNUSUAL_FILES[] = {
    {"folder", Unusual::Folder, "Is a directory"},
    {"fifo", Unusual::Fifo, "a FIFO, not a regular file"},
    {"socket", Unusual::Socket, "a socket, not a regular file"},
    {"device", Unusual::Device, "a character device, not a regular file"},
    {"zero", Unusual::LinkToDevZero, "a character device, not a regular file"},
};

// Makes it at `path`; false when this user cannot (a device node needs root).
inline bool makeUnusual(Unusual kind, const std::string& path) {
    switch (kind) {
    case Unusual::Folder:
        return mkdir(path.c_str(), 0755) == 0;
    case Unusual::Fifo:
        return mkfifo(path.c_str(), 0644) == 0;
    case Unusual::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            return false;
        }
        path.copy(address.sun_path, path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            close(fd); // the socket file stays
        }
        return bound;
    }
    case Unusual::Device:
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Unusual::LinkToDevZero:
        return symlink("/dev/zero", path.c_str()) == 0;
    }
    return false;
}

// What is at `path` now: its type, its device numbers and its inode.
inline std::string describeNode(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return "missing";
    }
    return std::to_string(info.st_mode) + ":" + std::to_string(info.st_rdev) + ":" +
           std::to_string(info.st_ino);
}

// Makes each of UNUSUAL_FILES in `folder` in turn, calls `test(c, path)` on
// it and checks that it is left as it was. A device node is skipped where
// this user cannot make one.
template <typename Test> void forEachUnusualFile(const std::filesystem::path& folder, Test&& test) {
    for (const UnusualCase& c : UNUSUAL_FILES) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        if (!makeUnusual(c.kind, path)) {
            ASSERT_EQ(c.kind, Unusual::Device) << "cannot make " << path;
            continue;
        }
        const std::string before = describeNode(path);
        test(c, path);
        EXPECT_EQ(describeNode(path), before);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}
