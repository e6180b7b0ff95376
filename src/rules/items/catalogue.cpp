// The fourteen item kinds and the effects that act on curve values and timed
// states. Effects write the stored values unclamped: the round reads them
// through the Effective* clamps, so repeated pickups may drift past any range.
#include "data/curve_state.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "data/slots.h"
#include "platform/platform.h"
#include "rules/curves/trail.h"
#include "rules/items/items.h"

namespace {

constexpr int KIND_RANDOM = 8;
constexpr int32_t TIMED_EFFECT_MS = 10000;
constexpr int32_t DRUNK_MS = 3000;

float Strength() { return CurrentMode().effectScale; }

// Every other living curve, in ascending slot order.
template <typename Action>
void ForOthers(int picker, Action action) {
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (i != picker && IsLiving(i)) action(i);
    }
}

void Thicker(int picker) {
    float step = 5.0f * Strength();
    ForOthers(picker, [step](int i) {
        game.curves[i].thickness = game.curves[i].thickness + step;
        game.curves[i].gapLength = GapDuration(i);
    });
}

void Thinner(int picker) {
    game.curves[picker].thickness = game.curves[picker].thickness - 5.0f * Strength();
    game.curves[picker].gapLength = GapDuration(picker);
}

void Faster(int picker) {
    game.curves[picker].speed = game.curves[picker].speed + 30.0f * Strength();
    game.curves[picker].gapLength = GapDuration(picker);
}

void Slower(int picker) {
    float step = 30.0f * Strength();
    ForOthers(picker, [step](int i) {
        game.curves[i].speed = game.curves[i].speed - step;
        game.curves[i].gapLength = GapDuration(i);
    });
}

void TighterTurns(int picker) { game.curves[picker].turnRate = game.curves[picker].turnRate + 50.0f * Strength(); }

void WiderTurns(int picker) {
    float step = 50.0f * Strength();
    ForOthers(picker, [step](int i) { game.curves[i].turnRate = game.curves[i].turnRate - step; });
}

void Invisible(int picker) {
    CurveState& c = game.curves[picker];
    if (c.invisible == 1) {
        // Extending keeps the start where it was, so no second fade-out.
        c.invisibleUntil = TickPlus(c.invisibleUntil, TIMED_EFFECT_MS);
        c.invisibleSpan = TickPlus(c.invisibleSpan, TIMED_EFFECT_MS);
    } else {
        c.invisibleUntil = TickPlus(TickCount(), TIMED_EFFECT_MS);
        c.invisibleSpan = TIMED_EFFECT_MS;
    }
    c.invisible = 1;
    c.countdownLabel = 1;
}

void Immortal(int picker) {
    CurveState& c = game.curves[picker];
    if (c.immortal == 1) {
        c.immortalUntil = TickPlus(c.immortalUntil, TIMED_EFFECT_MS);
    } else {
        c.immortalUntil = TickPlus(TickCount(), TIMED_EFFECT_MS);
    }
    c.immortal = 1;
    // The gap rhythm restarts at once in its short immortal form.
    c.nextGap = TickPlus(TickCount(), GapInterval(picker) / 10);
    c.gapLength = GapDuration(picker);
}

void RandomKind(int picker) {
    // Rolling "Zufall" itself just rolls again; the last roll is the kind applied,
    // and the pickup notice shows that one.
    int32_t k;
    do {
        k = RandomUpTo(ITEM_KIND_COUNT - 1);
        game.lastPickedKind = k;
    } while (k == KIND_RANDOM);
    game.itemKinds[k].effect(picker);
}

void Drunk(int picker) {
    ForOthers(picker, [](int i) {
        game.curves[i].drunk = 1;
        game.curves[i].drunkUntil = TickPlus(TickCount(), DRUNK_MS);
    });
}

void Medic(int picker) {
    // Back to the start values where the curve is worse off; better values stay.
    CurveState& c = game.curves[picker];
    if (c.speed < 100.0f) c.speed = 100.0f;
    if (c.turnRate < 250.0f) c.turnRate = 250.0f;
    if (c.thickness > 3.0f) c.thickness = 3.0f;
    c.drunk = 0;
}

void SetKind(int index, const char* name, const char* imageFile, void (*effect)(int)) {
    ItemKind& kind = game.itemKinds[index];
    kind.name = name;
    kind.imageFile = imageFile;
    kind.effect = effect;
}

} // namespace

void BuildItemTable() {
    SetKind(0, "Dicker", "dicker.png", Thicker);
    SetKind(1, "Dünner", "duenner.png", Thinner);
    SetKind(2, "Schneller", "schneller.png", Faster);
    SetKind(3, "Langsamer", "langsamer.png", Slower);
    SetKind(4, "Engere Kurven", "enger.png", TighterTurns);
    SetKind(5, "Weitere Kurven", "weiter.png", WiderTurns);
    SetKind(6, "Unsichtbar", "unsichtbar.png", Invisible);
    SetKind(7, "Unsterblich", "unsterblich.png", Immortal);
    SetKind(8, "Zufall", "joker.png", RandomKind);
    SetKind(9, "Putzkolonne", "putzen.png", CleanField);
    SetKind(10, "Positionstausch", "tauschen.png", SwapPositions);
    SetKind(11, "Betrunken", "drunken.png", Drunk);
    SetKind(12, "Explosion", "explosion.png", Explode);
    SetKind(13, "Medic", "medic.png", Medic);
}
