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

namespace {

// A file written whole under its temporary name, waiting to be renamed over
// its target.
struct Pending {
    std::string path; // as the caller named it, for messages
    std::string temp;
    Target target;
    std::string note;
};

bool prepare(const std::string& path, const std::string& bytes, Link link, Pending& pending,
             std::string& error) {
    Target& target = pending.target;
    std::string reason;
    pending.path = path;
    if (!examine(path, link, target, reason, pending.note)) {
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
    pending.temp = temp;
    return true;
}

bool commit(const Pending& pending, std::string& error) {
    if (std::rename(pending.temp.c_str(), pending.target.path.c_str()) != 0) {
        error = "cannot write " + pending.path + ": " + std::strerror(errno);
        ::unlink(pending.temp.c_str());
        return false;
    }
    return true;
}

// A second name for the file a commit is about to replace, so that it can be
// put back; empty when there is none to keep (or the folder takes no links:
// then a later failure cannot put it back).
std::string keepOld(const Pending& pending) {
    if (!pending.target.exists) {
        return "";
    }
    const fs::path folder = fs::path(pending.target.path).parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = (folder.empty() ? fs::path(".") : folder).string() + "/" +
                           TEMPORARY_NAME;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return "";
        }
        ::close(fd);
        ::unlink(name.c_str());
        if (::link(pending.target.path.c_str(), name.c_str()) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return "";
        }
    }
    return "";
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, Link link,
                         std::string& error, std::string& warning) {
    warning.clear();
    Pending pending;
    if (!prepare(path, bytes, link, pending, error) || !commit(pending, error)) {
        return false;
    }
    warning = pending.note;
    return true;
}

bool writeFilesAtomically(const std::vector<FileToWrite>& files, Link link, std::string& error,
                          std::vector<std::string>& warnings) {
    warnings.clear();
    // Every file written whole first: a full disk or a refusal stops here,
    // with nothing replaced.
    std::vector<Pending> pending(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!prepare(files[i].path, files[i].bytes, link, pending[i], error)) {
            for (std::size_t j = 0; j < i; ++j) {
                ::unlink(pending[j].temp.c_str());
            }
            return false;
        }
    }
    // Then the renames, each old file kept under a second name until all
    // are done, and put back when one fails.
    std::vector<std::string> kept(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        kept[i] = keepOld(pending[i]);
        if (!commit(pending[i], error)) {
            ::unlink(kept[i].c_str());
            for (std::size_t j = i + 1; j < files.size(); ++j) {
                ::unlink(pending[j].temp.c_str());
            }
            for (std::size_t j = 0; j < i; ++j) {
                if (!kept[j].empty()) {
                    std::rename(kept[j].c_str(), pending[j].target.path.c_str());
                } else if (!pending[j].target.exists) {
                    ::unlink(pending[j].target.path.c_str());
                }
            }
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!kept[i].empty()) {
            ::unlink(kept[i].c_str());
        }
        if (!pending[i].note.empty()) {
            warnings.push_back(pending[i].note);
        }
    }
    return true;
}

int streamDescriptor(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    const std::string prefix = "/dev/fd/";
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
        path.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int fd = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') {
            return -1;
        }
        fd = fd * 10 + (path[i] - '0');
    }
    return fd;
}

std::string streamRefusal(const std::string& path) {
    const int fd = streamDescriptor(path);
    if (fd >= 0 && ::fcntl(fd, F_GETFL) < 0) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    return "";
}

bool writeToStream(const std::string& path, const std::string& bytes, std::string& error) {
    const int fd = streamDescriptor(path);
    if (!writeAll(fd, bytes)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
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
