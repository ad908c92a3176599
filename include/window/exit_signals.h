// The signals that end a session, SIGTERM (a logout, a shutdown), SIGHUP (a
// closed terminal) and SIGINT (Ctrl+C), turned into a request that the frame
// loop handles: it keeps what must be kept (the editor writes its recovery
// file), then exits with 128 + N, as a shell reports a process that a signal
// ended. The handler only records the signal and writes a byte to a pipe; a
// thread reading the pipe calls `wake`, which must be safe to call from any
// thread (glfwPostEmptyEvent is), so that a loop asleep in the window
// system's wait sees the request at once. A second of these signals before
// the program is done ends it there, with 128 + N.
#pragma once

#include <functional>
#include <thread>

class ExitSignals {
  public:
    // Installs the handlers; one instance at a time.
    explicit ExitSignals(std::function<void()> wake);
    ~ExitSignals(); // puts the handlers back as they were
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // The first signal received, or 0.
    int received() const;

  private:
    std::function<void()> wake_;
    std::thread watcher_;
};
