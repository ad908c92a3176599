/*
 * Turns the first SIGTERM, SIGINT or SIGHUP into a call of the wake function on an ordinary
 * thread, where code that a signal handler may not run is allowed. The handler writes a byte to a
 * pipe and a watcher thread blocks on the other end. Pipe, first signal and previous handlers are
 * shared by the whole file, so only one ExitSignals may live at a time.
 */
#include "window/exit_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler touches: a lock-free atomic and a write(), both safe in a
// signal handler.
std::atomic<int> first{0};
static_assert(std::atomic<int>::is_always_lock_free);
int pipeEnds[2] = {-1, -1};
struct sigaction previous[std::size(SIGNALS)];

constexpr unsigned char STOP = 0; // the byte that ends the watcher; a signal writes its number

void onSignal(int signal) {
    int expected = 0;
    // Only the first signal finds 0 here. A second one ends the process at once, with 130 for
    // SIGINT (128 + 2).
    if (!first.compare_exchange_strong(expected, signal)) {
        _exit(128 + signal);
    }
    // The write may change errno under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

ExitSignals::ExitSignals(std::function<void()> wake) : wake_(std::move(wake)) {
    first = 0;
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        // Without a pipe there is no watcher: signals are still recorded for received(), but wake
        // is not called.
        pipeEnds[0] = pipeEnds[1] = -1;
    } else {
        // A full pipe must not block the handler.
        fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
        watcher_ = std::thread([this] {
            for (;;) {
                unsigned char byte = STOP;
                const ssize_t got = read(pipeEnds[0], &byte, 1);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0 || byte == STOP) {
                    return;
                }
                wake_();
            }
        });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        sigaction(SIGNALS[i], &action, &previous[i]);
    }
}

ExitSignals::~ExitSignals() {
    // The old handlers return before the pipe is closed.
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        sigaction(SIGNALS[i], &previous[i], nullptr);
    }
    if (watcher_.joinable()) {
        const unsigned char stop = STOP;
        while (write(pipeEnds[1], &stop, 1) < 0 && errno == EINTR) {
        }
        watcher_.join();
    }
    for (int& end : pipeEnds) {
        if (end >= 0) {
            close(end);
            end = -1;
        }
    }
}

int ExitSignals::received() const {
    return first.load();
}
