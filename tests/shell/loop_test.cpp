// Start-up, the main loop pass and shutdown, driven through the headless backend.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <string>
#include <vector>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

namespace {

const Colour WHITE = 0xFFFFFFu;

// Whether the last frame shows the build label "r1252" with its corner at
// (10, 10), pixel for pixel as the text looks drawn alone (times over, on a
// back buffer that is not cleared) on the plain background that the frame
// shows in its top-left corner.
testing::AssertionResult BuildLabelShown(int times = 1) {
    constexpr int W = 100, H = 34;
    const Colour background = HeadlessLastFramePixel(0, 0);
    const SpriteHandle alone = CreateBlankSprite(W, H);
    if (!BeginDrawing(CanvasOfSprite(alone))) return testing::AssertionFailure() << "no canvas";
    DrawBox(0, 0, W, H, background);
    SetDrawMode(1);
    SetDrawFont(FontHandleOf(game.LabelFont));
    for (int i = 0; i < times; i++) DrawString(10, 10, "r1252", WHITE);
    testing::AssertionResult result = testing::AssertionSuccess();
    int white = 0;
    for (int y = 0; y < H && result; y++) {
        for (int x = 0; x < W && result; x++) {
            const Colour want = ReadPixel(x, y);
            const Colour shown = HeadlessLastFramePixel(x, y);
            white += want == WHITE ? 1 : 0;
            if (shown != want)
                result = testing::AssertionFailure()
                         << "pixel (" << x << ", " << y << ") is " << shown << ", want " << want;
        }
    }
    EndDrawing();
    if (result && white < 10) return testing::AssertionFailure() << "the text drawn alone is hardly there";
    return result;
}

TEST(MainLoop, StartUpState) {
    StartTestGame();
    EXPECT_EQ(game.keepRunning, 1);
    EXPECT_EQ(game.mainState, MainLobby);
    EXPECT_EQ(game.roundPhase, 0);
    EXPECT_EQ(game.modeIndex, 0);
    EXPECT_EQ(game.frameSeconds, 0.0f) << "no pass has ended yet";
    EXPECT_EQ(game.lastFrameTick, static_cast<uint32_t>(TickCount()));
    const int32_t fonts[] = {game.TitleFont, game.RowFont, game.LabelFont, game.NoticeFont};
    for (int32_t font : fonts) EXPECT_NE(FontHandleOf(font), 0);
    EXPECT_NE(game.FieldPicture, 0);
    EXPECT_NE(game.CollisionPicture, 0);
    EXPECT_EQ(HeadlessFrameCount(), 0);
    EXPECT_TRUE(HeadlessMessages().empty());
    EXPECT_EQ(HeadlessInitLog(), "123456") << "display, keyboard, mouse, PNG, quads, then the screen";
}

// The first pass is measured from the end of start-up, not from tick 0.
TEST(MainLoop, FirstFrameCountsFromTheEndOfStartUp) {
    UseHeadlessBackend(HeadlessOptions{});
    HeadlessSetClock(50000);
    ASSERT_EQ(StartGame(), 0);
    EXPECT_EQ(game.lastFrameTick, 50000u);
    RunPasses(1);
    EXPECT_EQ(game.frameSeconds, 0.016f);
}

// "r1252" in white Courier New 12 with its top-left corner at (10, 10), on a
// transparent background: the frame must match that text drawn by hand.
TEST(MainLoop, BuildLabelIsWhiteR1252InCourierTwelveAtTenTen) {
    StartTestGame();
    const Colour below = MakeColour(0, 0, 160);
    game.mainState = 7; // no screen step: the label lands on what the buffer holds
    ClearBackBuffer(below);
    RunPasses(1);

    const SpriteHandle expected = CreateBlankSprite(120, 40);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(expected)));
    DrawBox(0, 0, 120, 40, below);
    SetDrawMode(1);
    SetDrawFont(FontHandleOf(LoadFontFace("Courier New", 12)));
    DrawString(10, 10, "r1252", WHITE);
    int differing = 0, white = 0;
    for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 120; x++) {
            differing += HeadlessLastFramePixel(x, y) != ReadPixel(x, y);
            white += ReadPixel(x, y) == WHITE;
        }
    }
    EndDrawing();
    FreeSprite(expected);
    EXPECT_GT(white, 10) << "the reference text itself";
    EXPECT_EQ(differing, 0);
}

