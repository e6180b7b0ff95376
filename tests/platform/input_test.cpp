#include "platform_fixture.h"

using InputTest = PlatformTest;

// Holds or lets go of a key, then polls as a loop pass does.
static void Pass(int code, bool held) {
    HeadlessSetKey(code, held);
    PollKeyboard();
    PollMouse();
}

TEST_F(InputTest, KeyReleasedReportsEachReleaseOnceAndOnlyAfterASeenHold) {
    // Released but never seen held by KeyReleased: nothing to report.
    Pass(57, true);
    EXPECT_TRUE(KeyHeld(57));
    Pass(57, false);
    EXPECT_FALSE(KeyReleased(57));

    // Seen held, then released: reported once.
    Pass(57, true);
    EXPECT_FALSE(KeyReleased(57));
    EXPECT_FALSE(KeyReleased(57)); // still held
    Pass(57, false);
    EXPECT_FALSE(KeyHeld(57));
    EXPECT_TRUE(KeyReleased(57));
    EXPECT_FALSE(KeyReleased(57));
    Pass(57, false);
    EXPECT_FALSE(KeyReleased(57));

    // The memory is per key.
    Pass(1, true);
    EXPECT_FALSE(KeyReleased(1));
    Pass(1, false);
    EXPECT_FALSE(KeyReleased(25));
    EXPECT_TRUE(KeyReleased(1));
}

TEST_F(InputTest, ScriptedStateIsSeenOnlyAtTheNextPoll) {
    HeadlessSetKey(16, true);
    HeadlessSetMouseButton(1, true);
    EXPECT_FALSE(KeyHeld(16));
    EXPECT_FALSE(MouseButtonHeld(1));
    PollKeyboard();
    PollMouse();
    EXPECT_TRUE(KeyHeld(16));
    EXPECT_TRUE(MouseButtonHeld(1));
    EXPECT_FALSE(MouseButtonHeld(2));
    HeadlessSetMouseButton(2, true);
    HeadlessSetMouseButton(1, false);
    PollMouse();
    EXPECT_FALSE(MouseButtonHeld(1));
    EXPECT_TRUE(MouseButtonHeld(2));
    HeadlessReleaseAll();
    PollKeyboard();
    PollMouse();
    EXPECT_FALSE(KeyHeld(16));
    EXPECT_FALSE(MouseButtonHeld(2));
    // Codes outside the table are never held.
    EXPECT_FALSE(KeyHeld(-1));
    EXPECT_FALSE(KeyHeld(256));
    EXPECT_FALSE(KeyReleased(999));
}

// Keys and buttons down when the focus leaves or comes back (the Alt of
// Alt+Tab, a turn key held while the window went away) read as up and are
// never reported released, until let go; other keys are untouched.
TEST_F(InputTest, ControlsDownAcrossAFocusChangeCountNeitherAsHeldNorAsReleased) {
    Pass(56, true); // left Alt
    HeadlessSetMouseButton(2, true);
    Pass(16, true);
    EXPECT_FALSE(KeyReleased(56)); // seen held
    EXPECT_FALSE(WindowFocusLost());

    HeadlessSetFocus(false);
    EXPECT_FALSE(WindowFocusLost()) << "known at the next poll";
    Pass(25, true); // P, pressed after the loss
    EXPECT_TRUE(WindowFocusLost());
    EXPECT_FALSE(KeyHeld(56));
    EXPECT_FALSE(KeyHeld(16));
    EXPECT_FALSE(MouseButtonHeld(2));
    EXPECT_TRUE(KeyHeld(25)) << "only what was down at the loss";
    Pass(56, false);
    EXPECT_FALSE(WindowFocusLost()) << "once per loss";
    EXPECT_FALSE(KeyReleased(56));

    // Still down when the focus returns, and a key pressed elsewhere (the
    // Alt of the Alt+Tab back): up until let go, then as always.
    HeadlessSetFocus(true);
    Pass(56, true);
    EXPECT_FALSE(KeyHeld(16));
    EXPECT_FALSE(KeyHeld(56));
    EXPECT_FALSE(MouseButtonHeld(2));
    EXPECT_FALSE(KeyReleased(56));
    Pass(56, false);
    HeadlessSetMouseButton(2, false);
    Pass(16, false);
    EXPECT_FALSE(KeyReleased(56));
    EXPECT_FALSE(KeyReleased(16));
    Pass(56, true);
    HeadlessSetMouseButton(2, true);
    PollMouse();
    EXPECT_TRUE(KeyHeld(56));
    EXPECT_TRUE(MouseButtonHeld(2));
    EXPECT_FALSE(KeyReleased(56));
    Pass(56, false);
    EXPECT_TRUE(KeyReleased(56));

    // A key held since before the focus came back, and let go: no release.
    Pass(25, true);
    EXPECT_FALSE(KeyReleased(25));
    HeadlessSetFocus(false);
    Pass(25, false);
    EXPECT_FALSE(KeyReleased(25));
}
