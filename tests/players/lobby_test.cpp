// The lobby: joining and colour steps, the mode keys, starting and quitting,
// and one frame checked pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "data/keys.h"
#include "data/shading.h"
#include "support/rule_colours.h"
#include "support/test_game.h"

namespace {

using Colours = std::array<int, SLOT_COUNT>;
using Control = std::pair<int, int>; // slot, which (0 left, 1 right)

void SetColours(const Colours& colours) {
    for (int s = 0; s < SLOT_COUNT; s++) JoinSlot(s, colours[s]);
}

Colours CurrentColours() {
    Colours c{};
    for (int s = 0; s < SLOT_COUNT; s++) c[s] = game.slots[s].colour;
    return c;
}

// One lobby pass with the given controls held.
void PressInOnePass(const std::vector<Control>& controls) {
    for (const Control& c : controls) HoldControl(c.first, c.second, true);
    RunPasses(1);
}

TEST(LobbyColours, StepCases) {
    struct Case {
        const char* what;
        Colours before;
        std::vector<Control> pressed;
        Colours after;
    };
    const Case cases[] = {
        {"right from 0 takes colour 1", {}, {{0, 1}}, {1}},
        {"right skips held colours", {0, 1, 2, 3}, {{0, 1}}, {4, 1, 2, 3}},
        {"slot 3 at 12 with 13 held leaves", {0, 0, 0, 12, 0, 0, 0, 13}, {{3, 1}}, {0, 0, 0, 0, 0, 0, 0, 13}},
        {"right from 13 leaves", {13}, {{0, 1}}, {0}},
        {"left from 0 takes 13 when free", {}, {{4, 0}}, {0, 0, 0, 0, 13}},
        {"left from 0 takes 12 when 13 is held", {0, 0, 0, 0, 0, 13}, {{4, 0}}, {0, 0, 0, 0, 12, 13}},
        {"left from 0 skips 13 and 12", {13, 12}, {{9, 0}}, {13, 12, 0, 0, 0, 0, 0, 0, 0, 11}},
        {"left from 1 leaves", {1}, {{0, 0}}, {0}},
        {"left leaves when every colour below is held", {0, 1, 2, 3}, {{3, 0}}, {0, 1, 2, 0}},
        {"two slots toward one free colour: the lower wins", {0, 1}, {{2, 1}, {6, 1}}, {0, 1, 2, 0, 0, 0, 3}},
        {"a colour given up in this pass is free for a higher slot",
         {0, 5, 0, 0, 0, 0, 0, 4},
         {{1, 1}, {7, 1}},
         {0, 6, 0, 0, 0, 0, 0, 5}},
        {"left and right in one pass: back, then forward again", {0, 6, 7}, {{1, 0}, {1, 1}}, {0, 6, 7}},
        {"left and right in one pass from 0", {}, {{9, 0}, {9, 1}}, {}},
        {"all ten join in one pass",
         {},
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        StartTestGame();
        SetColours(c.before);
        PressInOnePass(c.pressed);
        EXPECT_EQ(CurrentColours(), c.after) << c.what;
    }
}

// Lets a held control go for one pass, then presses it again for one.
void ReleaseThenPress(int slot, int which) {
    HoldControl(slot, which, false);
    RunPasses(1);
    const PlayerSlot& p = game.slots[slot];
    EXPECT_EQ(which == 0 ? p.leftLatch : p.rightLatch, 0) << "the latch clears once the control is up";
    HoldControl(slot, which, true);
    RunPasses(1);
}

TEST(LobbyColours, HoldingDoesNotRepeat) {
    StartTestGame();
    HoldControl(9, 1, true); // mouse right
    RunPasses(3);
    EXPECT_EQ(game.slots[9].colour, 1);
    EXPECT_EQ(game.slots[9].rightLatch, 1);
    ReleaseThenPress(9, 1);
    EXPECT_EQ(game.slots[9].colour, 2);

    // The left latch is its own: holding right does not block a left press.
    HoldControl(9, 0, true);
    RunPasses(1);
    EXPECT_EQ(game.slots[9].colour, 1);
    EXPECT_EQ(game.slots[9].leftLatch, 1);
    ReleaseThenPress(9, 0); // the next step back, from 1 out of the game
    EXPECT_EQ(game.slots[9].colour, 0);
}

// Alt+Tab: slot 4's right control is left Alt, seen held before the Tab
// takes the focus away. A press still held when the focus leaves is taken
// back; one let go before stays; the Alt of the way back steps nothing.
TEST(LobbyColours, APressStillHeldWhenTheFocusLeavesIsTakenBack) {
    StartTestGame();
    SetColours({13, 5, 6});
    HoldControl(0, 0, true); // slot 0: 13 to 12, let go before the loss
    RunPasses(1);
    HoldControl(0, 0, false);
    HoldControl(4, 1, true);
    RunPasses(1);
    HoldControl(1, 1, true); // slot 1 holds on: 5 to 7, past slot 2's 6
    RunPasses(1);
    HoldControl(1, 0, true); // and presses left too: 7 to 5
    RunPasses(1);
    ASSERT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 1}));
    HeadlessSetFocus(false);
    RunPasses(1);
    EXPECT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 0})) << "back to before the earliest held press";
    RunPasses(3);
    HeadlessSetFocus(true);
    RunPasses(3); // still held after the return: nothing
    EXPECT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 0}));
    HeadlessReleaseAll();
    RunPasses(1);
    EXPECT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 0}));
    HoldControl(4, 1, true); // a fresh press joins as always
    RunPasses(1);
    EXPECT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 1}));

    // A colour another slot took meanwhile is not given back twice.
    HeadlessReleaseAll();
    RunPasses(1);
    HoldControl(4, 1, true); // 1 to 2
    RunPasses(1);
    HoldControl(5, 1, true); // slot 5 takes the free 1
    RunPasses(1);
    HoldControl(5, 1, false);
    RunPasses(1);
    ASSERT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 2, 1}));
    HeadlessSetFocus(false);
    RunPasses(1);
    EXPECT_EQ(CurrentColours(), (Colours{12, 5, 6, 0, 2, 1}));

    // Presses of an earlier lobby visit are not taken back in the next.
    HeadlessSetFocus(true);
    HeadlessReleaseAll();
    RunPasses(1);
    HoldControl(4, 1, true); // 2 to 3, held into the match
    RunPasses(1);
    TapKey(KEY_SPACE);
    ASSERT_EQ(game.mainState, MainMatch);
    TapKey(KEY_ESCAPE);
    ASSERT_EQ(game.mainState, MainLobby);
    HoldControl(4, 1, false);
    JoinSlot(4, 7);
    HeadlessSetFocus(false);
    RunPasses(1);
    EXPECT_EQ(game.slots[4].colour, 7);
}

