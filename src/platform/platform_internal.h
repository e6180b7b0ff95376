// Internals shared by the platform's own source files (and its tests, benchmarks
// and fuzz target). Game code uses platform.h only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// A CPU-side picture. Opaque pictures keep 0 in the top byte of every pixel;
// alpha pictures keep the alpha there (0xAABBGGRR, the byte order RGBA in
// memory on little-endian machines).
struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
    // Changes (to a value never used before) whenever the pixels may have
    // changed; the renderer uses it to know what a picture still holds.
    uint64_t version = 0;
};

// Top byte written by drawing operations into this picture: drawn colours
// are fully opaque.
inline uint32_t OpaqueTop(const Image& image) { return image.hasAlpha ? 0xFF000000u : 0u; }

// x / 255, rounded to nearest, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// --- renderer (renderer.cpp) ---
void ResetRenderer(); // frees every sprite, quad and the back buffer
void ReleaseAllQuads();
void ReleaseAllSprites();
bool CreateBackBuffer(int width, int height);
void ReleaseBackBuffer();
Image* BackBuffer(); // nullptr while no screen is open; counts as a write
// Write access to one picture's pixels, the one way drawing code reaches
// them. Opening it settles the discs gathered for the picture (they were drawn
// before whatever comes now) and counts the picture as changed; every row is
// handed out by Row(), which marks the columns about to be written, so that
// boxes in the clearing colour and presenting only the changed rows stay exact.
class PixelWriter {
public:
    PixelWriter() = default;
    PixelWriter(Image* image, int32_t* writtenFrom, int32_t* writtenTo)
        : image_(image), writtenFrom_(writtenFrom), writtenTo_(writtenTo) {}
    explicit operator bool() const { return image_ != nullptr; }
    const Image& Picture() const { return *image_; }
    // Row y, to write its columns from..to (inclusive, inside the picture).
    uint32_t* Row(int64_t y, int64_t from, int64_t to) const {
        MarkRect(from, y, to, y);
        return image_->pixels.data() + static_cast<size_t>(y) * image_->width;
    }
    // Every pixel, row after row, all of them to be written.
    uint32_t* All() const {
        MarkRect(0, 0, image_->width - 1, image_->height - 1);
        return image_->pixels.data();
    }
    // Marks the inclusive, clipped rectangle as written.
    void MarkRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        if (writtenFrom_ == nullptr || x0 > x1) return;
        for (int64_t y = y0; y <= y1; y++) {
            writtenFrom_[y] = std::min(writtenFrom_[y], static_cast<int32_t>(x0));
            writtenTo_[y] = std::max(writtenTo_[y], static_cast<int32_t>(x1));
        }
    }

private:
    Image* image_ = nullptr;
    int32_t* writtenFrom_ = nullptr; // per row, while the picture is the cleared back buffer
    int32_t* writtenTo_ = nullptr;
};
// The canvas drawing calls go to, opened for writing (empty without one).
PixelWriter WriteCanvas();
// The same for drawing that reads and writes only the inclusive rectangle
// given: only the gathered discs that touch it are settled.
PixelWriter WriteCanvasIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// Whether the inclusive rectangle of the canvas is inside the cleared screen
// and nothing was written there since the clear (call after WriteCanvasIn of
// that rectangle): then every pixel of it holds `value`, the clearing colour.
bool CanvasHoldsClearColour(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t& value);
// Fills the gathered discs (every access to a picture's pixels does so for
// that picture's discs by itself).
void FlushDiscs();
// Copies the back buffer into a texture buffer laid out row after row with
// the given pitch in bytes (the SDL upload; the benchmark times it too).
void CopyBackBuffer(void* destination, int pitchBytes);
// For presenting only what changed: the columns from[y]..to[y] of each row
// (none where from > to) hold every pixel that can differ from the frame at
// the previous call. False when that is not known: take the whole frame.
bool ChangedSincePresent(std::vector<int32_t>& from, std::vector<int32_t>& to);
// Registers a decoded picture as a sprite; returns its handle.
SpriteHandle AddSprite(Image&& image);
// The sprite's picture, its gathered discs settled; counts as a write.
Image* SpriteImage(SpriteHandle sprite); // nullptr for 0 or a released handle
// Pixel memory of the back buffer, every sprite and every quad.
size_t HeldPictureBytes();
int LiveSpriteCount();
int LiveQuadCount();

