/*
 * Adds one period to the old deadline; with period 16, lateness 8 keeps the result, 9 replaces it
 * by now.
 */
#include "platform/frame_pacing.h"

#include <algorithm>

PresentPlan PlanPresent(int64_t previousDeadline, int64_t now, int64_t period) {
    int64_t deadline = previousDeadline + period;
    if (now - deadline > period / 2) deadline = now;
    return PresentPlan{deadline, std::max<int64_t>(0, deadline - now)};
}