TEST(LobbyModes, F1AndF2TurnTheCarousel) {
    StartTestGame();
    TapKey(KEY_F1);
    EXPECT_EQ(game.modeIndex, 4);
    TapKey(KEY_F2);
    EXPECT_EQ(game.modeIndex, 0);
    TapKey(KEY_F2);
    TapKey(KEY_F2);
    EXPECT_EQ(game.modeIndex, 2);

    HeadlessSetKey(KEY_F1, true);
    HeadlessSetKey(KEY_F2, true);
    RunPasses(1);
    HeadlessSetKey(KEY_F1, false);
    HeadlessSetKey(KEY_F2, false);
    RunPasses(1);
    EXPECT_EQ(game.modeIndex, 2) << "both in one pass cancel out";
    EXPECT_EQ(game.mainState, MainLobby);
}

// "Leertaste zum Starten" sits alone in this box of the lobby.
int PromptPixels() { return CountLitFramePixels(300, 665, 420, 45); }

TEST(LobbyStart, SpaceNeedsAParticipant) {
    StartTestGame();
    TapKey(KEY_SPACE);
    EXPECT_EQ(game.mainState, MainLobby);
    EXPECT_EQ(PromptPixels(), 0);

    // Space is not asked while nobody takes part, so a press made then is
    // not seen: joining in the pass of its release starts nothing.
    HeadlessSetKey(KEY_SPACE, true);
    RunPasses(1);
    HeadlessSetKey(KEY_SPACE, false);
    HoldControl(5, 1, true);
    RunPasses(1);
    EXPECT_EQ(game.slots[5].colour, 1);
    EXPECT_EQ(game.mainState, MainLobby);
    EXPECT_GT(PromptPixels(), 50);

    // One participant is enough.
    TapKey(KEY_SPACE);
    EXPECT_EQ(game.mainState, MainMatch);
}

