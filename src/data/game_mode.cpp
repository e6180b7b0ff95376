/*
 * Reads the mode in force and the wall width afresh from game on each call.
 */
#include "data/game_mode.h"
#include "data/game_state.h"
#include "platform/platform.h"

namespace {

constexpr int32_t WALL_GROWTH_MS = 250;

} // namespace

const GameMode& CurrentMode() { return game.gameModes[game.modeIndex]; }

int32_t WallWidth() { return TickMinus(TickCount(), game.wallStart) / WALL_GROWTH_MS; }
