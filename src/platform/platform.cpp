// Start-up, shutdown and the display calls, handed to the active backend.
#include <png.h>

#include <cstdio>

#include "platform/platform_internal.h"

namespace {

Backend backend = Backend::None;
bool closeRequested = false;

// Headless start-up failures are scripted per init step (1..5, 6 the screen),
// and every step tried is noted, so tests see the order of start-up.
bool HeadlessFails(int step) {
    if (backend != Backend::Headless) return false;
    HeadlessNoteInit(step);
    return HeadlessFailingInit() == step;
}

} // namespace

Backend ActiveBackend() { return backend; }
void SetActiveBackend(Backend next) { backend = next; }
void SetCloseRequested(bool requested) { closeRequested = requested; }
bool CloseRequested() { return closeRequested; }

int InitDisplay() {
    if (backend == Backend::Sdl) return SdlInitDisplay();
    return backend == Backend::Headless && !HeadlessFails(1) ? 1 : 0;
}

// SDL's video subsystem brings the keyboard and the mouse along; the software
// renderer needs nothing set up, the PNG decoder only the library it was
// built against.
int InitKeyboard() {
    if (backend == Backend::Sdl) return SdlVideoReady();
    return backend == Backend::Headless && !HeadlessFails(2) ? 1 : 0;
}
int InitMouse() {
    if (backend == Backend::Sdl) return SdlVideoReady();
    return backend == Backend::Headless && !HeadlessFails(3) ? 1 : 0;
}
int InitPngDecoder() {
    if (png_access_version_number() / 100 != PNG_LIBPNG_VER / 100) return 0;
    return backend != Backend::None && !HeadlessFails(4) ? 1 : 0;
}
int InitQuads() { return backend != Backend::None && !HeadlessFails(5) ? 1 : 0; }

void ShowMessage(const char* caption, const char* text) {
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";
    if (backend == Backend::Headless) {
        HeadlessRecordMessage(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (backend == Backend::Sdl) SdlShowMessage(caption, text);
}

int OpenScreen(int width, int height, int depth, const char* title) {
    (void)depth; // always 32-bit pictures
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return 0;
    if (backend == Backend::Sdl) {
        if (!SdlOpenScreen(width, height, title ? title : "")) return 0;
    } else if (backend != Backend::Headless || HeadlessFails(6)) {
        return 0;
    }
    return CreateBackBuffer(width, height) ? 1 : 0;
}

void FlipBuffers(int mode) {
    (void)mode; // the game only ever waits for the refresh
    if (backend == Backend::Sdl) SdlFlipBuffers();
    else if (backend == Backend::Headless) HeadlessFlip();
}

void ConfinePointer(bool confined) {
    if (backend == Backend::Sdl) SdlConfinePointer(confined);
    else if (backend == Backend::Headless) HeadlessConfinePointer(confined);
}

void SetWindowIcon(SpriteHandle picture) {
    const Image* icon = SpriteImage(picture);
    if (icon == nullptr || icon->width <= 0 || icon->height <= 0) return;
    if (backend == Backend::Sdl) SdlSetWindowIcon(*icon);
    else if (backend == Backend::Headless) HeadlessSetIcon(*icon);
}

void ShutdownPlatform() {
    ReleaseAllQuads();
    SetPolledMouse(false, false, false);
    ReleaseAllSprites();
    ResetInput();
    if (backend == Backend::Sdl) SdlShutdownDisplay();
    ReleaseBackBuffer();
    ReleaseAllFonts();
    ReleaseSound();
}
