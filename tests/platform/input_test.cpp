#include <SDL.h>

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
