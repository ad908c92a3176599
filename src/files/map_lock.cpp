/*
 * Keeps a small text file beside a map naming the process that holds it, so that another process
 * can tell a live holder from one that is gone. A caller describes itself with this_process, hands
 * that to take_lock and later to release_lock. Pid, boot id and start time together identify a
 * process. What lock_text writes, read_lock_text must accept, so the two change together.
 */
#include "files/map_lock.h"

#include "files/input_file.h"
#include "files/output_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

const char* const HEADER = "# sectoredit lock 1";
constexpr std::size_t LOCK_LIMIT = 4096;

std::string first_line(const std::string& path) {
    std::string text;
    ReadFailure failure;
    if (!readRegularFile(path, LOCK_LIMIT, text, failure)) {
        return {};
    }
    return text.substr(0, text.find('\n'));
}

std::string boot_id() {
    return first_line("/proc/sys/kernel/random/boot_id");
}

// Field 22 of /proc/PID/stat, counted after the command's closing bracket
// (the command may hold spaces and brackets itself); 0 when it cannot be read.
std::uint64_t start_of(long pid) {
    const std::string stat = first_line("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream in(stat.substr(close + 1));
    std::string field;
    // The first word after the bracket is field 3, so the count starts there: in "42 (a b) S 1"
    // the S is read at i = 3.
    for (int i = 3; i <= 22 && in >> field; ++i) {
        if (i == 22) {
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return 0;
}

// The since time is left out, so a process that describes itself again later still matches its own
// lock.
bool same(const LockOwner& a, const LockOwner& b) {
    return a.pid == b.pid && a.boot == b.boot && a.start == b.start;
}

bool read_lock(const std::string& path, LockOwner& owner) {
    std::string text;
    ReadFailure failure;
    return readRegularFile(path, LOCK_LIMIT, text, failure) && read_lock_text(text, owner);
}

} // namespace

LockOwner this_process() {
    LockOwner me;
    me.pid = static_cast<long>(::getpid());
    me.boot = boot_id();
    me.start = start_of(me.pid);
    me.since = static_cast<std::int64_t>(std::time(nullptr));
    return me;
}

std::string lock_path(const std::string& map) {
    return map + ".lock";
}

std::string lock_text(const LockOwner& owner) {
    return std::string(HEADER) + "\npid " + std::to_string(owner.pid) + "\nboot " + owner.boot +
           "\nstart " + std::to_string(owner.start) + "\nsince " + std::to_string(owner.since) +
           "\n";
}

bool read_lock_text(const std::string& text, LockOwner& owner) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != HEADER) {
        return false;
    }
    LockOwner read;
    int seen = 0;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        char* end = nullptr;
        // strtoll reports overflow through errno and does not clear it on success.
        errno = 0;
        if (name == "boot") {
            read.boot = value;
            seen |= 1;
            continue;
        }
        const long long number = std::strtoll(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno != 0 || number < 0) {
            return false;
        }
        if (name == "pid" && number > 0 && number <= 0x7fffffff) {
            read.pid = static_cast<long>(number);
            seen |= 2;
        } else if (name == "start") {
            read.start = static_cast<std::uint64_t>(number);
            seen |= 4;
        } else if (name == "since") {
            read.since = number;
            seen |= 8;
        } else {
            return false;
        }
    }
    // 1 + 2 + 4 + 8: all four fields must have appeared, in whatever order; a repeated one
    // overwrites the earlier value.
    if (seen != 15) {
        return false;
    }
    owner = read;
    return true;
}

bool lock_alive(const LockOwner& owner) {
    // Pids start over after a reboot, so a lock from another boot is dead whatever its pid names
    // now.
    if (owner.pid <= 0 || owner.boot != boot_id()) {
        return false;
    }
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it does, under
    // another user.
    if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno != EPERM) {
        return false;
    }
    // The pid may have passed to a newer process, whose start time then differs.
    return start_of(owner.pid) == owner.start;
}

LockTaken take_lock(const std::string& path, const LockOwner& me) {
    LockTaken out;
    const std::string text = lock_text(me);
    // Made only where there is none (a link planted there counts as one).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // A short write counts as a failure too, and the file is removed rather than left
        // incomplete.
        const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        const bool closed = ::close(fd) == 0;
        if (written && closed) {
            return out;
        }
        ::unlink(path.c_str());
        out.kind = LockTaken::Kind::Failed;
        out.reason = "cannot write " + path;
        return out;
    }
    if (errno != EEXIST) {
        out.kind = LockTaken::Kind::Failed;
        out.reason = "cannot write " + path + ": " + std::strerror(errno);
        return out;
    }
    LockOwner held;
    // A file that cannot be read or parsed counts as having no live holder: it is replaced below,
    // and held keeps its default values.
    const bool lock = read_lock(path, held);
    if (lock && same(held, me)) {
        return out;
    }
    if (lock && lock_alive(held)) {
        out.kind = LockTaken::Kind::Held;
        out.owner = held;
        return out;
    }
    std::string warning;
    // Replace puts the new file at this very name, without following a link there.
    if (!writeFileAtomically(path, text, Link::Replace, out.reason, warning)) {
        out.kind = LockTaken::Kind::Failed;
        return out;
    }
    out.kind = LockTaken::Kind::TakenOver;
    out.owner = held;
    return out;
}

// The file is read again first: if another process has taken the lock over, its file must stay.
void release_lock(const std::string& path, const LockOwner& me) {
    LockOwner held;
    if (read_lock(path, held) && same(held, me)) {
        ::unlink(path.c_str());
    }
}
