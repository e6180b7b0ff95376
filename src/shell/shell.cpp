// Start-up, the main loop with its three screens, and shutdown.
#include "shell/shell.h"

#include <cstdio>
#include <string>

#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "pictures/assets.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "rules/items/items.h"
#include "rules/modes/modes.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "sound/sounds.h"

namespace {

// Room for a busy round, so the lists do not grow during play.
constexpr size_t TRAIL_DOT_CAPACITY = 8192;
constexpr float MAX_FRAME_SECONDS = 0.25f;
constexpr size_t FIELD_ITEM_CAPACITY = 64;
constexpr size_t SCORE_POPUP_CAPACITY = 128;
constexpr size_t PICKUP_NOTICE_CAPACITY = 64;

std::string MakeBuildLabel() {
    std::string label = std::to_string(BUILD_NUMBER);
    label.insert(label.begin(), 'r');
    return label;
}

const std::string BUILD_LABEL = MakeBuildLabel();

bool InitPlatformServices() {
    int (*const inits[])() = {InitDisplay, InitKeyboard, InitMouse, InitPngDecoder, InitQuads};
    return InitInOrder(inits, 5);
}

void CreateTablesAndLists() {
    // FlashSprites/FlashQuads, the curves and RankedSlots are fixed arrays of
    // the zero-filled state already.
    BuildPlayerSlots();
    BuildColourTable();
    game.trailDots.reserve(TRAIL_DOT_CAPACITY);
    game.fieldItems.reserve(FIELD_ITEM_CAPACITY);
    game.scorePopups.reserve(SCORE_POPUP_CAPACITY);
    game.pickupNotices.reserve(PICKUP_NOTICE_CAPACITY);
    BuildItemTable(); // before the modes: two modes weigh the kinds by picture name
    BuildModeTable();
}

void RunScreenStep() {
    switch (game.mainState) {
    case MainLobby: LobbyStep(); break;
    case MainMatch: MatchStep(); break;
    case MainResults: ResultsStep(); break;
    default: break;
    }
}

// The step that asked for another screen has drawn its whole frame; what
// follows in the pass (tone, pointer, label) and the next pass belong to the
// new screen.
void ApplyScreenRequest() {
    if (game.screenRequest.pending == 0) return;
    game.mainState = game.screenRequest.screen;
    game.screenRequest = ScreenRequest{};
}

} // namespace

int StartGame() {
    game = GameState{};
    if (!InitPlatformServices()) {
        ShowMessage("Fehler", "Fehler beim Initialisieren!");
        ShutdownPlatform();
        return 1;
    }

    game.keepRunning = 1;
    game.mainState = MainLobby;
    game.roundPhase = 0;
    game.frameSeconds = 0.0f;
    game.lastFrameTick = static_cast<uint32_t>(TickCount());

    game.TitleFont = LoadFontFace("Tahoma", 72);
    game.RowFont = LoadFontFace("Tahoma", 32);
    game.LabelFont = LoadFontFace("Courier New", 12);
    game.NoticeFont = LoadFontFace("Tahoma", 14);

    CreateTablesAndLists();
    ChoosePictureFolder();

    if (OpenScreen(SCREEN_WIDTH, SCREEN_HEIGHT, 32, "Schlingora") == 0) {
        std::fprintf(stderr, "Schlingora: the %dx%d display could not be opened.\n", SCREEN_WIDTH, SCREEN_HEIGHT);
        ShutdownPlatform();
        return 1;
    }

    const SpriteHandle icon = LoadSpriteFile("icon.png", SPRITE_QUAD_ALPHA);
    SetWindowIcon(icon);
    FreeSprite(icon);

    LoadAssets();
    // Sound is a nicety: without a device the game plays silent.
    InitSound();
    CreateGameSounds();
    return 0;
}

bool RunLoopPass() {
    // A close request from the window manager ends the game like Escape.
    if (CloseRequested()) game.keepRunning = 0;
    if (game.keepRunning != 1) return false;

    PollKeyboard();
    PollMouse();
    if (KeyReleased(KEY_M)) ToggleSound();
    RunScreenStep();
    ApplyScreenRequest();
    UpdateWallTone(game.mainState == MainMatch && game.roundPhase == Running && CurrentMode().closingWalls != 0,
                   WallWidth());
    // The mouse player's clicks must not land on another monitor mid-match.
    ConfinePointer(game.mainState == MainMatch);

    // Read after the step: the pause picture stays clean of the label.
    bool paused = game.mainState == MainMatch && game.roundPhase == Paused;
    if (!paused && BeginDrawing(CanvasOfScreen())) {
        SetDrawMode(1);
        DrawBuildLabel();
        DrawSoundMark();
        EndDrawing();
    }

    FlipBuffers(2);

    uint32_t elapsed = static_cast<uint32_t>(TickCount()) - game.lastFrameTick;
    game.frameSeconds = static_cast<float>(elapsed) / 1000.0f;
    // Two passes within one millisecond must not freeze the motion of the next.
    if (game.frameSeconds == 0.0f) game.frameSeconds = 0.0001f;
    // A longer pass is a stall (a suspended machine, a dragged window), not
    // motion: curves must not leap across the field, and one frame's work
    // must stay bounded however fast and thick the curves have grown.
    if (game.frameSeconds > MAX_FRAME_SECONDS) game.frameSeconds = MAX_FRAME_SECONDS;
    game.lastFrameTick = static_cast<uint32_t>(TickCount());
    return true;
}

bool InitInOrder(int (*const inits[])(), int count) {
    for (int i = 0; i < count; i++) {
        if (inits[i]() == 0) return false;
    }
    return true;
}

void ShutdownGame() { ShutdownPlatform(); }

int RunGame() {
    if (StartGame() != 0) return 1;
    while (RunLoopPass()) {
    }
    ShutdownGame();
    return 0;
}

void DrawBuildLabel() {
    SetDrawFont(FontHandleOf(game.LabelFont));
    DrawString(10, 10, BUILD_LABEL.c_str(), MakeColour(255, 255, 255));
}