TEST(LobbyStart, SpaceStartsTheMatchAfterDrawingTheLobby) {
    StartTestGame();
    JoinSlot(2, 4);
    JoinSlot(9, 11);
    for (int s = 0; s < SLOT_COUNT; s++) game.slots[s].points = 7 + s;
    game.roundPhase = 3;
    game.modeIndex = 3;

    // Paint the field picture, so a fresh load shows as black again.
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawBox(0, 0, 700, 700, MakeColour(255, 255, 255));
    EndDrawing();

    HeadlessSetKey(KEY_SPACE, true);
    RunPasses(1);
    EXPECT_EQ(game.mainState, MainLobby);
    HeadlessSetKey(KEY_SPACE, false);
    RunPasses(1);

    EXPECT_EQ(game.mainState, MainMatch);
    EXPECT_EQ(game.roundPhase, 0);
    EXPECT_EQ(game.modeIndex, 3);
    for (int s = 0; s < SLOT_COUNT; s++) EXPECT_EQ(game.slots[s].points, 0) << "slot " << s;
    EXPECT_EQ(game.slots[2].colour, 4);
    EXPECT_EQ(game.slots[9].colour, 11);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    EXPECT_EQ(ReadPixel(350, 350), 0u) << "pictures loaded afresh";
    EndDrawing();

    // The pass that started the match still shows the lobby, with the prompt.
    EXPECT_GT(PromptPixels(), 50);
    EXPECT_EQ(HeadlessLastFramePixel(500 + 16 * 4, 250), MakeColour(255, 255, 0));
}

TEST(LobbyQuit, EscapeEndsAfterThisFrame) {
    StartTestGame();
    JoinSlot(0, 1);
    HeadlessSetKey(KEY_ESCAPE, true);
    RunPasses(1);
    EXPECT_EQ(game.keepRunning, 1);
    HeadlessSetKey(KEY_ESCAPE, false);
    int frames = HeadlessFrameCount();
    EXPECT_EQ(RunPasses(1), 1);
    EXPECT_EQ(game.keepRunning, 0);
    EXPECT_EQ(HeadlessFrameCount(), frames + 1) << "the quitting frame is presented";
    EXPECT_EQ(HeadlessLastFramePixel(520, 165), MakeColour(255, 255, 255)) << "still the lobby";
    EXPECT_EQ(RunPasses(1), 0);
    EXPECT_EQ(HeadlessFrameCount(), frames + 1);
}