TEST(MainLoop, DispatchesOnMainState) {
    StartTestGame();

    // Lobby: its swatches appear.
    RunPasses(1);
    EXPECT_EQ(HeadlessLastFramePixel(520, 160), WHITE);
    EXPECT_TRUE(BuildLabelShown());

    // Match: the set-up runs and falls through into the pre-start.
    JoinSlot(0, 2);
    game.mainState = MainMatch;
    game.roundPhase = ::Setup;
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Prestart);
    EXPECT_EQ(game.slots[0].alive, 1);
    EXPECT_TRUE(BuildLabelShown());

    // Results: Space sends everybody back to the lobby (in the lobby it would
    // start a match instead).
    game.mainState = MainResults;
    game.roundPhase = 0;
    HeadlessSetKey(KEY_SPACE, true);
    RunPasses(1);
    EXPECT_TRUE(BuildLabelShown());
    HeadlessSetKey(KEY_SPACE, false);
    RunPasses(1);
    EXPECT_EQ(game.mainState, MainLobby);
    EXPECT_EQ(game.slots[0].colour, 0);

    // Any other value runs no step: the back buffer keeps what it held, and
    // the label is still drawn and presented.
    JoinSlot(0, 2);
    game.mainState = 7;
    ClearBackBuffer(MakeColour(0, 0, 255));
    const int frames = HeadlessFrameCount();
    HeadlessSetKey(KEY_SPACE, true);
    HeadlessSetKey(KEY_ESCAPE, true);
    RunPasses(1);
    HeadlessSetKey(KEY_SPACE, false);
    HeadlessSetKey(KEY_ESCAPE, false);
    RunPasses(1);
    EXPECT_EQ(HeadlessFrameCount(), frames + 2);
    EXPECT_EQ(game.mainState, 7);
    EXPECT_EQ(game.keepRunning, 1);
    EXPECT_EQ(game.slots[0].colour, 2);
    EXPECT_EQ(HeadlessLastFramePixel(600, 400), MakeColour(0, 0, 255));
    EXPECT_TRUE(BuildLabelShown(2)) << "two passes over the kept blue";
}

TEST(MainLoop, TheWindowHasTheIconAndHoldsThePointerOnlyDuringAMatch) {
    StartTestGame();
    EXPECT_EQ(HeadlessIconWidth(), 256);
    EXPECT_EQ(HeadlessIconHeight(), 256);
    RunPasses(1);
    EXPECT_FALSE(HeadlessPointerConfined()) << "lobby";
    JoinSlot(0, 2);
    TapKey(KEY_SPACE);
    EXPECT_TRUE(HeadlessPointerConfined()) << "match";
    TapKey(KEY_P);
    ASSERT_TRUE(game.roundPhase == Paused || game.roundPhase == Prestart);
    EXPECT_TRUE(HeadlessPointerConfined()) << "paused";
    TapKey(KEY_ESCAPE);
    ASSERT_EQ(game.mainState, MainLobby);
    EXPECT_FALSE(HeadlessPointerConfined()) << "back in the lobby";
}

