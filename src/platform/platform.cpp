// Start-up, shutdown and the display calls, handed to the active backend.
#include <png.h>

#include <cstdio>

#include "platform/platform_internal.h"

namespace {

int Fails() { return 0; }
bool NoScreen(int, int, const char*) { return false; }
void Nothing() {}
void NoFlag(bool) {}
void NoIcon(const Image&) {}
int32_t NoClock() { return 0; }
void NoSound(SoundHandle, const float*, int, float, float) {}
void NoTone(float, float) {}

// Before a backend is chosen.
constexpr BackendTable NO_BACKEND = {
    .initDisplay = Fails,
    .initKeyboard = Fails,
    .initMouse = Fails,
    .initPngDecoder = Fails,
    .initQuads = Fails,
    .openScreen = NoScreen,
    .flip = Nothing,
    .pollKeyboard = Nothing,
    .pollMouse = Nothing,
    .showMessage = PrintMessage,
    .confinePointer = NoFlag,
    .setWindowIcon = NoIcon,
    .shutdownDisplay = Nothing,
    .tickCount = NoClock,
    .initSound = Fails,
    .playSound = NoSound,
    .setTone = NoTone,
    .stopAllSounds = Nothing,
    .releaseSound = Nothing,
};

// Never null, so the calls below use it unchecked.
const BackendTable* backend = &NO_BACKEND;
// ShutdownPlatform leaves this as it is; ResetPlatform clears it.
bool closeRequested = false;

} // namespace

const BackendTable& ActiveBackend() { return *backend; }

// The shutdown must come before the switch, because it has to reach the old backend's
// shutdownDisplay. On the first call that is the do-nothing table. The new backend is only
// selected here, not initialised.
void ResetPlatform(const BackendTable& next, uint64_t seed) {
    ShutdownPlatform();
    ResetRenderer();
    ResetInput();
    SeedRandom(seed);
    SetCloseRequested(false);
    backend = &next;
}

void SetCloseRequested(bool requested) { closeRequested = requested; }
bool CloseRequested() { return closeRequested; }

// Also serves as showMessage while no backend is chosen, so early messages still reach standard
// error.
void PrintMessage(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

int InitDisplay() { return backend->initDisplay(); }
int InitKeyboard() { return backend->initKeyboard(); }
int InitMouse() { return backend->initMouse(); }
// The PNG decoder needs only the library it was built against.
int InitPngDecoder() {
    // Dividing by 100 drops the release digits, so the library loaded at run time must match the
    // headers in major and minor version only. A mismatch fails before the backend is asked.
    if (png_access_version_number() / 100 != PNG_LIBPNG_VER / 100) return 0;
    return backend->initPngDecoder();
}
int InitQuads() { return backend->initQuads(); }

void ShowMessage(const char* caption, const char* text) {
    // Backends therefore always receive real strings, and "%s" is never given a null pointer.
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";
    backend->showMessage(caption, text);
}

int OpenScreen(int width, int height, int depth, const char* title) {
    (void)depth; // always 32-bit pictures
    // Sizes are checked first, so a bad one opens no window. The back buffer is created only once
    // the backend has its screen, and success needs both.
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return 0;
    if (!backend->openScreen(width, height, title ? title : "")) return 0;
    return CreateBackBuffer(width, height) ? 1 : 0;
}

void FlipBuffers(int mode) {
    (void)mode; // the game only ever waits for the refresh
    backend->flip();
}

void ConfinePointer(bool confined) { backend->confinePointer(confined); }

void SetWindowIcon(SpriteHandle picture) {
    const Image* icon = SpriteImage(picture);
    // Without a usable image the backend is not called and the present icon stays.
    if (icon == nullptr || icon->width <= 0 || icon->height <= 0) return;
    backend->setWindowIcon(*icon);
}

// The backend stays selected afterwards, so later calls still go to it.
void ShutdownPlatform() {
    ReleaseAllQuads();
    SetPolledMouse(false, false, false);
    ReleaseAllSprites();
    ResetInput();
    backend->shutdownDisplay();
    ReleaseBackBuffer();
    ReleaseAllFonts();
    ReleaseSound();
}
