// Player slots with their fixed control pairs, the colour table, the control
// helpers, and the lobby screen.
#pragma once

// Fill the ten slots with their control pairs (colours 0), and the table.
void BuildPlayerSlots();
void BuildColourTable();

int ControlHeld(int slot, int which); // which: 0 left, else right
int ControlUp(int slot, int which);

// The lobby step: input, then the whole frame.
void LobbyStep();
