// Start-up, the main loop and shutdown.
#pragma once

constexpr int BUILD_NUMBER = 1252;

// Start-up up to the first loop pass. Returns 0 when the loop may run,
// 1 when start-up failed (after the message and the shutdown).
int StartGame();
// One pass of the main loop; false once the loop has ended.
bool RunLoopPass();
void ShutdownGame();
// The whole program: start-up, loop, shutdown. The process exit code.
int RunGame();

void DrawBuildLabel();

// Runs the initialisations in order up to the first that returns 0; the ones
// after it are not attempted. True when all of them succeeded.
bool InitInOrder(int (*const inits[])(), int count);
