/*
 * Runs the viewer as a child process in a temporary folder that holds the map and copies of the
 * data files. start lays out the folder, forks, and returns once the exec is known to have worked
 * or failed. After that, finished polls for the end and wait blocks for it; whichever collects the
 * child also resets pid_ and removes the folder. A positive pid_ means a child not yet collected,
 * and the destructor ends such a child.
 */
#include "files/viewer_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Closed before the check, so that an error in writing out the buffer, such as a full disk, is
    // seen too.
    out.close();
    return static_cast<bool>(out);
}

int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    // Follows the shell's convention: a viewer ended by SIGTERM, signal 15, gives 143.
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : 1;
}

} // namespace

ViewerRun::~ViewerRun() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Blocks until the viewer is gone, so its folder is not removed while it runs.
        wait();
    }
    removeFolder();
}

void ViewerRun::removeFolder() {
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        folder_.clear();
    }
}

bool ViewerRun::start(const std::string& viewer, const std::string& mapText, const ViewerData& data,
                      std::string& error) {
    // An ended viewer still counts as running until finished or wait has collected it.
    if (pid_ > 0) {
        error = "the viewer is already running";
        return false;
    }
    if (viewer.empty() || access(viewer.c_str(), X_OK) != 0) {
        error = "cannot run the viewer " + (viewer.empty() ? std::string("sectorwalk") : viewer) +
                ": " + std::strerror(viewer.empty() ? ENOENT : errno);
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sectorwalk-walk-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so on success the pattern is the folder's
    // path.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a folder for the viewer (" + pattern + "): " + std::strerror(errno);
        return false;
    }
    folder_ = pattern;
    const fs::path root = folder_;
    std::error_code failed;
    fs::create_directories(root / "sources" / "textures", failed);
    if (!failed) {
        fs::create_directory(root / "build", failed);
    }
    if (failed || !writeFile(root / "map.txt", mapText)) {
        error = "cannot lay out the viewer's folder " + folder_ + ": " +
                (failed ? failed.message() : std::string("cannot write map.txt"));
        removeFolder();
        return false;
    }
    const std::pair<const std::string*, const char*> copies[] = {
        {&data.vertex_shader, VERTEX_SHADER},
        {&data.fragment_shader, FRAGMENT_SHADER},
        {&data.ball_texture, BALL_TEXTURE},
        {&data.map_texture, MAP_TEXTURE}};
    for (const auto& [from, to] : copies) {
        if (!fs::copy_file(*from, root / to, failed)) {
            error = "cannot copy " + *from + " into the viewer's folder: " + failed.message();
            removeFolder();
            return false;
        }
    }

    // The child tells an exec failure through a pipe that closes on a
    // successful exec. Between fork and exec it calls only what is safe there.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start the viewer: ") + std::strerror(errno);
        removeFolder();
        return false;
    }
    // Made before the fork, since allocating memory in the child could deadlock on a lock another
    // thread held.
    const std::string build = (root / "build").string();
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        int code = 0;
        if (chdir(build.c_str()) != 0) {
            code = errno;
        } else {
            execl(viewer.c_str(), viewer.c_str(), static_cast<char*>(nullptr));
            code = errno;
        }
        [[maybe_unused]] const ssize_t ignored = write(report[1], &code, sizeof code);
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
    // The parent's own write end must be closed first, or the read below would never see the end
    // of the pipe after a successful exec.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        error = std::string("cannot start the viewer: ") + std::strerror(errno);
        removeFolder();
        return false;
    }
    int code = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof code) {
        int ignored = 0;
        // Collects the failed child, which would otherwise stay as a zombie.
        waitpid(pid, &ignored, 0);
        error = "cannot run the viewer " + viewer + ": " + std::strerror(code);
        removeFolder();
        return false;
    }
    pid_ = pid;
    return true;
}

bool ViewerRun::finished(int& status) {
    if (pid_ <= 0) {
        return false;
    }
    int waitStatus = 0;
    const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) {
        return false;
    }
    // If waitpid itself fails, the run is reported as ended with status 1, so a polling caller
    // does not wait for ever.
    status = done < 0 ? 1 : exitStatus(waitStatus);
    // Once collected, the number may go to another process, so it must not be kept for a later
    // kill.
    pid_ = -1;
    removeFolder();
    return true;
}

int ViewerRun::wait() {
    if (pid_ <= 0) {
        return 1;
    }
    int waitStatus = 0;
    pid_t done = 0;
    do {
        done = waitpid(pid_, &waitStatus, 0);
    } while (done < 0 && errno == EINTR);
    pid_ = -1;
    removeFolder();
    return done < 0 ? 1 : exitStatus(waitStatus);
}
