// The colours the plans (the SVG and the editor's) fill floors with.
#pragma once

struct Rgb {
    double r, g, b; // 0 to 255
};

// A ramp from low (blue) over teal and green to high (yellow); `t` runs
// from 0, the lowest floor, to 1, the highest, and is clamped.
Rgb floor_ramp(double t);
