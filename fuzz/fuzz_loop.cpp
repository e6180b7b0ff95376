// libFuzzer target: the real start-up and main loop in the headless backend,
// driven by the fuzzer's bytes. The first four bytes set the clock's start
// (so that runs cross the counter's wraps), the next four the random seed;
// then every pass takes four bytes: its length in milliseconds (up to a 30 s
// stall), two key changes among the game's keys and both mouse buttons, and
// a close request now and then. Any crash, hang, sanitizer report or broken
// invariant is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "shell/shell.h"

namespace {

constexpr size_t MAX_PASSES = 1500;

uint32_t Read32(const uint8_t* data) {
    uint32_t v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

// Short frames mostly, some slow ones, rarely a stall.
int32_t PassLength(uint8_t b) {
    if (b < 192) return b / 8;          // 0..23 ms
    if (b < 252) return (b - 180) * 10; // 120..710 ms
    return 30000;
}

// The keys the game reads: the keyboard controls of the ten slots and the
// screen keys. Mouse buttons are handled on their own.
int KeyOf(uint8_t b, int& count) {
    static int codes[32];
    static int known = 0;
    if (known == 0) {
        for (int s = 0; s < SLOT_COUNT; s++) {
            if (!game.slots[s].isKeyboard) continue;
            codes[known++] = game.slots[s].leftCode;
            codes[known++] = game.slots[s].rightCode;
        }
        for (int code : {KEY_ESCAPE, KEY_SPACE, KEY_P, KEY_F1, KEY_F2}) codes[known++] = code;
    }
    count = known;
    return codes[(b & 0x7F) % known];
}

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    HeadlessOptions options;
    options.seed = Read32(data + 4);
    options.captureFrames = false;
    UseHeadlessBackend(options);
    HeadlessSetClock(static_cast<int32_t>(Read32(data)));
    if (StartGame() != 0) std::abort();
    game.lastFrameTick = static_cast<uint32_t>(TickCount());
    for (size_t at = 8, passes = 0; at + 4 <= size && passes < MAX_PASSES; at += 4, passes++) {
        HeadlessSetMsPerFlip(PassLength(data[at]));
        int count = 0;
        for (int k = 1; k <= 2; k++) HeadlessSetKey(KeyOf(data[at + k], count), (data[at + k] & 0x80) != 0);
        HeadlessSetMouseButton(1, (data[at + 3] & 1) != 0);
        HeadlessSetMouseButton(2, (data[at + 3] & 2) != 0);
        if (data[at + 3] == 0xFF) HeadlessRequestClose();
        if (!RunLoopPass()) break;
        Check(game.mainState <= MainResults && game.roundPhase <= Resuming);
        Check(game.frameSeconds > 0.0f && game.frameSeconds <= 0.25f);
        for (int s = 0; s < SLOT_COUNT; s++) {
            const CurveState& c = game.curves[s];
            Check(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.heading));
            // A living curve on the field stays near it: every step wraps.
            if (game.mainState == MainMatch && game.roundPhase == Running && IsLiving(s) &&
                TickMinus(game.curves[s].nextGap, TickCount()) > 0) {
                Check(c.x > -800.0f && c.x < 1500.0f && c.y > -800.0f && c.y < 1500.0f);
            }
        }
        Check(game.trailDots.size() < (1u << 22));
    }
    ShutdownGame();
    Check(LiveSpriteCount() == 0 && LiveQuadCount() == 0);
    return 0;
}
