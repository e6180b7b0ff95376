/*
 * Defines the one shared game object; static storage starts it zeroed.
 */
#include "data/game_state.h"

GameState game;
