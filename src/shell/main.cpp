// The real game: the SDL backend, then the whole program.
#include "platform/platform.h"
#include "shell/shell.h"

int main() {
    UseSdlBackend();
    return RunGame();
}
