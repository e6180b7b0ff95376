// Whole match frames of the real game in the headless backend, each measured
// from the same saved state: the pass of the main loop (steps, drawing, build
// label) and the upload preparation that the headless flip shares with the
// SDL backend.
#include <benchmark/benchmark.h>

#include <cmath>

#include "data/game_state.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "presentation/presentation.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "shell/shell.h"

namespace {

// Frames of a 240 Hz display: the fastest the game is meant to hold.
constexpr int32_t MS_PER_FRAME = 4;

void StartRunningMatch(int mode, int players) {
    HeadlessOptions options;
    options.seed = 42;
    options.msPerFlip = MS_PER_FRAME;
    UseHeadlessBackend(options);
    if (StartGame() != 0) std::abort();
    game.modeIndex = mode;
    for (int s = 0; s < players; s++) game.slots[s].colour = static_cast<int8_t>(s + 1);
    game.mainState = MainMatch;
    game.roundPhase = Setup;
    while (game.roundPhase != Running) RunLoopPass();
    RunLoopPass();
}

// Everything a frame changes, so that every timed pass starts alike.
struct SavedFrame {
    GameState state;
    Image field;
    Image collision;
    int32_t tick = 0;
};

void Save(SavedFrame& saved) {
    saved.state = game;
    saved.field = *SpriteImage(game.FieldPicture);
    saved.collision = *SpriteImage(game.CollisionPicture);
    saved.tick = TickCount();
}

void Restore(const SavedFrame& saved) {
    game = saved.state;
    *SpriteImage(game.FieldPicture) = saved.field;
    *SpriteImage(game.CollisionPicture) = saved.collision;
    HeadlessSetClock(saved.tick);
}

// Frames run in stretches from the saved state; a stretch is short enough
// that the state stays what the benchmark describes, and long enough that
// restoring it (untimed) does not leave every timed frame with cold caches.
constexpr int FRAMES_PER_STRETCH = 60;

void RunSavedFrames(benchmark::State& state, const SavedFrame& saved) {
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % FRAMES_PER_STRETCH == 0) {
            state.PauseTiming();
            Restore(saved);
            state.ResumeTiming();
        }
        RunLoopPass();
    }
    ShutdownGame();
}

// Ten players running in mode 0, ten items on the field, a few "+1" labels
// and pickup notices in flight.
void BM_FrameTypical(benchmark::State& state) {
    StartRunningMatch(0, SLOT_COUNT);
    game.fieldItems.clear();
    for (int i = 0; i < 10; i++) {
        game.fieldItems.push_back(FieldItem{60 + 60 * i, 80 + 50 * (i % 4), i % ITEM_KIND_COUNT});
    }
    game.nextItemTick = TickCount() + 100000;
    for (int s = 0; s < 3; s++) AddScorePopup(s);
    for (int k = 0; k < 3; k++) AddPickupNotice(k, 200 + 100 * k, 300, 45 * k);
    SavedFrame saved;
    Save(saved);
    RunSavedFrames(state, saved);
}
BENCHMARK(BM_FrameTypical)->Unit(benchmark::kMicrosecond);

// The worst legitimate state: ten curves at thickness 200 near the field
// edges (so their discs have wrapped copies), mode 3 with an item arriving in
// this frame, and a few hundred stale trail dots (at this thickness a dot can
// never ripen). The curves are immortal, as after an "Unsterblich", so that
// they keep running and drawing through the stretch instead of ending the
// round in its first frame.
void BM_FrameHeavy(benchmark::State& state) {
    StartRunningMatch(3, SLOT_COUNT);
    for (int s = 0; s < SLOT_COUNT; s++) {
        CurveState& curve = game.curves[s];
        curve.thickness = 200.0f;
        curve.x = (s % 2 == 0) ? 20.0f : 680.0f;
        curve.y = 35.0f + 70.0f * static_cast<float>(s);
        curve.heading = (s % 2 == 0) ? 180.0f : 0.0f;
        curve.nextGap = TickCount() + 100000;
        curve.immortal = 1;
        curve.immortalUntil = TickCount() + 100000;
    }
    game.trailDots.clear();
    for (int i = 0; i < 300; i++) {
        int owner = i % SLOT_COUNT;
        game.trailDots.push_back(TrailDot{static_cast<int32_t>(game.curves[owner].x),
                                          static_cast<int32_t>(game.curves[owner].y) + i % 7,
                                          ShadeSlotColour(owner, 1.0f), ShadeSlotColour(owner, 0.5f), 200, owner});
    }
    for (int i = 0; i < 20; i++) {
        game.fieldItems.push_back(FieldItem{40 + 30 * i, 300 + 10 * (i % 5), i % 2 == 0 ? 0 : 9});
    }
    game.nextItemTick = TickCount() - 1;
    SavedFrame saved;
    Save(saved);
    RunSavedFrames(state, saved);
}
BENCHMARK(BM_FrameHeavy)->Unit(benchmark::kMicrosecond);

// Beyond any legitimate state: ten curves at the clamps' ceilings (thickness
// and speed 5000) after a stall, which the game takes as a quarter second.
// Not a target, a bound: such a frame must still end.
void BM_FrameExtremeStall(benchmark::State& state) {
    StartRunningMatch(0, SLOT_COUNT);
    for (int s = 0; s < SLOT_COUNT; s++) {
        CurveState& curve = game.curves[s];
        curve.thickness = 5000.0f;
        curve.speed = 5000.0f;
        curve.nextGap = TickCount() + 100000;
    }
    HeadlessSetMsPerFlip(30000);
    RunLoopPass(); // the stall itself, so that the timed passes take 0.25 s each
    SavedFrame saved;
    Save(saved);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(saved);
        game.trailDots.clear();
        state.ResumeTiming();
        RunLoopPass();
    }
    ShutdownGame();
}
BENCHMARK(BM_FrameExtremeStall)->Unit(benchmark::kMillisecond);

// The pass that sets a round up: the field reset to the shipped floor, ten
// start positions found, the first pre-start frame drawn. Pass after pass,
// each with new random draws.
void BM_FrameRoundSetup(benchmark::State& state) {
    StartRunningMatch(0, SLOT_COUNT);
    for (auto _ : state) {
        game.roundPhase = Setup;
        RunLoopPass();
    }
    ShutdownGame();
}
BENCHMARK(BM_FrameRoundSetup)->Unit(benchmark::kMicrosecond);

// From the start of the game to its first presented frame, pictures, fonts
// and tables included.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessOptions options;
        UseHeadlessBackend(options);
        if (StartGame() != 0) std::abort();
        RunLoopPass();
        state.PauseTiming();
        ShutdownGame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
