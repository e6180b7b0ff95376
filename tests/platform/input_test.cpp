#include <SDL.h>

#include "platform/sdl/sdl_keys.h"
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

TEST(KeyPositions, EveryCodeTheGameUsesSitsAtItsKey) {
    const struct {
        int code;
        SDL_Scancode scancode;
    } cases[] = {
        {1, SDL_SCANCODE_ESCAPE},   {2, SDL_SCANCODE_1},        {5, SDL_SCANCODE_4},
        {6, SDL_SCANCODE_5},        {8, SDL_SCANCODE_7},        {9, SDL_SCANCODE_8},
        {16, SDL_SCANCODE_Q},       {25, SDL_SCANCODE_P},       {29, SDL_SCANCODE_LCTRL},
        {47, SDL_SCANCODE_V},       {48, SDL_SCANCODE_B},       {51, SDL_SCANCODE_COMMA},
        {52, SDL_SCANCODE_PERIOD},  {56, SDL_SCANCODE_LALT},    {57, SDL_SCANCODE_SPACE},
        {59, SDL_SCANCODE_F1},      {60, SDL_SCANCODE_F2},      {87, SDL_SCANCODE_F11},
        {88, SDL_SCANCODE_F12},     {201, SDL_SCANCODE_PAGEUP}, {203, SDL_SCANCODE_LEFT},
        {205, SDL_SCANCODE_RIGHT},  {209, SDL_SCANCODE_PAGEDOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlScancodeOfKeyCode(c.code), c.scancode)
            << "code " << c.code << " maps to " << SDL_GetScancodeName(SDL_Scancode(SdlScancodeOfKeyCode(c.code)));
    }
}

TEST(KeyPositions, TheWholeTableIsMappedAndNoTwoMainKeysShareAPosition) {
    // Main block, function keys and keypad: 0x01..0x53 without gaps.
    int seen[SDL_NUM_SCANCODES] = {};
    for (int code = 0x01; code <= 0x53; code++) {
        const int scancode = SdlScancodeOfKeyCode(code);
        EXPECT_NE(scancode, SDL_SCANCODE_UNKNOWN) << "code " << code;
        EXPECT_EQ(seen[scancode]++, 0) << "code " << code << " shares a position";
    }
    // Extended keys are distinct from the keypad keys in the same place.
    EXPECT_EQ(SdlScancodeOfKeyCode(0xC8), SDL_SCANCODE_UP);
    EXPECT_EQ(SdlScancodeOfKeyCode(0x48), SDL_SCANCODE_KP_8);
    EXPECT_EQ(SdlScancodeOfKeyCode(0x9D), SDL_SCANCODE_RCTRL);
    EXPECT_EQ(SdlScancodeOfKeyCode(0xB8), SDL_SCANCODE_RALT);
    EXPECT_EQ(SdlScancodeOfKeyCode(0x9C), SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(SdlScancodeOfKeyCode(0xD3), SDL_SCANCODE_DELETE);
    EXPECT_EQ(SdlScancodeOfKeyCode(0), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(SdlScancodeOfKeyCode(0x54), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(SdlScancodeOfKeyCode(300), SDL_SCANCODE_UNKNOWN);
}
