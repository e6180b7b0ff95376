// The SDL backend's key map: the game's key codes are positions on the
// keyboard, and each must land on SDL's scancode for that position.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

TEST(KeyPositions, EveryCodeTheGameUsesSitsAtItsKey) {
    const struct {
        int code;
        SDL_Scancode scancode;
    } cases[] = {
        {1, SDL_SCANCODE_ESCAPE},  {2, SDL_SCANCODE_1},       {5, SDL_SCANCODE_4},          {6, SDL_SCANCODE_5},
        {8, SDL_SCANCODE_7},       {9, SDL_SCANCODE_8},       {16, SDL_SCANCODE_Q},         {25, SDL_SCANCODE_P},
        {29, SDL_SCANCODE_LCTRL},  {47, SDL_SCANCODE_V},      {48, SDL_SCANCODE_B},         {51, SDL_SCANCODE_COMMA},
        {52, SDL_SCANCODE_PERIOD}, {56, SDL_SCANCODE_LALT},   {57, SDL_SCANCODE_SPACE},     {59, SDL_SCANCODE_F1},
        {60, SDL_SCANCODE_F2},     {87, SDL_SCANCODE_F11},    {88, SDL_SCANCODE_F12},       {201, SDL_SCANCODE_PAGEUP},
        {203, SDL_SCANCODE_LEFT},  {205, SDL_SCANCODE_RIGHT}, {209, SDL_SCANCODE_PAGEDOWN},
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
