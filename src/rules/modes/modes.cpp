#include "rules/modes/modes.h"

#include <cstring>

#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "platform/platform.h"

namespace {

constexpr Colour WALL_COLOUR = 0x00FFFFFFu;

void SetMode(int index, const char* imageFile, float effectScale, float itemIntervalScale, float gapScale,
             int32_t closingWalls) {
    GameMode& mode = game.gameModes[index];
    mode.imageFile = imageFile;
    mode.effectScale = effectScale;
    mode.itemIntervalScale = itemIntervalScale;
    mode.gapScale = gapScale;
    mode.closingWalls = closingWalls;
}

bool PictureIs(int kind, const char* file) {
    const char* own = game.itemKinds[kind].imageFile;
    return own != nullptr && std::strcmp(own, file) == 0;
}

} // namespace

void BuildModeTable() {
    SetMode(0, "normal.png", 1.0f, 1.0f, 1.0f, 0);
    SetMode(1, "classic.png", 1.0f, 0.0f, 1.0f, 0);
    SetMode(2, "x2.5.png", 2.5f, 1.0f, 1.0f, 0);
    SetMode(3, "ayce.png", 1.0f, 0.1f, 0.0f, 0);
    SetMode(4, "psychiatrie.png", 1.0f, 1.0f, 1.0f, 1);
    // The weights of the last two modes follow the kinds' pictures rather than
    // their numbers, so the item table has to exist before this runs.
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        game.gameModes[0].itemWeights[k] = 1;
        game.gameModes[1].itemWeights[k] = 0;
        game.gameModes[2].itemWeights[k] = 1;
        game.gameModes[3].itemWeights[k] = (PictureIs(k, "dicker.png") || PictureIs(k, "putzen.png")) ? 1 : 0;
        game.gameModes[4].itemWeights[k] = PictureIs(k, "putzen.png") ? 5 : 1;
    }
    // weightTotal stays as it is: asset loading sums the weights.
}

void DrawClosingWalls() {
    if (CurrentMode().closingWalls != 1) return;
    int32_t w = WallWidth();
    DrawBox(0, 0, w, FIELD_SIZE, WALL_COLOUR);
    DrawBox(FIELD_SIZE - w, 0, w, FIELD_SIZE, WALL_COLOUR);
    DrawBox(0, 0, FIELD_SIZE, w, WALL_COLOUR);
    DrawBox(0, FIELD_SIZE - w, FIELD_SIZE, w, WALL_COLOUR);
}
