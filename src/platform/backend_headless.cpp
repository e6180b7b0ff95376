// The headless backend: a virtual clock, scripted input, seeded random
// numbers and presented frames kept in memory.
#include <algorithm>

#include "platform/headless.h"
#include "platform/platform_internal.h"

namespace {

// Everything a test can script or read back sits in this one object, so assigning a fresh one
// resets it all.
struct HeadlessState {
    HeadlessOptions options;
    int32_t clock = 0;
    bool keys[KEY_CODE_COUNT] = {};
    // Indexed by button number 1..3; entry 0 stays false.
    bool buttons[4] = {};
    int frameCount = 0;
    // Width of lastFrame, whose height follows from its size; 0 until a frame is captured.
    int frameWidth = 0;
    std::vector<uint32_t> lastFrame;
    std::vector<std::vector<uint32_t>> frames;
    std::vector<std::string> messages;
    std::vector<HeadlessSound> sounds;
    float toneHz = 0.0f;
    float toneVolume = 0.0f;
    bool pointerConfined = false;
    int iconWidth = 0;
    int iconHeight = 0;
    std::string initLog;
};

HeadlessState headless;
// Gives HeadlessFrame something that outlives the call to refer to when the index is out of range.
const std::vector<uint32_t> noFrame;

// Start-up failures are scripted per step (1..5, 6 the screen), and every
// step tried is noted, so tests see the order of start-up.
bool Fails(int step) {
    // Noted before the comparison, so the failing step is in the log too: steps 1, 2, 3 with
    // failingInit 3 leave "123".
    headless.initLog += static_cast<char>('0' + step);
    return headless.options.failingInit == step;
}

int HeadlessInitDisplay() { return Fails(1) ? 0 : 1; }
int HeadlessInitKeyboard() { return Fails(2) ? 0 : 1; }
int HeadlessInitMouse() { return Fails(3) ? 0 : 1; }
int HeadlessInitPngDecoder() { return Fails(4) ? 0 : 1; }
int HeadlessInitQuads() { return Fails(5) ? 0 : 1; }
bool HeadlessOpenScreen(int, int, const char*) { return !Fails(6); }

void HeadlessFlip() {
    // Added as unsigned, so that the clock wraps past the largest int32_t instead of overflowing.
    headless.clock =
        static_cast<int32_t>(static_cast<uint32_t>(headless.clock) + static_cast<uint32_t>(headless.options.msPerFlip));
    headless.frameCount++;
    const Image* back = BackBuffer();
    // The clock and the frame count have already moved on, so both advance on flips that capture
    // nothing.
    if (!headless.options.captureFrames || back == nullptr) return;
    headless.frameWidth = back->width;
    headless.lastFrame.resize(back->pixels.size());
    // The second argument is the row length in bytes, not pixels.
    CopyBackBuffer(headless.lastFrame.data(), back->width * static_cast<int>(sizeof(uint32_t)));
    if (headless.options.keepAllFrames) headless.frames.push_back(headless.lastFrame);
}

// Scripted keys reach the game only here: a HeadlessSetKey between two polls shows at the next
// one, and a press and release between them goes unseen.
void HeadlessPollKeyboard() { SetPolledKeys(headless.keys); }

// Button numbers follow the argument order of SetPolledMouse, which the SDL backend fills as left,
// right, middle: 1, 2 and 3 here.
void HeadlessPollMouse() { SetPolledMouse(headless.buttons[1], headless.buttons[2], headless.buttons[3]); }

void HeadlessRecordMessage(const char* caption, const char* text) {
    headless.messages.push_back(std::string(caption) + ": " + text);
}

int32_t HeadlessTickCount() { return headless.clock; }

// The samples are dropped; what remains is which sound started, when on the virtual clock, and
// with what pan and volume.
void HeadlessRecordSound(SoundHandle sound, const float*, int, float pan, float volume) {
    headless.sounds.push_back({headless.clock, sound, pan, volume});
}

// Only the latest tone is kept, unlike sounds, which are listed one by one.
void HeadlessRecordTone(float hz, float volume) {
    headless.toneHz = hz;
    headless.toneVolume = volume;
}

void HeadlessConfinePointer(bool confined) { headless.pointerConfined = confined; }

void HeadlessSetIcon(const Image& icon) {
    headless.iconWidth = icon.width;
    headless.iconHeight = icon.height;
}

void Nothing() {}
int HeadlessInitSound() { return 1; }

// Designated initialisers must follow the order in which BackendTable declares its fields.
constexpr BackendTable HEADLESS = {
    .initDisplay = HeadlessInitDisplay,
    .initKeyboard = HeadlessInitKeyboard,
    .initMouse = HeadlessInitMouse,
    .initPngDecoder = HeadlessInitPngDecoder,
    .initQuads = HeadlessInitQuads,
    .openScreen = HeadlessOpenScreen,
    .flip = HeadlessFlip,
    .pollKeyboard = HeadlessPollKeyboard,
    .pollMouse = HeadlessPollMouse,
    .showMessage = HeadlessRecordMessage,
    .confinePointer = HeadlessConfinePointer,
    .setWindowIcon = HeadlessSetIcon,
    .shutdownDisplay = Nothing,
    .tickCount = HeadlessTickCount,
    .initSound = HeadlessInitSound,
    .playSound = HeadlessRecordSound,
    .setTone = HeadlessRecordTone,
    .stopAllSounds = Nothing,
    .releaseSound = Nothing,
};

} // namespace

