// Short-lived things over the field: the rising "+1" labels, the pictures of
// picked-up items flying off, and the field flash.
#include <cmath>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "data/labels.h"
#include "data/shading.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

namespace {

constexpr int32_t LABEL_LIFE_MS = 250;
constexpr float RISE_PER_MS = 0.1f;
constexpr int32_t FLASH_RAMP_MS = 25;
constexpr float FLASH_RAMP_PER_MS = 10.2f; // 255 over the ramp
constexpr int NOTICE_OFFSET = 10;          // field offset less half the 48-pixel picture

// Past its life, a thing is still drawn once more, in the frame after which it
// is removed.
bool Expired(int32_t created, int32_t now) { return TickMinus(now, created) > LABEL_LIFE_MS; }

float Fade(int32_t created, int32_t now) {
    return static_cast<float>(LABEL_LIFE_MS - TickMinus(now, created)) / static_cast<float>(LABEL_LIFE_MS);
}

} // namespace

PopupLook ScorePopupLook(const ScorePopup& popup, int32_t now) {
    float f = Fade(popup.created, now);
    if (f < 0.0f) f = 0.0f;
    PopupLook look;
    look.x = popup.x;
    look.y = RoundEven(static_cast<float>(popup.y) - static_cast<float>(TickMinus(now, popup.created)) * RISE_PER_MS);
    look.colour = ShadeSlotColour(popup.owner, f);
    return look;
}

NoticeLook PickupNoticeLook(const PickupNotice& notice, int32_t now) {
    float alpha =
        255.0f * static_cast<float>(LABEL_LIFE_MS - TickMinus(now, notice.created)) / static_cast<float>(LABEL_LIFE_MS);
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 255.0f) alpha = 255.0f;
    const float d = static_cast<float>(TickMinus(now, notice.created)) * RISE_PER_MS;
    const float angle = notice.heading * DEG_TO_RAD;
    const float px = static_cast<float>(notice.x) + d * std::cos(angle) + NOTICE_OFFSET;
    const float py = static_cast<float>(notice.y) + d * std::sin(angle) + NOTICE_OFFSET;
    NoticeLook look;
    look.x = RoundEven(px);
    look.y = RoundEven(py);
    look.alpha = RoundEven(alpha);
    return look;
}

int32_t FlashAlpha(const FlashState& flash, int32_t now) {
    const int32_t left = TickMinus(flash.end, now);
    if (left <= 0) return -1;
    const int32_t since = TickMinus(now, TickMinus(flash.end, flash.length));
    float alpha = 0.0f;
    if (0 <= since && since < FLASH_RAMP_MS) {
        alpha = static_cast<float>(since) * FLASH_RAMP_PER_MS;
    } else if (FLASH_RAMP_MS <= since && left > FLASH_RAMP_MS) {
        alpha = 255.0f;
    } else if (left <= FLASH_RAMP_MS) {
        alpha = static_cast<float>(left) * FLASH_RAMP_PER_MS;
    }
    return RoundEven(alpha);
}

// Called inside the first drawing pass of the match frame (NoticeFont chosen).
void DrawScorePopups() {
    const std::vector<ScorePopup>& popups = game.scorePopups;
    for (size_t i = 0; i < popups.size(); i++) {
        const ScorePopup popup = popups[i];
        const PopupLook look = ScorePopupLook(popup, TickCount());
        DrawString(look.x, look.y, "+1", look.colour);
    }
}

// Called inside the quad pass of the match frame.
void DrawFlash() {
    const FlashState& flash = game.flash;
    const int32_t alpha = FlashAlpha(flash, TickCount());
    if (alpha < 0 || flash.kind < 0 || flash.kind >= FLASH_SLOTS) return;
    DrawQuad(game.FlashQuads[flash.kind], FIELD_SCREEN_X, FIELD_SCREEN_Y, alpha);
}

// Called inside the quad pass of the match frame, after the field items.
void DrawPickupNotices() {
    for (const PickupNotice& notice : game.pickupNotices) {
        if (notice.kind < 0 || notice.kind >= ITEM_TABLE_SIZE) continue;
        const NoticeLook look = PickupNoticeLook(notice, TickCount());
        DrawQuad(game.itemKinds[notice.kind].quad, look.x, look.y, look.alpha);
    }
}

void ExpireLabels() {
    std::vector<ScorePopup>& popups = game.scorePopups;
    size_t kept = 0;
    for (const ScorePopup& popup : popups) {
        if (!Expired(popup.created, TickCount())) popups[kept++] = popup;
    }
    popups.resize(kept);
    std::vector<PickupNotice>& notices = game.pickupNotices;
    kept = 0;
    for (const PickupNotice& notice : notices) {
        if (!Expired(notice.created, TickCount())) notices[kept++] = notice;
    }
    notices.resize(kept);
}
