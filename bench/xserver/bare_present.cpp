// The yardstick for the game's cost in a real X server: the same window as
// the game, uploading one unchanging 1024 x 768 picture to a texture and
// presenting it with vsync per refresh, and nothing else (the plain way of
// presenting, whatever the game chooses). Runs for the given number of
// seconds.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/sdl/backend_sdl.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    setenv("SCHLINGORA_PRESENT", "texture", 0);
    UseSdlBackend();
    if (!InitDisplay() || !InitKeyboard() || !InitMouse() || !InitPngDecoder() || !InitQuads()) return 1;
    if (!OpenScreen(1024, 768, 32, "Schlingora")) return 1;
    ClearBackBuffer(MakeColour(20, 20, 20));
    const int32_t end = TickCount() + seconds * 1000;
    while (TickCount() < end && !CloseRequested()) FlipBuffers(2);
    ShutdownPlatform();
    return 0;
}
