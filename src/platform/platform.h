// The runtime services the game is written against. All game code talks to
// the machine through these calls only; a backend (SDL2 for the real game,
// headless for tests) supplies the window, input, clock and presentation,
// while pictures are CPU-side 32-bit images drawn by one shared software
// renderer in both.
#pragma once

#include <cstdint>

// Colours are 0x00BBGGRR: red + 256 * green + 65536 * blue.
using Colour = uint32_t;

// Handles are small positive numbers; 0 designates nothing, and every
// operation handed 0 (or a released handle) does nothing.
using SpriteHandle = int32_t;
using QuadHandle = int32_t;
using FontHandle = int32_t;
using CanvasHandle = int32_t;

// ReadPixel's answer outside the picture: never a colour the game draws.
constexpr Colour INVALID_PIXEL = 0xFF000000u;

// The blit target that means "the screen's back buffer".
constexpr SpriteHandle SCREEN_TARGET = -1;

// LoadSpriteFile options.
constexpr int SPRITE_PLAIN = 0;       // opaque sprite
constexpr int SPRITE_QUAD = 4;        // usable as quad texture, opaque
constexpr int SPRITE_QUAD_ALPHA = 12; // quad texture keeping the alpha channel

// --- start-up and shutdown (each Init returns nonzero on success) ---
int InitDisplay();
int InitKeyboard();
int InitMouse();
int InitPngDecoder();
int InitQuads();
// A modal message box (and the same text on standard error).
void ShowMessage(const char* caption, const char* text);
// Releases all quads, the mouse, all sprites, the keyboard, the display and
// all fonts, in this order.
void ShutdownPlatform();

// --- display ---
// Full screen (no video mode change), back buffer, hidden cursor.
int OpenScreen(int width, int height, int depth, const char* title);
void ClearBackBuffer(Colour colour);
// Handles pending window messages, waits for the display refresh (sleeping,
// never spinning) and presents the back buffer.
void FlipBuffers(int mode);
// True once the window manager has asked the window to close.
bool CloseRequested();
// Keeps the pointer inside the window (while it has the focus), or lets it go.
void ConfinePointer(bool confined);
// The window's icon, from a picture (0 leaves it as it is).
void SetWindowIcon(SpriteHandle picture);

// --- sprites ---
// Picture paths are relative to the picture root, and use backslashes as
// separators; they are mapped to the system's.
// Sets the picture root: the first of the working directory, the folder
// "assets" beside the program and the installed data directory that holds at
// least one of these pictures as a file; the working directory when none does.
void ChoosePictureRoot(const char* const pictures[], int count);
SpriteHandle LoadSpriteFile(const char* path, int option);
SpriteHandle CreateBlankSprite(int width, int height);
void FreeSprite(SpriteHandle sprite);
// Keep a loaded picture at the size it is used at, so that memory does not
// depend on the file: FitSprite scales it to exactly width x height (as a
// quad would be scaled), CropSprite keeps only its top-left width x height
// (what a copy at (0, 0) onto a picture of that size shows).
void FitSprite(SpriteHandle sprite, int width, int height);
void CropSprite(SpriteHandle sprite, int width, int height);
int SpriteWidth(SpriteHandle sprite);
int SpriteHeight(SpriteHandle sprite);
void SelectBlitTarget(SpriteHandle target); // a sprite, or SCREEN_TARGET
// Opaque copy to the current blit target, clipped.
void BlitSprite(SpriteHandle sprite, int x, int y);

// --- quads: alpha-blended pictures ---
QuadHandle CreateQuad(SpriteHandle sprite);
void FreeQuad(QuadHandle quad);
// Scales once, with a filter that keeps small icons clean.
void ResizeQuad(QuadHandle quad, int width, int height);
// False while no screen is open.
bool BeginQuads();
// Constant opacity 0..255 combined with the picture's own alpha, blended
// onto the back buffer at once, clipped to it; only inside a quad pass.
void DrawQuad(QuadHandle quad, int x, int y, int alpha);
void EndQuads();

// --- drawing canvas ---
CanvasHandle CanvasOfScreen();
CanvasHandle CanvasOfSprite(SpriteHandle sprite);
// Drawing calls go to the canvas of the last successful BeginDrawing (the
// screen before any), also after EndDrawing.
bool BeginDrawing(CanvasHandle canvas); // false: the canvas is unavailable
void EndDrawing();
// 1: transparent text background; any other mode paints the text's box
// black before the text.
void SetDrawMode(int mode);
void SetDrawFont(FontHandle font);
int TextPixelWidth(const char* text);
// Top-left corner of the text at (x, y), anti-aliased onto what lies below.
void DrawString(int x, int y, const char* text, Colour colour);
void DrawBox(int x, int y, int width, int height, Colour colour);
void DrawLineRel(int x, int y, int dx, int dy, Colour colour);
// Filled circle: every pixel (px, py) with (px-x)^2 + (py-y)^2 <= r^2 + r.
// Radius 0 is the single centre pixel; negative radii draw nothing.
void DrawDisc(int x, int y, int r, Colour colour);
// Exactly the colour drawn there, or INVALID_PIXEL outside the picture.
Colour ReadPixel(int x, int y);
// True when ReadPixel would give 0 at every (x, y) with x0 <= x <= x1 (so
// false when any of them lies outside the picture); true for x0 > x1.
bool SpanIsBlack(int y, int x0, int x1);

// --- fonts ---
// Finds the face by name; the point size is taken as the pixel size.
int32_t LoadFontFace(const char* face, int points);
FontHandle FontHandleOf(int32_t fontSlot);

// --- input (key codes: PC set-1 scan codes, 0x80 added for extended keys) ---
void PollKeyboard();
void PollMouse();
bool KeyHeld(int code);
// True once per release, and only for a key an earlier call saw held.
bool KeyReleased(int code);
bool MouseButtonHeld(int button); // 1 left, 2 right
// True after a PollKeyboard when the window lost the focus or was minimised
// since the poll before. Keys and buttons down when the focus leaves or
// returns read as up, and their release is not reported, until let go.
bool WindowFocusLost();

// --- time, chance and numbers ---
int32_t TickCount(); // milliseconds since the program started
// Ticks count modulo 2^32: the counter wraps after 49.7 days, and signed
// sums of ticks would overflow after 24.8. Deadlines are made with TickPlus
// and ticks are compared through TickMinus ("a before b" is
// TickMinus(a, b) < 0), which stays right across every wrap for ticks less
// than 2^31 ms apart.
constexpr int32_t TickPlus(int32_t tick, int32_t ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(tick) + static_cast<uint32_t>(ms));
}
constexpr int32_t TickMinus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t RandomUpTo(int32_t n); // uniform 0..n inclusive; 0 for n <= 0
Colour MakeColour(int red, int green, int blue);
int32_t ToInt(float x);          // cut toward zero
float RoundF(float x, int mode); // 0 down, 1 up
int32_t RoundEven(double x);     // nearest, halves to even

// --- sound: silent wherever no audio device opens ---
using SoundHandle = int32_t;
// 1 when sound plays on a device; 0 leaves the game silent (never fatal).
int InitSound();
// A mono clip of `count` samples (-1..1) at 48000 per second, kept until
// shutdown; 0 when it cannot be kept.
SoundHandle CreateSound(const float* samples, int count);
// Starts a clip: pan -1 all left .. 1 all right, volume 0..1.
void PlaySound(SoundHandle sound, float pan, float volume);
// The one looping tone: frequency in Hz and volume 0..1 (0 silences it).
void SetTone(float hz, float volume);
// Silences every playing clip and the tone at once.
void StopAllSounds();