TEST(LobbyFrame, SwatchesFrameStrikeAndCarousel) {
    StartTestGame();
    JoinSlot(1, 5);
    JoinSlot(9, 13);
    game.modeIndex = 1;
    HeadlessSetClock(20500); // pulse 0.5
    RunPasses(1);
    const Colour frameGrey = GreyRamp(50, 255, 0.5f); // 152
    ASSERT_EQ(frameGrey, MakeColour(152, 152, 152));

    for (int s = 0; s < SLOT_COUNT; s++) {
        SCOPED_TRACE(testing::Message() << "row " << s);
        const int y = 150 + 50 * s;
        const int chosen = game.slots[s].colour;
        for (int k = 1; k < COLOUR_COUNT; k++) {
            EXPECT_EQ(CountFramePixels(500 + 16 * k, y, 10, 30, RuleColour(k)), 300) << k;
        }
        // The selection frame: a 3-pixel border around the chosen swatch.
        const int fx = 497 + 16 * chosen;
        EXPECT_EQ(CountFramePixels(fx, y - 3, 16, 3, frameGrey), 48);
        EXPECT_EQ(CountFramePixels(fx, y + 30, 16, 3, frameGrey), 48);
        EXPECT_EQ(CountFramePixels(fx, y, 3, 30, frameGrey), 90);
        EXPECT_EQ(CountFramePixels(fx + 13, y, 3, 30, frameGrey), 90);
        // The gaps beside the other swatches stay black.
        for (int k = 0; k < COLOUR_COUNT; k++) {
            if (k == chosen || k + 1 == chosen) continue;
            EXPECT_EQ(CountFramePixels(510 + 16 * k, y, 6, 30, 0), 180) << "gap after " << k;
        }
        // The black swatch, struck through only while the slot does not take part.
        const int grey = CountFramePixels(500, y, 10, 30, frameGrey);
        EXPECT_EQ(grey + CountFramePixels(500, y, 10, 30, 0), 300);
        if (chosen == 0) {
            EXPECT_GE(grey, 25);
            EXPECT_LE(grey, 31);
            EXPECT_EQ(HeadlessLastFramePixel(500, y), frameGrey);
            EXPECT_EQ(HeadlessLastFramePixel(505, y + 15), frameGrey);
            EXPECT_EQ(HeadlessLastFramePixel(509, y), 0u);
            EXPECT_EQ(HeadlessLastFramePixel(500, y + 29), 0u);
        } else {
            EXPECT_EQ(grey, 0);
        }
    }

    // The carousel, mode 1 in the middle: modes 4, 0, 1, 2, 3 from the top,
    // the middle one opaque, the others at round(50 + 50 * 0.5) = 75.
    std::vector<uint32_t> lobby = HeadlessLastFrame();
    const int order[5] = {4, 0, 1, 2, 3};
    const GameMode& middle = game.gameModes[1];
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(middle.sprite)));
    const int probes[][2] = {{0, 0}, {120, 50}, {30, 70}, {239, 99}, {200, 20}};
    std::vector<Colour> pictured;
    for (const auto& p : probes) pictured.push_back(ReadPixel(p[0], p[1]));
    EndDrawing();
    for (size_t i = 0; i < pictured.size(); i++) {
        EXPECT_EQ(lobby[(375 + probes[i][1]) * 1024 + 750 + probes[i][0]], pictured[i])
            << "middle picture at " << probes[i][0] << "," << probes[i][1];
    }

    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(testing::Message() << "carousel place " << k);
        const int y = 175 + 100 * k;
        auto drawnAlone = [&](int alpha) {
            ClearBackBuffer(0);
            EXPECT_TRUE(BeginQuads());
            DrawQuad(game.gameModes[order[k]].quad, 750, y, alpha);
            EndQuads();
            int same = 0, lit = 0;
            for (int py = y; py < y + 100; py++) {
                for (int px = 750; px < 990; px++) {
                    uint32_t reference = HeadlessBackBufferPixel(px, py);
                    if (reference == lobby[py * 1024 + px]) same++;
                    if (reference != 0) lit++;
                }
            }
            EXPECT_GT(lit, 240) << "the mode picture is not black";
            return same;
        };
        const int alpha = k == 2 ? 255 : 75;
        EXPECT_EQ(drawnAlone(alpha), 24000);
        EXPECT_LT(drawnAlone(k == 2 ? 75 : 255), 24000);
    }
}

} // namespace

