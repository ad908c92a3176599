// The signals that end a session become a request the frame loop sees, and
// wake it; a second one ends the process with 128 + N.
#include "window/exit_signals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Waits, generously, for `done`.
template <typename Done> bool eventually(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ExitSignals, EachSignalIsRecordedAndWakesTheLoop) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        struct sigaction before = {};
        ASSERT_EQ(sigaction(signal, nullptr, &before), 0);
        std::atomic<int> wakes{0};
        {
            ExitSignals signals([&wakes] { ++wakes; });
            EXPECT_EQ(signals.received(), 0);
            ASSERT_EQ(raise(signal), 0);
            EXPECT_EQ(signals.received(), signal);
            EXPECT_TRUE(eventually([&] { return wakes.load() == 1; }));
        }
        // Afterwards the signal's handling is as it was.
        struct sigaction now = {};
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
}

TEST(ExitSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ExitSignals signals([] {});
                raise(SIGTERM);
                raise(signal);
                std::exit(0); // not reached
            },
            testing::ExitedWithCode(128 + signal), "");
    }
}

} // namespace
