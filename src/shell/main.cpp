// The real game: the arguments, then the SDL backend and the whole program.
#include <cstdio>

#include "platform/sdl/backend_sdl.h"
#include "shell/command_line.h"
#include "shell/shell.h"

int main(int argc, char* argv[]) {
    const int answered = HandleCommandLine(argc, argv, stdout, stderr);
    if (answered != RUN_THE_GAME) return answered;
    UseSdlBackend();
    return RunGame();
}
