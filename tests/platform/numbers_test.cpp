/*
 * Checks the random numbers, clock, colour and rounding helpers of the platform layer, and what
 * the headless backend records about frames, messages and close requests. Tests that depend on
 * backend state begin with UseHeadlessBackend, which gives them a clock at zero, no messages and
 * no pending close request. The options passed there fix the seed, the clock step per flip or the
 * call that has to fail. The conversion checks need no backend and compare fixed inputs with exact
 * results.
 */
#include <cmath>

#include "platform_fixture.h"

TEST(Random, StaysWithinBoundsAndCoversEveryValue) {
    UseHeadlessBackend({});
    for (int32_t n : {1, 2, 6, 99, 1000}) {
        std::vector<int> seen(n + 1, 0);
        // About 200 draws per value, capped at 50000: n = 99 gives 20000 draws, while n = 1000
        // stops at the cap with about 50 per value, too few for the coverage check below.
        for (int i = 0; i < 200 * (n + 1) && i < 50000; i++) {
            const int32_t v = RandomUpTo(n);
            ASSERT_GE(v, 0);
            ASSERT_LE(v, n);
            seen[v]++;
        }
        if (n <= 99) {
            for (int v = 0; v <= n; v++) EXPECT_GT(seen[v], 0) << "n " << n << " never gave " << v;
        }
    }
    for (int32_t n : {0, -1, INT32_MIN}) EXPECT_EQ(RandomUpTo(n), 0);
    // 64 bits, because two draws near INT32_MAX would already overflow a 32-bit sum.
    int64_t sum = 0;
    for (int i = 0; i < 1000; i++) {
        const int32_t v = RandomUpTo(INT32_MAX);
        ASSERT_GE(v, 0);
        sum += v;
    }
    // The mean of 1000 even draws strays by about 0.9 % of the range, so 5 % leaves more than five
    // standard deviations.
    EXPECT_NEAR(double(sum) / 1000, INT32_MAX / 2.0, INT32_MAX * 0.05);
}

TEST(Random, IsEvenlySpreadOverThreeValues) {
    HeadlessOptions options;
    options.seed = 123;
    UseHeadlessBackend(options);
    int counts[3] = {};
    for (int i = 0; i < 30000; i++) counts[RandomUpTo(2)]++;
    // The standard deviation of a count is about 82, so 400 is nearly five of them; the fixed seed
    // makes the outcome repeatable.
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
}

TEST(Random, ASeedReplaysTheSameSequence) {
    auto sequence = [](uint32_t seed) {
        HeadlessOptions options;
        options.seed = seed;
        // Installing the backend anew restarts the generator, so both runs with seed 5 begin from
        // the same state.
        UseHeadlessBackend(options);
        std::vector<int32_t> values;
        for (int i = 0; i < 50; i++) values.push_back(RandomUpTo(1000000));
        return values;
    };
    EXPECT_EQ(sequence(5), sequence(5));
    EXPECT_NE(sequence(5), sequence(6));
}

TEST(Clock, StartsNearZeroAndMovesWithTheFlips) {
    HeadlessOptions options;
    options.msPerFlip = 16;
    UseHeadlessBackend(options);
    EXPECT_EQ(TickCount(), 0);
    FlipBuffers(2);
    FlipBuffers(2);
    EXPECT_EQ(TickCount(), 32);
    HeadlessAdvanceClock(5);
    EXPECT_EQ(TickCount(), 37);
    // The new step counts from the next flip on and keeps the time already passed: 37 + 1 = 38.
    HeadlessSetMsPerFlip(1);
    FlipBuffers(2);
    EXPECT_EQ(TickCount(), 38);
    HeadlessSetClock(INT32_MAX);
    HeadlessAdvanceClock(1); // wraps like a 32-bit counter
    EXPECT_EQ(TickCount(), INT32_MIN);
}

