// The deadlines of the game's own pacing: a fixed grid of periods, late
// frames shown at once, a new grid after a frame more than half a period late.
#include <gtest/gtest.h>

#include "platform/frame_pacing.h"

namespace {

constexpr int64_t MS = 1000000; // nanoseconds

// A deadline is the previous one plus the period, and the sleep is what remains until then, never
// below zero. With 100 ms and a period of 16 ms the grid gives 116 ms; at 124 ms the frame is
// exactly half a period late and keeps it, one nanosecond more moves the deadline to now.
TEST(FramePacing, DeadlinesStayOnTheGridUnlessMoreThanHalfAPeriodLate) {
    struct Case {
        const char* what;
        // The previous value is the last planned deadline, not the moment the frame was shown:
        // after the frame 3 ms late, the next row passes 116 ms, not 119, and so reaches 132.
        int64_t previous, now, period;
        int64_t deadline, sleep;
    } cases[] = {
        {"just after the last present", 100 * MS, 101 * MS, 16 * MS, 116 * MS, 15 * MS},
        {"right on the last deadline", 100 * MS, 100 * MS, 16 * MS, 116 * MS, 16 * MS},
        {"1 ns before the deadline", 100 * MS, 116 * MS - 1, 16 * MS, 116 * MS, 1},
        {"on the deadline", 100 * MS, 116 * MS, 16 * MS, 116 * MS, 0},
        {"3 ms late: at once, the grid stays", 100 * MS, 119 * MS, 16 * MS, 116 * MS, 0},
        {"the frame after it keeps the grid", 116 * MS, 120 * MS, 16 * MS, 132 * MS, 12 * MS},
        {"half a period late: the grid stays", 100 * MS, 124 * MS, 16 * MS, 116 * MS, 0},
        {"just over half a period late: the grid starts from now", 100 * MS, 124 * MS + 1, 16 * MS, 124 * MS + 1, 0},
        {"two periods late (a stall)", 100 * MS, 150 * MS, 16 * MS, 150 * MS, 0},
        {"the frame after a new start", 150 * MS, 151 * MS, 16 * MS, 166 * MS, 15 * MS},
        {"60 Hz after three days of uptime", 259200000 * MS, 259200000 * MS + 5 * MS, 16666667,
         259200000 * MS + 16666667, 11666667},
    };
    for (const Case& c : cases) {
        const PresentPlan plan = PlanPresent(c.previous, c.now, c.period);
        EXPECT_EQ(plan.deadline, c.deadline) << c.what;
        EXPECT_EQ(plan.sleep, c.sleep) << c.what;
    }
}

} // namespace
