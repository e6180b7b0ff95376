// The SDL2 backend: one borderless full-screen window on the monitor that
// holds the pointer, keyboard and mouse state, focus; presenting the back
// buffer is sdl_present.cpp's, sound sdl_audio.cpp's, the key map sdl_keys.cpp's.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/letterbox.h"
#include "platform/platform_internal.h"
#include "platform/sdl/backend_sdl.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_present.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SdlState {
    bool videoUp = false;
    SDL_Window* window = nullptr;
    bool pointerConfined = false;
};

SdlState sdl;
Clock::time_point programStart = Clock::now();

// Window events are watched as SDL queues them, inside the pump of the
// keyboard poll: a focus loss must be known before the poll reads the keys
// that SDL has just let go.
int WatchWindowEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: NoteFocusLost(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: NoteFocusGained(); break;
    default: break;
    }
    return 1;
}

// The monitor that holds the pointer, else the primary one.
SDL_Rect ChosenDisplayBounds() {
    std::vector<DisplayArea> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; i++) {
        SDL_Rect r{0, 0, 0, 0};
        SDL_GetDisplayBounds(i, &r);
        areas.push_back({r.x, r.y, r.w, r.h});
    }
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Rect bounds{0, 0, 0, 0};
    if (count <= 0 || SDL_GetDisplayBounds(DisplayHoldingPoint(areas.data(), count, x, y), &bounds) != 0) {
        bounds = SDL_Rect{0, 0, 0, 0};
    }
    return bounds;
}

void DestroyWindow() {
    SDL_DelEventWatch(WatchWindowEvents, nullptr);
    ClosePresenter();
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    sdl.pointerConfined = false;
}

int32_t SdlTickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - programStart).count();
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
    const bool invisible =
        driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        std::fprintf(stderr, "SDL_Init: no display (only the %s video driver)\n", driver);
        SDL_Quit();
        return 0;
    }
    sdl.videoUp = true;
    return 1;
}

int SdlVideoReady() { return sdl.videoUp ? 1 : 0; }
int Ready() { return 1; }

bool SdlOpenScreen(int width, int height, const char* title) {
    if (!sdl.videoUp) return false;
    DestroyWindow();
    // Without a grab, desktops keep F11, F12, Ctrl and Alt for themselves.
    // Alt+Tab still leaves the game (SDL minimises the window), and the
    // round pauses.
    SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "1");
    // Without a window manager nobody resizes a full-screen window: it is
    // made as large as its monitor, where it lies, so it never spans two.
    SDL_Rect bounds = ChosenDisplayBounds();
    if (bounds.w <= 0 || bounds.h <= 0)
        bounds = SDL_Rect{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height};
    sdl.window = SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h,
                                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (sdl.window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return false;
    }
    if (!OpenPresenter(sdl.window, width, height)) {
        DestroyWindow();
        return false;
    }
    SDL_AddEventWatch(WatchWindowEvents, nullptr);
    SDL_SetWindowKeyboardGrab(sdl.window, SDL_TRUE);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void SdlFlipBuffers() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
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
    SDL_PumpEvents();
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    bool held[KEY_CODE_COUNT] = {};
    for (int code = 0; code < KEY_CODE_COUNT; code++) {
        const int scancode = SdlScancodeOfKeyCode(code);
        held[code] = scancode != SDL_SCANCODE_UNKNOWN && scancode < count && keys[scancode] != 0;
    }
    SetPolledKeys(held);
}

void SdlPollMouse() {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SetPolledMouse((buttons & SDL_BUTTON_LMASK) != 0, (buttons & SDL_BUTTON_RMASK) != 0,
                   (buttons & SDL_BUTTON_MMASK) != 0);
}

void SdlConfinePointer(bool confined) {
    if (sdl.window == nullptr || confined == sdl.pointerConfined) return;
    SDL_SetWindowMouseGrab(sdl.window, confined ? SDL_TRUE : SDL_FALSE);
    sdl.pointerConfined = confined;
}

void SdlSetWindowIcon(const Image& icon) {
    if (sdl.window == nullptr) return;
    // Alpha pictures are the bytes R, G, B, A in memory.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
        icon.hasAlpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_XBGR8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(sdl.window, surface);
    SDL_FreeSurface(surface);
}

void SdlShowMessage(const char* caption, const char* text) {
    PrintMessage(caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, sdl.window);
}

void SdlShutdownDisplay() {
    DestroyWindow();
    if (sdl.videoUp) SDL_Quit();
    sdl.videoUp = false;
}

constexpr BackendTable SDL_BACKEND = {
    .initDisplay = SdlInitDisplay,
    .initKeyboard = SdlVideoReady, // the video subsystem brings the keyboard
    .initMouse = SdlVideoReady,    // and the mouse along
    .initPngDecoder = Ready,
    .initQuads = Ready, // the software renderer needs nothing set up
    .openScreen = SdlOpenScreen,
    .flip = SdlFlipBuffers,
    .pollKeyboard = SdlPollKeyboard,
    .pollMouse = SdlPollMouse,
    .showMessage = SdlShowMessage,
    .confinePointer = SdlConfinePointer,
    .setWindowIcon = SdlSetWindowIcon,
    .shutdownDisplay = SdlShutdownDisplay,
    .tickCount = SdlTickCount,
    .initSound = SdlOpenAudio,
    .playSound = SdlQueueClip,
    .setTone = SdlSetTone,
    .stopAllSounds = SdlStopAllClips,
    .releaseSound = SdlCloseAudio,
};

} // namespace

void UseSdlBackend() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    ResetPlatform(SDL_BACKEND, static_cast<uint64_t>(now));
    programStart = Clock::now();
}