TEST(Numbers, ColoursAndRoundings) {
    EXPECT_EQ(MakeColour(255, 0, 0), 0x000000FFu);
    EXPECT_EQ(MakeColour(1, 2, 3), 0x00030201u);
    EXPECT_EQ(MakeColour(255, 255, 255), 0x00FFFFFFu);
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2.
    const struct {
        double x;
        int32_t even;
    } evens[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-7.6, -8}};
    for (const auto& c : evens) EXPECT_EQ(RoundEven(c.x), c.even) << c.x;
    // Values beyond int32_t saturate and NaN gives 0; a plain cast of either is undefined in C++.
    EXPECT_EQ(RoundEven(1e20), INT32_MAX);
    EXPECT_EQ(RoundEven(NAN), 0);
    EXPECT_EQ(ToInt(2.9f), 2);
    EXPECT_EQ(ToInt(-2.9f), -2);
    EXPECT_EQ(ToInt(-0.5f), 0);
    EXPECT_EQ(ToInt(3e9f), INT32_MAX);
    EXPECT_EQ(ToInt(-3e9f), INT32_MIN);
    EXPECT_EQ(RoundEven(-1e20), INT32_MIN);
    // The second argument picks the direction: 0 rounds down, so -2.1 gives -3, and 1 rounds up,
    // so -2.9 gives -2.
    EXPECT_EQ(RoundF(2.1f, 0), 2.0f);
    EXPECT_EQ(RoundF(-2.1f, 0), -3.0f);
    EXPECT_EQ(RoundF(2.1f, 1), 3.0f);
    EXPECT_EQ(RoundF(-2.9f, 1), -2.0f);
}

TEST(Headless, FramesMessagesFailuresAndCloseRequests) {
    HeadlessOptions options;
    options.keepAllFrames = true;
    UseHeadlessBackend(options);
    EXPECT_EQ(HeadlessLastFramePixel(0, 0), INVALID_PIXEL);
    ASSERT_NE(OpenScreen(1024, 768, 32, "Schlingora"), 0);
    ClearBackBuffer(0x00112233);
    FlipBuffers(2);
    ClearBackBuffer(0x00445566);
    EXPECT_EQ(HeadlessBackBufferPixel(5, 5), 0x00445566u);
    EXPECT_EQ(HeadlessLastFramePixel(5, 5), 0x00112233u); // not presented yet
    FlipBuffers(2);
    EXPECT_EQ(HeadlessFrameCount(), 2);
    // Frames are stored row by row, so this index is the bottom right pixel.
    EXPECT_EQ(HeadlessFrame(0)[1023 + 767 * 1024], 0x00112233u);
    EXPECT_EQ(HeadlessFrame(1).size(), 1024u * 768u);
    EXPECT_TRUE(HeadlessFrame(2).empty());
    EXPECT_EQ(HeadlessLastFramePixel(1023, 767), 0x00445566u);
    EXPECT_EQ(HeadlessLastFramePixel(1024, 0), INVALID_PIXEL);
    EXPECT_FALSE(CloseRequested());
    HeadlessRequestClose();
    EXPECT_TRUE(CloseRequested());
    ShowMessage("Fehler", "Fehler beim Initialisieren!");
    EXPECT_EQ(HeadlessMessages(), std::vector<std::string>{"Fehler: Fehler beim Initialisieren!"});

    int (*const inits[])() = {InitDisplay, InitKeyboard, InitMouse, InitPngDecoder, InitQuads};
    // 0 lets every call succeed, 1 to 5 fail the initialiser at that place in the array, and 6
    // fails OpenScreen.
    for (int failing = 0; failing <= 6; failing++) {
        HeadlessOptions failure;
        failure.failingInit = failing;
        UseHeadlessBackend(failure);
        EXPECT_FALSE(CloseRequested());
        EXPECT_TRUE(HeadlessMessages().empty());
        for (int step = 1; step <= 5; step++) EXPECT_EQ(inits[step - 1]() != 0, step != failing) << failing;
        EXPECT_EQ(OpenScreen(1024, 768, 32, "x") != 0, failing != 6);
    }
    // Without a screen nothing draws and no canvas opens.
    UseHeadlessBackend({});
    EXPECT_FALSE(BeginDrawing(CanvasOfScreen()));
    EXPECT_FALSE(BeginQuads());
    ClearBackBuffer(1);
    FlipBuffers(2);
    EXPECT_EQ(HeadlessBackBufferPixel(0, 0), INVALID_PIXEL);
    ShutdownPlatform();
}
