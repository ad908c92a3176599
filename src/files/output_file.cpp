#include "files/output_file.h"

#include "files/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int MAX_LINKS = 40; // as many as the kernel follows in one path

// Fixed and short, so that any name that fits the folder can be saved.
constexpr const char* TEMPORARY_NAME = ".sectorwalk-XXXXXX";

// The path a write lands on, and what is there now.
struct Target {
    std::string path;
    bool exists = false;
    struct stat info {};
};

// The file a chain of links ends at, which may not exist yet.
bool followLinks(const std::string& path, std::string& target, std::string& reason) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::error_code failed;
        const fs::path next = fs::read_symlink(target, failed);
        if (failed) {
            reason = failed.message();
            return false;
        }
        if (hops == MAX_LINKS) {
            reason = std::strerror(ELOOP);
            return false;
        }
        target =
            next.is_absolute() ? next.string() : (fs::path(target).parent_path() / next).string();
    }
}

std::string otherNames(nlink_t links) {
    const nlink_t others = links - 1;
    return others == 1
               ? "1 other name (a hard link), which keeps the old text"
               : std::to_string(others) + " other names (hard links), which keep the old text";
}

// What is at the path, or why it must not be written; `warning` for what a
// write would do that the user should hear of.
bool examine(const std::string& path, Link link, Target& target, std::string& reason,
             std::string& warning) {
    warning.clear();
    if (link == Link::WriteThrough) {
        if (!followLinks(path, target.path, reason)) {
            return false;
        }
    } else {
        target.path = path;
    }
    if (::lstat(target.path.c_str(), &target.info) != 0) {
        if (errno != ENOENT) {
            reason = std::strerror(errno);
            return false;
        }
        return true; // a new file
    }
    target.exists = true;
    const mode_t mode = target.info.st_mode;
    if (link == Link::Replace) {
        // Anything but a folder gives way: only a regular file keeps its mode.
        if (S_ISDIR(mode)) {
            reason = notRegularFile(mode);
            return false;
        }
        return true;
    }
    if (!S_ISREG(mode)) {
        reason = notRegularFile(mode);
        return false;
    }
    // As text editors judge it: no write bit at all is read-only even to
    // root, who may write anything.
    if ((mode & 0222) == 0) {
        reason = "the file is read-only";
        return false;
    }
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (target.info.st_nlink > 1) {
        warning = path + " had " + otherNames(target.info.st_nlink) + "; " + path +
                  " is now a file of its own";
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, Link link,
                         std::string& error, std::string& warning) {
    Target target;
    std::string reason;
    std::string note;
    warning.clear();
    if (!examine(path, link, target, reason, note)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    // Beside the target, so that the rename stays on one file system.
    const fs::path folder = fs::path(target.path).parent_path();
    std::string temp = (folder.empty() ? fs::path(".") : folder).string() + "/" + TEMPORARY_NAME;
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private: a file replaced keeps its mode, a new
    // one looks like any new file.
    if (target.exists && S_ISREG(target.info.st_mode)) {
        if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd, target.info.st_uid, target.info.st_gid);
        }
        ::fchmod(fd, target.info.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    warning = note;
    return true;
}

std::string writeRefusal(const std::string& path) {
    Target target;
    std::string reason;
    std::string warning;
    return examine(path, Link::WriteThrough, target, reason, warning)
               ? ""
               : "cannot write " + path + ": " + reason;
}

std::string overwrittenInput(const std::string& output, const std::vector<std::string>& inputs) {
    std::error_code ec;
    for (const std::string& input : inputs) {
        if (fs::weakly_canonical(output, ec) == fs::weakly_canonical(input, ec) ||
            fs::equivalent(output, input, ec)) {
            return input;
        }
    }
    return "";
}
