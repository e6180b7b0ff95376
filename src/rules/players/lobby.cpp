// The lobby: slots join and pick colours, F1/F2 turn the mode carousel, Space
// starts a match, Escape quits. Input first, then the whole frame.

#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/keys.h"
#include "data/shading.h"
#include "data/slots.h"
#include "data/sound_ids.h"
#include "pictures/assets.h"
#include "pictures/centred_text.h"
#include "platform/platform.h"
#include "rules/players/players.h"
#include "sound/sounds.h"

namespace {

constexpr int ROW_TOP = 150;
constexpr int ROW_STEP = 50;
constexpr int SWATCH_X = 500;
constexpr int SWATCH_STEP = 16;
constexpr int SWATCH_WIDTH = 10;
constexpr int SWATCH_HEIGHT = 30;
constexpr int CAROUSEL_X = 750;
constexpr int CAROUSEL_Y = 175;
constexpr int CAROUSEL_STEP = 100;
constexpr int32_t PULSE_MS = 1000;

bool ColourHeldBySomeone(int colour) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (game.slots[s].colour == colour) return true;
    }
    return false;
}

// Moves to the next free colour in direction d; the way wraps through 0,
// where the slot leaves.
void StepColour(int slot, int d) {
    PlayerSlot& p = game.slots[slot];
    for (int k = 1; k <= COLOUR_COUNT - 1; k++) {
        int c = (p.colour + d * k + COLOUR_COUNT) % COLOUR_COUNT;
        if (c == 0) {
            p.colour = 0;
            return;
        }
        if (!ColourHeldBySomeone(c)) {
            p.colour = static_cast<int8_t>(c);
            return;
        }
    }
}

int ParticipantCount() {
    int n = 0;
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (game.slots[s].colour > 0) n++;
    }
    return n;
}

// The step of a press, remembered until its control is let go.
void PressStep(int slot, int which) {
    HeldPress& h = game.heldPresses[slot];
    h.colourBefore[which] = game.slots[slot].colour;
    h.armed[which] = 1;
    h.lastControl = static_cast<uint8_t>(which);
    StepColour(slot, which == 0 ? -1 : +1);
    PlayGameSound(SOUND_LOBBY_BLIP);
}

// Back to the colour from before the earliest press still held, unless
// another slot has taken that colour meanwhile.
void TakeBackHeldPresses() {
    for (int s = 0; s < SLOT_COUNT; s++) {
        HeldPress& h = game.heldPresses[s];
        if (!h.armed[0] && !h.armed[1]) continue;
        const int earliest = h.armed[0] && h.armed[1] ? 1 - h.lastControl : (h.armed[0] ? 0 : 1);
        const int before = h.colourBefore[earliest];
        if (before == 0 || !ColourHeldBySomeone(before)) game.slots[s].colour = static_cast<int8_t>(before);
        h.armed[0] = h.armed[1] = 0;
    }
}

void HandleLobbyInput() {
    if (KeyReleased(KEY_ESCAPE)) game.keepRunning = 0;
    if (WindowFocusLost()) TakeBackHeldPresses();

    for (int s = 0; s < SLOT_COUNT; s++) {
        PlayerSlot& p = game.slots[s];
        if (ControlUp(s, 0)) {
            p.leftLatch = 0;
            game.heldPresses[s].armed[0] = 0;
        }
        if (ControlHeld(s, 0) && p.leftLatch == 0) {
            p.leftLatch = 1;
            PressStep(s, 0);
        }
        if (ControlUp(s, 1)) {
            p.rightLatch = 0;
            game.heldPresses[s].armed[1] = 0;
        }
        if (ControlHeld(s, 1) && p.rightLatch == 0) {
            p.rightLatch = 1;
            PressStep(s, 1);
        }
    }

    if (KeyReleased(KEY_F2)) {
        game.modeIndex = (game.modeIndex + 1) % MODE_COUNT;
        PlayGameSound(SOUND_MODE_CLICK);
    }
    if (KeyReleased(KEY_F1)) {
        game.modeIndex = (game.modeIndex + MODE_COUNT - 1) % MODE_COUNT;
        PlayGameSound(SOUND_MODE_CLICK);
    }

    // Space is only asked for with somebody to play, so a release while the
    // lobby is empty is not remembered for later.
    if (ParticipantCount() > 0 && KeyReleased(KEY_SPACE)) {
        for (int s = 0; s < SLOT_COUNT; s++) {
            game.slots[s].points = 0;
            game.heldPresses[s] = HeldPress{}; // presses of this visit count from now on
        }
        game.roundPhase = 0;
        game.pauseWhenRunning = 0;
        RequestScreen(MainMatch);
        LoadAssets();
    }
}

void DrawSlotRow(int s, float pulse) {
    const PlayerSlot& p = game.slots[s];
    int y = ROW_TOP + ROW_STEP * s;
    Colour pulseGrey = GreyRamp(50, 255, pulse);
    Colour text = p.colour > 0 ? ShadeSlotColour(s, 1.0f) : pulseGrey;
    DrawString(100, y, p.leftLabel, text);
    DrawString(300, y, p.rightLabel, text);

    // The swatches go over the frame, leaving a 3-pixel border around the choice.
    DrawBox(SWATCH_X - 3 + SWATCH_STEP * p.colour, y - 3, 16, 36, pulseGrey);
    for (int k = 1; k < COLOUR_COUNT; k++) {
        const RgbColour& c = game.ColourTable[k];
        DrawBox(SWATCH_X + SWATCH_STEP * k, y, SWATCH_WIDTH, SWATCH_HEIGHT, MakeColour(c.red, c.green, c.blue));
    }
    DrawBox(SWATCH_X, y, SWATCH_WIDTH, SWATCH_HEIGHT, MakeColour(0, 0, 0));
    if (p.colour == 0) DrawLineRel(SWATCH_X, y, SWATCH_WIDTH, SWATCH_HEIGHT, pulseGrey);
}

void DrawLobby() {
    ClearBackBuffer(MakeColour(0, 0, 0));
    float pulse = TrianglePulse(PULSE_MS);

    if (BeginDrawing(CanvasOfScreen())) {
        SetDrawMode(1);
        SetDrawFont(FontHandleOf(game.TitleFont));
        DrawCentred(512, 20, "Schlingora", MakeColour(255, 255, 255));

        SetDrawFont(FontHandleOf(game.RowFont));
        for (int s = 0; s < SLOT_COUNT; s++) DrawSlotRow(s, pulse);

        Colour prompt = GreyRamp(100, 255, pulse);
        DrawCentred(870, 125, "F1", prompt);
        DrawCentred(870, 675, "F2", prompt);
        if (ParticipantCount() > 0) DrawCentred(512, 670, "Leertaste zum Starten", prompt);
        EndDrawing();
    }

    if (BeginQuads()) {
        int dimmed = RoundEven(50.0f + 50.0f * pulse);
        for (int k = 0; k < 5; k++) {
            int mode = (game.modeIndex + k + 3) % MODE_COUNT;
            DrawQuad(game.gameModes[mode].quad, CAROUSEL_X, CAROUSEL_Y + CAROUSEL_STEP * k, k == 2 ? 255 : dimmed);
        }
        EndQuads();
    }
}

} // namespace

void LobbyStep() {
    HandleLobbyInput();
    DrawLobby();
}
