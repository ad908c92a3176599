// The frame clock, in seconds, single precision. A clock started at 0 makes
// the first frame's step the whole time since the window system's timer
// started, as the viewer's first frame is.
#pragma once

struct FrameClock {
    float delta = 0.0f; // from the start of the previous frame to this one's
    float last = 0.0f;  // the timer at the start of the previous frame
};

// The timer value becomes a float before the subtraction.
inline void advanceClock(FrameClock& clock, double now) {
    const float t = static_cast<float>(now);
    clock.delta = t - clock.last;
    clock.last = t;
}