TEST(MainLoop, BuildLabelInEveryPhaseButThePause) {
    StartTestGame();
    JoinSlot(0, 2);
    JoinSlot(1, 6);
    HeadlessSetKey(KEY_SPACE, true);
    RunPasses(1);
    HeadlessSetKey(KEY_SPACE, false);
    RunPasses(1);
    ASSERT_EQ(game.mainState, MainMatch);

    RunPasses(1); // set-up and pre-start
    EXPECT_EQ(game.roundPhase, Prestart);
    EXPECT_TRUE(BuildLabelShown());

    HeadlessAdvanceClock(2100);
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Running);
    EXPECT_TRUE(BuildLabelShown());

    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Paused);
    // The paused frame is the pause picture alone.
    ASSERT_NE(game.PausePicture, 0);
    std::vector<Colour> picture;
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.PausePicture)));
    for (int y = 8; y < 30; y++)
        for (int x = 8; x < 68; x++) picture.push_back(ReadPixel(x, y));
    EndDrawing();
    size_t i = 0;
    for (int y = 8; y < 30; y++)
        for (int x = 8; x < 68; x++, i++) ASSERT_EQ(HeadlessLastFramePixel(x, y), picture[i]) << x << "," << y;

    // Still paused next pass: still no label.
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Paused);
    EXPECT_EQ(HeadlessLastFramePixel(20, 15), picture[7 * 60 + 12]);

    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Resuming);
    EXPECT_TRUE(BuildLabelShown());

    // A paused phase outside the match is no pause: the label is drawn.
    game.mainState = 7;
    game.roundPhase = Paused;
    ClearBackBuffer(0);
    RunPasses(1);
    EXPECT_TRUE(BuildLabelShown());
}

TEST(MainLoop, FrameSeconds) {
    StartTestGame({.seed = 1, .msPerFlip = 0}); // the clock stands still between passes
    EXPECT_EQ(game.frameSeconds, 0.0f);
    RunPasses(1);
    EXPECT_EQ(game.frameSeconds, 0.0001f);
    RunPasses(1);
    EXPECT_EQ(game.frameSeconds, 0.0001f);

    HeadlessSetMsPerFlip(16);
    RunPasses(1);
    EXPECT_EQ(game.frameSeconds, 0.016f);
    EXPECT_EQ(game.lastFrameTick, static_cast<uint32_t>(TickCount()));

    // The difference is taken modulo 2^32.
    HeadlessSetClock(100);
    game.lastFrameTick = 0xFFFFFFF0u;
    RunPasses(1);
    EXPECT_EQ(game.frameSeconds, 0.132f);
    EXPECT_EQ(game.lastFrameTick, 116u);
}

TEST(MainLoop, EscapeInTheLobbyPresentsThenEnds) {
    StartTestGame();
    HeadlessSetKey(KEY_ESCAPE, true);
    RunPasses(1);
    HeadlessSetKey(KEY_ESCAPE, false);
    const int frames = HeadlessFrameCount();
    EXPECT_TRUE(RunLoopPass());
    EXPECT_EQ(game.keepRunning, 0);
    EXPECT_EQ(HeadlessFrameCount(), frames + 1);
    EXPECT_TRUE(BuildLabelShown());
    EXPECT_FALSE(RunLoopPass());
    EXPECT_EQ(HeadlessFrameCount(), frames + 1) << "nothing more after the loop head";

    // Any value but 1 ends the loop.
    StartTestGame();
    game.keepRunning = 2;
    EXPECT_FALSE(RunLoopPass());
    EXPECT_EQ(HeadlessFrameCount(), 0);
}

TEST(MainLoop, CloseRequestEndsTheLoop) {
    StartTestGame();
    JoinSlot(3, 4);
    game.mainState = MainMatch;
    RunPasses(2);
    const int frames = HeadlessFrameCount();
    HeadlessRequestClose();
    EXPECT_EQ(RunPasses(3), 0);
    EXPECT_EQ(game.keepRunning, 0);
    EXPECT_EQ(HeadlessFrameCount(), frames);
}

TEST(MainLoop, NormalQuitExitsWithZero) {
    HeadlessOptions options;
    UseHeadlessBackend(options);
    HeadlessRequestClose();
    EXPECT_EQ(RunGame(), 0);
    EXPECT_TRUE(HeadlessMessages().empty());
}

