// All shared state of one game, in one aggregate owned by the shell. A fresh
// GameState{} is the zero-filled state the game starts from, so every test can
// build a new game by assigning one.
#pragma once

#include <cstdint>
#include <vector>

#include "data/curve_state.h"
#include "data/game_mode.h"
#include "data/item_records.h"
#include "data/labels.h"
#include "data/slots.h"
#include "data/sound_ids.h"
#include "data/trail_dot.h"
#include "platform/platform.h"

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int FLASH_SLOTS = 6;

enum MainStateValue : uint8_t {
    MainLobby = 0,
    MainMatch = 1,
    MainResults = 2,
};

// A screen's step asks for the next screen; the shell switches once the step
// has finished its pass.
struct ScreenRequest {
    uint8_t pending;
    uint8_t screen; // a MainStateValue
};

struct GameState {
    // The loop and the screens.
    uint8_t keepRunning;
    uint8_t mainState; // written by the shell alone
    ScreenRequest screenRequest;
    uint8_t roundPhase;
    int32_t modeIndex;
    float frameSeconds;
    uint32_t lastFrameTick;

    // Fonts (slots of LoadFontFace).
    int32_t TitleFont;
    int32_t RowFont;
    int32_t LabelFont;
    int32_t NoticeFont;

    // Fixed tables.
    SpriteHandle FlashSprites[FLASH_SLOTS];
    QuadHandle FlashQuads[FLASH_SLOTS];
    PlayerSlot slots[SLOT_COUNT];
    HeldPress heldPresses[SLOT_COUNT];
    CurveState curves[SLOT_COUNT];
    PlayerSlot RankedSlots[SLOT_COUNT];
    RgbColour ColourTable[COLOUR_COUNT];
    ItemKind itemKinds[ITEM_TABLE_SIZE];
    GameMode gameModes[MODE_TABLE_SIZE];

    // Lists of things that come and go, in creation order.
    std::vector<TrailDot> trailDots;
    std::vector<FieldItem> fieldItems;
    std::vector<ScorePopup> scorePopups;
    std::vector<PickupNotice> pickupNotices;

    // Pictures.
    SpriteHandle FieldPicture;
    SpriteHandle CollisionPicture;
    SpriteHandle FloorPicture;
    SpriteHandle PausePicture;

    // The round.
    int32_t phaseStart;
    int32_t wallStart;
    int32_t pauseStart;
    int32_t roundEnd;
    int32_t participantCount;
    int32_t topScore;
    int32_t explosionInFrame;
    // The window lost the focus during the match: the round pauses as soon as
    // it runs, exactly as P would pause it.
    uint8_t pauseWhenRunning;

    // Items and effects.
    int32_t nextItemTick;
    int32_t lastPickedKind;
    FlashState flash;

    // Sound.
    SoundHandle sounds[GAME_SOUND_COUNT];
    int32_t soundStarts[GAME_SOUND_COUNT][SOUND_STARTS_PER_SECOND];
    int32_t soundStartCount[GAME_SOUND_COUNT];
    int32_t countInNext; // the next half second of the count-in to tick
    uint8_t soundOff;    // M switched sound off
    uint8_t soundNoticeShown;
    int32_t soundNoticeTick;
};

extern GameState game;

inline void RequestScreen(MainStateValue screen) { game.screenRequest = ScreenRequest{1, screen}; }
