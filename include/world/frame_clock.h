// The frame clock, in seconds, single precision. The first frame's deltaTime is
// the whole start-up: lastFrame starts at 0 when the window system's timer does.
#pragma once

extern float deltaTime;
extern float lastFrame;

// The timer value becomes a float before the subtraction.
inline void advanceClock(double now) {
    const float t = static_cast<float>(now);
    deltaTime = t - lastFrame;
    lastFrame = t;
}
