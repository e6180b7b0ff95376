// When to show the next frame where nothing but the game paces the loop (the
// window surface, or presents that turn out not to wait for the refresh).
// Frames go out on a fixed grid of refresh periods, so that one late frame
// does not shift every later one.
#pragma once

#include <cstdint>

// Times and lengths in nanoseconds of the monotonic clock.
struct PresentPlan {
    int64_t deadline; // when this frame is shown; the next plan follows on from it
    int64_t sleep;    // how long from now until then, 0 when it is due or late
};

// The plan for the frame after the one planned for previousDeadline. A frame
// late by up to half a period goes out at once and the grid stays; later
// than that, it goes out at once and the grid starts anew from now (staying
// on the old grid would show the next frame less than half a period after).
PresentPlan PlanPresent(int64_t previousDeadline, int64_t now, int64_t period);
