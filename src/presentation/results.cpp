// The results screen: the points of a finished match, highest first, each
// row in its player's colour, until Space or Escape sends everyone back.
#include <algorithm>
#include <cstdio>

#include "data/game_state.h"
#include "data/keys.h"
#include "data/shading.h"
#include "data/slots.h"
#include "pictures/centred_text.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

namespace {

constexpr int ROW_TOP = 150;
constexpr int ROW_STEP = 50;
constexpr Colour WHITE = 0x00FFFFFF;

} // namespace

void RankSlotsForResults() {
    std::copy(game.slots, game.slots + SLOT_COUNT, game.RankedSlots);
    std::sort(game.RankedSlots, game.RankedSlots + SLOT_COUNT,
              [](const PlayerSlot& a, const PlayerSlot& b) { return a.points > b.points; });
}

void ResultsStep() {
    // Both keys are asked every pass: a release left unasked would wait for
    // the lobby, where Escape quits.
    const bool space = KeyReleased(KEY_SPACE);
    const bool escape = KeyReleased(KEY_ESCAPE);
    if (space || escape) {
        for (PlayerSlot& slot : game.slots) slot.colour = 0;
        game.roundPhase = 0;
        RequestScreen(MainLobby);
    }
    DrawResultsScreen();
}

void DrawResultsScreen() {
    ClearBackBuffer(0);
    if (!BeginDrawing(CanvasOfScreen())) return;
    SetDrawMode(1);

    SetDrawFont(FontHandleOf(game.TitleFont));
    DrawCentred(512, 20, "Schlingora", WHITE);
    DrawCentred(200, ROW_TOP, "Ergebnisse", WHITE);

    const float pulse = TrianglePulse(1000);

    SetDrawFont(FontHandleOf(game.RowFont));
    int row = 0;
    for (const PlayerSlot& ranked : game.RankedSlots) {
        if (ranked.colour <= 0 || ranked.colour >= COLOUR_COUNT) continue;
        const RgbColour& rgb = game.ColourTable[ranked.colour];
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(ranked.points));
        DrawCentred(512, ROW_TOP + ROW_STEP * row, text, MakeColour(rgb.red, rgb.green, rgb.blue));
        row++;
    }

    DrawCentred(512, 670, "Leertaste zum Fortfahren", GreyRamp(100, 255, pulse));
    EndDrawing();
}
