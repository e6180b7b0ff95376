// The program's arguments: --help and --version answer on the terminal and
// end the program; no argument starts the game.
#pragma once

#include <cstdio>

// The exit code when the arguments end the program, or RUN_THE_GAME.
constexpr int RUN_THE_GAME = -1;
int HandleCommandLine(int argc, const char* const argv[], std::FILE* out, std::FILE* err);