// --- PNG loading (png_loader.cpp) ---
constexpr int MAX_PICTURE_SIDE = 8192;
constexpr size_t MAX_PICTURE_FILE_BYTES = 64u << 20;
// Decoding time grows with the pixels, not with the file: this many at most
// (2.6 times the screen, the largest picture the game shows), so that even
// 23 such pictures load in a few seconds.
constexpr uint64_t MAX_PICTURE_PIXELS = uint64_t(2) << 20;
// Decodes a PNG held in memory to 8-bit RGBA. False (and `out` empty) on any
// failure.
bool DecodePng(const uint8_t* data, size_t size, Image& out);
// Bytes of the file the last DecodePng read: the image's data, never what follows it.
size_t LastPngBytesRead();
// Decodes and registers; option as LoadSpriteFile. 0 on any failure.
SpriteHandle LoadSpriteFromMemory(const uint8_t* data, size_t size, int option);
// Maps a game path ("items\\dicker.png") to a file path under the asset root;
// empty for absolute paths and ".." components.
std::string ResolveAssetPath(const char* path);
// Overrides the asset root (tests); "" is the working directory.
void SetAssetRoot(const std::string& root);
const std::string& AssetRoot();

// --- fonts (fonts.cpp) ---
void ReleaseAllFonts();
// Resolves a face name to a font file through fontconfig ("" if none).
std::string FindFontFile(const char* face);
int FontLineHeight(FontHandle font);

// --- input (input.cpp) ---
constexpr int KEY_CODE_COUNT = 256;
// The backends hand over the state a poll has read.
void SetPolledKeys(const bool held[KEY_CODE_COUNT]);
void SetPolledMouse(bool left, bool right, bool middle);
// The backends report focus changes as they learn of them. Controls down at
// either change read as up until they have been let go.
void NoteFocusLost(); // also for a minimised window
void NoteFocusGained();
void ResetInput();

// --- sound (sound.cpp) ---
// Closes the audio device and frees every clip.
void ReleaseSound();
int SoundClipLength(SoundHandle sound); // 0 for an unknown handle
const float* SoundClipSamples(SoundHandle sound);

// --- random numbers (numbers.cpp) ---
void SeedRandom(uint64_t seed);

// --- backends ---
// What differs between the backends, as one table of calls that the shared
// platform calls forward to. UseSdlBackend and UseHeadlessBackend install
// theirs; until then every step fails and every call does nothing.
struct BackendTable {
    // Start-up steps: 1 when ready.
    int (*initDisplay)();
    int (*initKeyboard)();
    int (*initMouse)();
    int (*initPngDecoder)(); // after the shared check of the library's version
    int (*initQuads)();
    bool (*openScreen)(int width, int height, const char* title);
    void (*flip)();
    void (*pollKeyboard)();
    void (*pollMouse)();
    void (*showMessage)(const char* caption, const char* text);
    void (*confinePointer)(bool confined);
    void (*setWindowIcon)(const Image& icon);
    void (*shutdownDisplay)();
    int32_t (*tickCount)();
    // Sound: the shared sound service keeps the clips.
    int (*initSound)();
    void (*playSound)(SoundHandle sound, const float* samples, int length, float pan, float volume);
    void (*setTone)(float hz, float volume);
    void (*stopAllSounds)();
    void (*releaseSound)();
};
// Shuts the current backend down, resets every registry and the input, seeds
// the random numbers and installs `backend`: the one reset both backends use.
void ResetPlatform(const BackendTable& backend, uint64_t seed);
const BackendTable& ActiveBackend();
// The message on standard error, as every backend but the headless one gives it.
void PrintMessage(const char* caption, const char* text);
void SetCloseRequested(bool requested);
