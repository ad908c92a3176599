// The GL tests run on a real OpenGL 3.3 core context without any window
// system, the one sectormap renders with (makeOffscreenContext). Nothing is
// shown; objects and state are real.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

// Writes `text` to a file of that name in a scratch folder; returns its path.
std::string scratchFile(const std::string& name, const std::string& text);

// All that `body` printed on standard output, through stdio or the streams.
template <typename Body> std::string printedBy(Body body) {
    testing::internal::CaptureStdout();
    body();
    std::cout.flush();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
