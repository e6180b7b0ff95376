/*
 * Records labels and the flash in game with tick-based times; labels append to their lists, while
 * a new flash overwrites the previous one.
 */
#include "data/labels.h"

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_state.h"
#include "platform/platform.h"

void AddScorePopup(int slot) {
    const CurveState& c = game.curves[slot];
    ScorePopup popup;
    popup.owner = slot;
    // Starts one effective thickness right of the head, in screen coordinates: x 100 with
    // thickness 5 gives 100 + 5 + 34 = 139.
    popup.x = RoundEven(c.x + EffectiveThickness(slot) + FIELD_SCREEN_X);
    popup.y = RoundEven(c.y + FIELD_SCREEN_Y);
    popup.created = TickCount();
    game.scorePopups.push_back(popup);
}

void AddPickupNotice(int32_t kind, int32_t x, int32_t y, int32_t heading) {
    PickupNotice notice;
    notice.x = x;
    notice.y = y;
    notice.kind = kind;
    notice.created = TickCount();
    notice.heading = static_cast<float>(heading);
    game.pickupNotices.push_back(notice);
}

void StartFlash(int32_t kind, int32_t length) {
    game.flash.end = TickPlus(TickCount(), length);
    game.flash.length = length;
    game.flash.kind = kind;
}