void UseHeadlessBackend(const HeadlessOptions& options) {
    // The options are stored after the state is replaced, since the fresh HeadlessState would wipe
    // them. The seed goes to ResetPlatform, so equal seeds start the random numbers alike.
    ResetPlatform(HEADLESS, options.seed);
    headless = HeadlessState{};
    headless.options = options;
}

const std::string& HeadlessInitLog() { return headless.initLog; }

const std::vector<HeadlessSound>& HeadlessSounds() { return headless.sounds; }
float HeadlessToneHz() { return headless.toneHz; }
float HeadlessToneVolume() { return headless.toneVolume; }

// A negative ms turns the clock back, as the unsigned sum works modulo 2^32.
void HeadlessAdvanceClock(int32_t ms) {
    headless.clock = static_cast<int32_t>(static_cast<uint32_t>(headless.clock) + static_cast<uint32_t>(ms));
}

void HeadlessSetClock(int32_t tick) { headless.clock = tick; }

void HeadlessSetMsPerFlip(int32_t ms) { headless.options.msPerFlip = ms; }

// Codes outside the table are ignored, so a test sees no error for a mistyped one.
void HeadlessSetKey(int code, bool held) {
    if (code >= 0 && code < KEY_CODE_COUNT) headless.keys[code] = held;
}

void HeadlessSetMouseButton(int button, bool held) {
    if (button >= 1 && button <= 3) headless.buttons[button] = held;
}

// Like single releases, this shows at the next poll.
void HeadlessReleaseAll() {
    std::fill(std::begin(headless.keys), std::end(headless.keys), false);
    std::fill(std::begin(headless.buttons), std::end(headless.buttons), false);
}

void HeadlessRequestClose() { SetCloseRequested(true); }

void HeadlessSetFocus(bool focused) {
    if (focused) NoteFocusGained();
    else NoteFocusLost();
}

bool HeadlessPointerConfined() { return headless.pointerConfined; }

int HeadlessIconWidth() { return headless.iconWidth; }
int HeadlessIconHeight() { return headless.iconHeight; }

int HeadlessFrameCount() { return headless.frameCount; }

const std::vector<uint32_t>& HeadlessLastFrame() { return headless.lastFrame; }

// Filled only while both captureFrames and keepAllFrames are set; index 0 is the first frame kept.
// Do not hold the reference across a flip: adding a frame can move the stored ones.
const std::vector<uint32_t>& HeadlessFrame(int index) {
    if (index < 0 || index >= static_cast<int>(headless.frames.size())) return noFrame;
    return headless.frames[index];
}

uint32_t HeadlessLastFramePixel(int x, int y) {
    const int width = headless.frameWidth;
    // The height is derived: 480000 pixels at width 800 make 600 rows. Before the first capture
    // the width is 0, so the division is skipped and each position yields INVALID_PIXEL.
    const int height = width > 0 ? static_cast<int>(headless.lastFrame.size()) / width : 0;
    if (x < 0 || y < 0 || x >= width || y >= height) return INVALID_PIXEL;
    return headless.lastFrame[static_cast<size_t>(y) * width + x];
}

// Reads the live back buffer, so drawing not yet flipped shows here but not in
// HeadlessLastFramePixel.
uint32_t HeadlessBackBufferPixel(int x, int y) {
    const Image* back = BackBuffer();
    if (back == nullptr || x < 0 || y < 0 || x >= back->width || y >= back->height) return INVALID_PIXEL;
    return back->pixels[static_cast<size_t>(y) * back->width + x];
}

const std::vector<std::string>& HeadlessMessages() { return headless.messages; }
