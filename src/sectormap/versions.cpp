/*
 * Loads one side of a diff or merge into a Version, and runs an outside program when the sides
 * have to be handled line by line. A file that reads but is no map still counts as loaded: its
 * bytes stay, and `refusal` says why. Callers therefore test the result first, then `refusal`, and
 * use `document` when that is empty.
 */
#include "versions.h"

#include "document/map_file.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

bool readVersion(const std::string& path, const std::string& name, Version& out,
                 std::string& reason) {
    out = Version{};
    out.path = path;
    out.name = name;
    // Git passes /dev/null for a side that does not exist; its bytes stay empty and go through the
    // same checks as an empty file.
    if (path != "/dev/null" && !doc::read_map_file(path, out.bytes, reason)) {
        return false;
    }
    long line = 0;
    if (const std::string fault = doc::text_fault(out.bytes, line); !fault.empty()) {
        out.refusal = name + ":" + std::to_string(line) + ": " + fault + ", so it is no map";
        return true;
    }
    std::string why;
    if (doc::open_document(out.bytes, name, out.document, why)) {
        return true;
    }
    out.refusal = name + ": the viewer refuses this map";
    MapCheck check;
    if (check_map_text(out.bytes, name.c_str(), check, why)) {
        for (const Diagnostic& d : check.diagnostics) {
            if (d.severity == Severity::Error) {
                out.problems.push_back(format_diagnostic(name.c_str(), d));
            }
        }
    }
    // The check may report no error of its own, and a refusal should still come with a reason.
    if (out.problems.empty()) {
        out.problems.push_back(why);
    }
    return true;
}

int runProgram(const std::vector<std::string>& args, std::string* captured, std::string& error) {
    int pipe_ends[2] = {-1, -1};
    // The child tells a failed exec through a pipe that the exec closes, so
    // that every exit status stays the program's own (git merge-file's
    // counts conflicts up to 127).
    int exec_ends[2] = {-1, -1};
    if ((captured != nullptr && ::pipe(pipe_ends) != 0) || ::pipe2(exec_ends, O_CLOEXEC) != 0) {
        error = std::string("cannot run ") + args[0] + ": " + std::strerror(errno);
        return -1;
    }
    // Text still buffered here would otherwise come out after the child's, such as diff's heading
    // below its lines.
    std::cout << std::flush;
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot run ") + args[0] + ": " + std::strerror(errno);
        return -1;
    }
    if (child == 0) {
        if (captured != nullptr) {
            ::dup2(pipe_ends[1], STDOUT_FILENO);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        const int why = errno;
        (void)!::write(exec_ends[1], &why, sizeof why);
        ::_exit(127);
    }
    ::close(exec_ends[1]);
    int why = 0;
    // Blocks until the exec settles: success closes the last write end and reads 0 bytes, failure
    // delivers a whole errno. The parent's own write end must be closed first, or this would never
    // return.
    const bool exec_failed = ::read(exec_ends[0], &why, sizeof why) == sizeof why;
    ::close(exec_ends[0]);
    if (captured != nullptr) {
        ::close(pipe_ends[1]);
        char buffer[65536];
        // Drained before waiting, since a child facing a full pipe would never exit.
        for (;;) {
            const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
            if (n > 0) {
                captured->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        ::close(pipe_ends[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("cannot run ") + args[0] + ": " + std::strerror(errno);
            return -1;
        }
    }
    // Three conflicts from git merge-file return 3; a death by signal returns -1.
    if (exec_failed || !WIFEXITED(status)) {
        error = "cannot run " + args[0] + ": " +
                (exec_failed ? std::strerror(why) : "it ended by a signal");
        return -1;
    }
    return WEXITSTATUS(status);
}
