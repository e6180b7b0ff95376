// The SDL2 backend: one borderless full-screen window, keyboard and mouse
// state; presenting the back buffer is sdl_present.cpp's.
#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "platform/sdl_present.h"

namespace {

using Clock = std::chrono::steady_clock;

// videoUp records that SDL_Init succeeded and SDL_Quit is still owed; window is owned here and
// freed by DestroyWindow.
struct SdlState {
    bool videoUp = false;
    SDL_Window* window = nullptr;
};

SdlState sdl;
Clock::time_point programStart = Clock::now();

void DestroyWindow() {
    // The presenter was opened on this window, so it goes first.
    ClosePresenter();
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
}

} // namespace

void UseSdlBackend() {
    UseHeadlessBackend({}); // resets every registry
    programStart = Clock::now();
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Must follow the reset, which seeds from the headless options and would otherwise override
    // this.
    SeedRandom(static_cast<uint64_t>(now));
    SetActiveBackend(Backend::Sdl);
}

int32_t SdlTickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - programStart).count();
    // Narrowed through unsigned to the low 32 bits: after 2^31 ms, about 24.8 days, ticks turn
    // negative and go on counting up.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

int SdlInitDisplay() {
    if (sdl.videoUp) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 0;
    }
    // Without any display SDL falls back to drivers that show nothing; the
    // game would then run unseen instead of reporting the failure.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // Naming a driver in SDL_VIDEODRIVER is taken as a deliberate choice, so an invisible one is
    // then accepted.
    if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        std::fprintf(stderr, "SDL_Init: no display (only the %s video driver)\n", driver);
        // Undone here because videoUp is still false, and SdlShutdownDisplay would skip SDL_Quit.
        SDL_Quit();
        return 0;
    }
    sdl.videoUp = true;
    return 1;
}

int SdlVideoReady() { return sdl.videoUp ? 1 : 0; }

int SdlOpenScreen(int width, int height, const char* title) {
    if (!sdl.videoUp) return 0;
    DestroyWindow();
    // Without a grab, desktops keep F11, F12, Ctrl and Alt for themselves.
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    // The desktop full-screen mode keeps the display's own resolution, so the window can be larger
    // than width x height; the presenter is given the game's size separately.
    sdl.window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (sdl.window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 0;
    }
    if (!OpenPresenter(sdl.window, width, height)) {
        DestroyWindow();
        return 0;
    }
    SDL_SetWindowKeyboardGrab(sdl.window, SDL_TRUE);
    SDL_ShowCursor(SDL_DISABLE);
    return 1;
}

void SdlFlipBuffers() {
    SDL_Event event;
    // The queue is emptied before presenting, so the presenter hears of a resized or uncovered
    // window before it shows this frame.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            SetCloseRequested(true);
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
             event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)) {
            PresenterWindowChanged();
        }
    }
    PresentFrame();
}

void SdlPollKeyboard() {
    // SDL_GetKeyboardState only reports what pumped events have updated.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    bool held[KEY_CODE_COUNT] = {};
    for (int code = 0; code < KEY_CODE_COUNT; code++) {
        const int scancode = SdlScancodeOfKeyCode(code);
        // A key code without an SDL scancode, or one beyond SDL's table, counts as released.
        held[code] = scancode != SDL_SCANCODE_UNKNOWN && scancode < count && keys[scancode] != 0;
    }
    SetPolledKeys(held);
}

void SdlPollMouse() {
    // Does not pump events itself, so the buttons are as of the last pump, by SdlPollKeyboard or
    // the flip.
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SetPolledMouse((buttons & SDL_BUTTON_LMASK) != 0, (buttons & SDL_BUTTON_RMASK) != 0,
                   (buttons & SDL_BUTTON_MMASK) != 0);
}

void SdlShowMessage(const char* caption, const char* text) {
    // The window may still be null here; SDL then shows the box without a parent, so start-up
    // failures can be reported.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdl.window);
}

// The window goes before SDL itself. A second call finds videoUp false and skips SDL_Quit.
void SdlShutdownDisplay() {
    DestroyWindow();
    if (sdl.videoUp) SDL_Quit();
    sdl.videoUp = false;
}