TEST(StartUp, EachFailingServiceStopsWithTheMessage) {
    for (int failing = 1; failing <= 5; failing++) {
        SCOPED_TRACE(testing::Message() << "failing init " << failing);
        HeadlessOptions options;
        options.failingInit = failing;
        UseHeadlessBackend(options);
        EXPECT_EQ(RunGame(), 1);
        ASSERT_EQ(HeadlessMessages().size(), 1u);
        EXPECT_EQ(HeadlessMessages()[0], "Fehler: Fehler beim Initialisieren!");
        EXPECT_EQ(game.keepRunning, 0) << "the loop state was never set up";
        EXPECT_EQ(game.FieldPicture, 0) << "no pictures loaded";
        EXPECT_EQ(HeadlessFrameCount(), 0);
        EXPECT_EQ(HeadlessInitLog(), std::string("12345").substr(0, failing)) << "none tried after the failure";
    }
}

// Fake services that log their calls, for the order of the initialisations.
std::string initLog;
int failAt = 0;
int FakeInit(int n) {
    initLog += static_cast<char>('0' + n);
    return n == failAt ? 0 : 1;
}
int Fake1() { return FakeInit(1); }
int Fake2() { return FakeInit(2); }
int Fake3() { return FakeInit(3); }
int Fake4() { return FakeInit(4); }
int Fake5() { return FakeInit(5); }

TEST(StartUp, InitialisationsStopAtTheFirstFailure) {
    int (*const inits[])() = {Fake1, Fake2, Fake3, Fake4, Fake5};
    const char* expectedLogs[] = {"12345", "1", "12", "123", "1234", "12345"};
    for (failAt = 0; failAt <= 5; failAt++) {
        initLog.clear();
        EXPECT_EQ(InitInOrder(inits, 5), failAt == 0) << "failing " << failAt;
        EXPECT_EQ(initLog, expectedLogs[failAt]) << "failing " << failAt;
    }
}

TEST(StartUp, DisplayThatWillNotOpen) {
    HeadlessOptions options;
    options.failingInit = 6;
    UseHeadlessBackend(options);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_TRUE(HeadlessMessages().empty()) << "no message box";
    EXPECT_EQ(game.FieldPicture, 0);
    EXPECT_EQ(HeadlessFrameCount(), 0);
}

} // namespace

// With no font at all, one line on standard error names each missing face,
// and the game still plays. The child is this program again, started with a
// fontconfig setup that rejects every font, so that fontconfig starts afresh.
TEST(StartUp, WithoutAnyFontOneLineNamesEachFace) {
    if (std::getenv("SCHLINGORA_FONTLESS_CHILD") != nullptr) {
        StartTestGame();
        EXPECT_EQ(game.TitleFont, 0);
        EXPECT_EQ(game.LabelFont, 0);
        JoinSlot(0, 2);
        JoinSlot(1, 3);
        TapKey(KEY_SPACE);
        EXPECT_EQ(game.mainState, MainMatch);
        EXPECT_EQ(RunPasses(300), 300);
        ShutdownGame();
        return;
    }
    const std::string dir = testing::TempDir();
    const std::string config = dir + "schlingora-no-fonts.conf";
    const std::string errors = dir + "schlingora-no-fonts.err";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><rejectfont><glob>*</glob>"
                             "</rejectfont></selectfont></fontconfig>\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        setenv("SCHLINGORA_FONTLESS_CHILD", "1", 1);
        execl("/proc/self/exe", "test_shell", "--gtest_filter=StartUp.WithoutAnyFontOneLineNamesEachFace", nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the game did not play on without fonts";
    std::ifstream in(errors);
    int tahoma = 0, courier = 0;
    for (std::string line; std::getline(in, line);) {
        tahoma += line.find("\"Tahoma\"") != std::string::npos;
        courier += line.find("\"Courier New\"") != std::string::npos;
    }
    EXPECT_EQ(tahoma, 1) << "one line for Tahoma, whatever its sizes";
    EXPECT_EQ(courier, 1);
}
