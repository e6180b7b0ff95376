// The headless backend: for tests and benchmarks. The clock is virtual and
// only moves when told to, keys and mouse buttons are scripted, random
// numbers come from a seeded source, and presented frames stay in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct HeadlessOptions {
    uint32_t seed = 1;
    // Virtual milliseconds that each FlipBuffers adds to the clock.
    int32_t msPerFlip = 16;
    // 1..5 makes InitDisplay, InitKeyboard, InitMouse, InitPngDecoder or
    // InitQuads fail; 6 makes OpenScreen fail; 0 fails nothing.
    int failingInit = 0;
    // Copy the back buffer at every FlipBuffers (long soak runs turn it off).
    bool captureFrames = true;
    // Keep a copy of every presented frame (otherwise only the last one).
    bool keepAllFrames = false;
};

// Resets the whole platform state and selects the headless backend.
void UseHeadlessBackend(const HeadlessOptions& options);

void HeadlessAdvanceClock(int32_t ms);
void HeadlessSetClock(int32_t tick);
void HeadlessSetMsPerFlip(int32_t ms);
// Scripted input, seen by the next PollKeyboard / PollMouse.
void HeadlessSetKey(int code, bool held);
void HeadlessSetMouseButton(int button, bool held);
void HeadlessReleaseAll();
// The window loses (false) or regains (true) the focus, as minimising it or
// Alt+Tab does; seen by the next PollKeyboard.
void HeadlessSetFocus(bool focused);
// What the game asked of the window.
bool HeadlessPointerConfined();
int HeadlessIconWidth(); // 0 while no icon was set
int HeadlessIconHeight();
void HeadlessRequestClose();

// Presented frames: 1024 x 768 pixels each, 0x00BBGGRR, row after row.
int HeadlessFrameCount();
const std::vector<uint32_t>& HeadlessLastFrame();
const std::vector<uint32_t>& HeadlessFrame(int index); // needs keepAllFrames
uint32_t HeadlessLastFramePixel(int x, int y);
// The back buffer as it is now (before it is presented).
uint32_t HeadlessBackBufferPixel(int x, int y);

// Every clip played, with the tick it started on.
struct HeadlessSound {
    int32_t tick;
    SoundHandle sound;
    float pan;
    float volume;
};
const std::vector<HeadlessSound>& HeadlessSounds();
// The tone as last set.
float HeadlessToneHz();
float HeadlessToneVolume();
// The start-up steps tried so far, in order: '1'..'5' for InitDisplay,
// InitKeyboard, InitMouse, InitPngDecoder, InitQuads, '6' for OpenScreen.
const std::string& HeadlessInitLog();

// Every ShowMessage call, as "caption: text".
const std::vector<std::string>& HeadlessMessages();
