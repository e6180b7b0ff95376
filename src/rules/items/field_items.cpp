// Items on the field: when and where they appear, which kind they get, and how
// a curve collects them along this frame's path.
#include <cmath>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "data/labels.h"
#include "platform/platform.h"
#include "rules/curves/curve.h"
#include "rules/items/items.h"
#include "sound/sounds.h"

namespace {

constexpr int32_t ITEM_MARGIN = 24; // half the 48-pixel picture
constexpr int32_t ITEM_SPREAD = FIELD_SIZE - 2 * ITEM_MARGIN;

// A coordinate between the walls, or -1 when the walls have closed the field.
int32_t CoordinateInsideWalls() {
    int32_t w = WallWidth();
    int32_t range = FIELD_SIZE - 2 * w;
    // Past 87.5 s of walls the range turns negative and every point is wall:
    // such an item could never be reached, so none is placed at all.
    if (range < 0) return -1;
    return w + RandomUpTo(range);
}

} // namespace

void ScheduleNextItem() {
    float s = CurrentMode().itemIntervalScale;
    if (!(s > 0.0f)) return;
    // The delay is rounded as if added to the tick itself (halves to even):
    // adding the tick's lowest bit first and the even rest after keeps that
    // rounding without a sum that could leave the tick's range.
    const int32_t now = TickCount();
    const int32_t odd = now & 1;
    const double delay = (2000.0 + RandomUpTo(3000)) * static_cast<double>(s);
    game.nextItemTick = TickPlus(now - odd, RoundEven(delay + odd));
}

int32_t ItemKindForDraw(int32_t r) {
    const GameMode& mode = CurrentMode();
    int32_t acc = 0;
    for (int32_t k = 0; k < ITEM_KIND_COUNT; k++) {
        int32_t weight = mode.itemWeights[k];
        if (weight > 0 && acc <= r && r < acc + weight) return k;
        acc += weight;
    }
    return 0;
}

void SpawnItem() {
    const GameMode& mode = CurrentMode();
    if (!(mode.itemIntervalScale > 0.0f)) return;
    if (!(TickMinus(game.nextItemTick, TickCount()) < 0)) return;

    FieldItem item{};
    bool placed = true;
    if (mode.closingWalls == 0) {
        item.x = ITEM_MARGIN + RandomUpTo(ITEM_SPREAD);
        item.y = ITEM_MARGIN + RandomUpTo(ITEM_SPREAD);
    } else {
        // The width is read afresh for y: the walls may have grown meanwhile.
        item.x = CoordinateInsideWalls();
        if (item.x < 0) {
            placed = false;
        } else {
            item.y = CoordinateInsideWalls();
            placed = item.y >= 0;
        }
    }
    if (placed) {
        item.kind = ItemKindForDraw(RandomUpTo(mode.weightTotal));
        game.fieldItems.push_back(item);
    }
    ScheduleNextItem();
}

void CollectItems(int slot) {
    // The movement vector and the probe count belong to this curve as it was
    // before any pickup; effects that move or reshape it only change where the
    // remaining probes start from and how far they reach.
    const FrameMove move = FrameStep(slot);
    const int32_t steps = SubStepCount(move);
    for (int32_t j = 1; j <= steps; j++) {
        size_t n = 0;
        while (n < game.fieldItems.size()) {
            const CurveState& c = game.curves[slot];
            FieldPoint p = ForwardPoint(c.x, c.y, move, j);
            float reach = EffectiveThickness(slot) + ITEM_PICK_RADIUS;
            float ox = p.x - static_cast<float>(game.fieldItems[n].x);
            float oy = p.y - static_cast<float>(game.fieldItems[n].y);
            if (std::sqrt(ox * ox + oy * oy) > reach) {
                n++;
                continue;
            }
            const FieldItem item = game.fieldItems[n];
            game.lastPickedKind = item.kind;
            game.itemKinds[item.kind].effect(slot);
            PlayPickupSound(item.kind);
            AddPickupNotice(game.lastPickedKind, item.x, item.y, RoundEven(game.curves[slot].heading));
            game.fieldItems.erase(game.fieldItems.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
}