namespace {

struct LobbyLook {
    const char* what;
    int32_t tick;
    Colours colours;
    int modeIndex;
    int frameGrey;  // GreyRamp(50, 255, pulse): free slots' names, frames, strokes
    int promptGrey; // GreyRamp(100, 255, pulse): F1, F2, the start prompt
    int dimmed;     // alpha of the four outer mode pictures
};

// The whole lobby screen as its layout rules place it, drawn with the
// renderer's primitives, the build label included.
std::vector<uint32_t> ExpectedLobby(const LobbyLook& look) {
    static const char* const labels[SLOT_COUNT][2] = {
        {"1", "Q"},
        {"4", "5"},
        {"7", "8"},
        {"F11", "F12"},
        {"Strg", "Alt"},
        {"V", "B"},
        {",", "."},
        {"Bild ab", "Bild auf"},
        {"Pfeil L", "Pfeil R"},
        {"Maus L", "Maus R"},
    };
    const Colour frame = MakeColour(look.frameGrey, look.frameGrey, look.frameGrey);
    const Colour prompt = MakeColour(look.promptGrey, look.promptGrey, look.promptGrey);
    auto centred = [](int centre, int y, const char* text, Colour colour) {
        DrawString(centre - TextPixelWidth(text) / 2, y, text, colour);
    };
    ClearBackBuffer(0);
    EXPECT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawMode(1);
    SetDrawFont(FontHandleOf(game.TitleFont));
    centred(512, 20, "Schlingora", 0x00FFFFFF);
    SetDrawFont(FontHandleOf(game.RowFont));
    bool anyone = false;
    for (int s = 0; s < SLOT_COUNT; s++) {
        const int y = 150 + 50 * s;
        const int chosen = look.colours[s];
        anyone = anyone || chosen != 0;
        const Colour text = chosen != 0 ? RuleColour(chosen) : frame;
        DrawString(100, y, labels[s][0], text);
        DrawString(300, y, labels[s][1], text);
        DrawBox(497 + 16 * chosen, y - 3, 16, 36, frame);
        for (int k = 1; k < 14; k++) DrawBox(500 + 16 * k, y, 10, 30, RuleColour(k));
        DrawBox(500, y, 10, 30, 0);
        if (chosen == 0) DrawLineRel(500, y, 10, 30, frame);
    }
    centred(870, 125, "F1", prompt);
    centred(870, 675, "F2", prompt);
    if (anyone) centred(512, 670, "Leertaste zum Starten", prompt);
    EndDrawing();
    // The selected mode in the middle, the two before it above, the two after it below.
    EXPECT_TRUE(BeginQuads());
    for (int k = 0; k < 5; k++) {
        const int mode = (look.modeIndex + 5 + k - 2) % 5;
        DrawQuad(game.gameModes[mode].quad, 750, 175 + 100 * k, k == 2 ? 255 : look.dimmed);
    }
    EndQuads();
    // The main loop's build label over it all.
    EXPECT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawMode(1);
    SetDrawFont(FontHandleOf(game.LabelFont));
    DrawString(10, 10, "r1252", 0x00FFFFFF);
    EndDrawing();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++) pixels.push_back(HeadlessBackBufferPixel(x, y));
    return pixels;
}

} // namespace

TEST(LobbyFrame, WholeScreenAsLaidOut) {
    const LobbyLook looks[] = {
        // pulse 0.5: greys 152.5 -> 152 and 177.5 -> 178, alpha 75
        {"three joined, mode 1", 20500, {0, 5, 0, 0, 1, 0, 0, 0, 0, 13}, 1, 152, 178, 75},
        // pulse 0.75: greys 203.75 -> 204 and 216.25 -> 216, alpha 87.5 -> 88
        {"nobody, mode 4", 20250, {}, 4, 204, 216, 88},
        // pulse 0.25 on a tick past 2^31 read unsigned: greys 101.25 -> 101, 138.75 -> 139, alpha 62.5 -> 62
        {"everybody, mode 0", -2147482046, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, 101, 139, 62},
    };
    for (const LobbyLook& look : looks) {
        SCOPED_TRACE(look.what);
        StartTestGame();
        SetColours(look.colours);
        game.modeIndex = look.modeIndex;
        HeadlessSetClock(look.tick);
        RunPasses(1);
        const std::vector<uint32_t> shown = HeadlessLastFrame();
        const std::vector<uint32_t> expected = ExpectedLobby(look);
        ASSERT_EQ(shown.size(), expected.size());
        int wrong = 0;
        for (size_t i = 0; i < shown.size(); i++) {
            if (shown[i] == expected[i]) continue;
            if (wrong++ < 5)
                ADD_FAILURE() << "pixel (" << i % 1024 << ", " << i / 1024 << ") is " << shown[i] << ", want "
                              << expected[i];
        }
        EXPECT_EQ(wrong, 0);
    }
}
