/*
 * Colour 0 rules a slot out even while alive is set.
 */
#include "data/slots.h"

#include "data/game_state.h"

bool TakesPart(int slot) { return game.slots[slot].colour != 0; }

bool IsLiving(int slot) { return TakesPart(slot) && game.slots[slot].alive != 0; }
