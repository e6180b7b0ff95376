// Picture loading for a match, and the reset of the two field pictures.
#include "pictures/assets.h"

#include <string>
#include <vector>

#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "data/labels.h"
#include "platform/platform.h"

namespace {

constexpr int ITEM_QUAD_SIZE = 48;
constexpr int MODE_QUAD_WIDTH = 240;
constexpr int MODE_QUAD_HEIGHT = 100;

constexpr const char* ITEM_FOLDER = "items\\";
constexpr const char* MODE_FOLDER = "modi\\";
constexpr const char* IMAGE_FOLDER = "images\\";
constexpr const char* FLASH_RED_FILE = "flash_red.png";
constexpr const char* FLASH_YELLOW_FILE = "flash_yellow.png";
constexpr const char* PAUSE_PICTURE = "images\\pause.png";
constexpr const char* FLOOR_PICTURE = "levels\\blank\\floor1.png";

// A new load replaces every picture, so the old ones go first: memory stays
// flat from match to match.
void ReleasePictures() {
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        FreeQuad(game.itemKinds[k].quad);
        FreeSprite(game.itemKinds[k].sprite);
        game.itemKinds[k].quad = 0;
        game.itemKinds[k].sprite = 0;
    }
    for (int i = 0; i < FLASH_SLOTS; i++) {
        FreeQuad(game.FlashQuads[i]);
        FreeSprite(game.FlashSprites[i]);
        game.FlashQuads[i] = 0;
        game.FlashSprites[i] = 0;
    }
    SpriteHandle* pictures[] = {&game.FloorPicture, &game.FieldPicture, &game.CollisionPicture, &game.PausePicture};
    for (SpriteHandle* picture : pictures) {
        FreeSprite(*picture);
        *picture = 0;
    }
    for (int m = 0; m < MODE_COUNT; m++) {
        FreeQuad(game.gameModes[m].quad);
        FreeSprite(game.gameModes[m].sprite);
        game.gameModes[m].quad = 0;
        game.gameModes[m].sprite = 0;
    }
}

// A kind or mode without a file name shows nothing, like a missing file.
// Pictures are kept at the size they are shown at (the whole width x height,
// or with width 0 what of them the screen can show), whatever the file holds.
void LoadQuadPicture(const char* folder, const char* file, int option, SpriteHandle& sprite, QuadHandle& quad,
                     int width = 0, int height = 0) {
    if (file == nullptr) return;
    sprite = LoadSpriteFile((std::string(folder) + file).c_str(), option);
    if (width > 0) {
        FitSprite(sprite, width, height);
    } else {
        CropSprite(sprite, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    quad = CreateQuad(sprite);
}

// Without a floor picture the field is reset to black, the shipped floor's
// colour: keeping the old content would carry every trail into the next round.
void FillBlack(SpriteHandle picture) {
    if (!BeginDrawing(CanvasOfSprite(picture))) return;
    DrawBox(0, 0, FIELD_SIZE, FIELD_SIZE, 0);
    EndDrawing();
}

} // namespace

void LoadAssets() {
    ReleasePictures();

    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        ItemKind& kind = game.itemKinds[k];
        LoadQuadPicture(ITEM_FOLDER, kind.imageFile, SPRITE_QUAD_ALPHA, kind.sprite, kind.quad, ITEM_QUAD_SIZE,
                        ITEM_QUAD_SIZE);
        ResizeQuad(kind.quad, ITEM_QUAD_SIZE, ITEM_QUAD_SIZE);
    }
    LoadQuadPicture(IMAGE_FOLDER, FLASH_RED_FILE, SPRITE_QUAD_ALPHA, game.FlashSprites[FLASH_RED],
                    game.FlashQuads[FLASH_RED]);
    LoadQuadPicture(IMAGE_FOLDER, FLASH_YELLOW_FILE, SPRITE_QUAD_ALPHA, game.FlashSprites[FLASH_YELLOW],
                    game.FlashQuads[FLASH_YELLOW]);
    game.FloorPicture = LoadSpriteFile(FLOOR_PICTURE, SPRITE_PLAIN);
    CropSprite(game.FloorPicture, FIELD_SIZE, FIELD_SIZE);
    game.FieldPicture = CreateBlankSprite(FIELD_SIZE, FIELD_SIZE);
    game.CollisionPicture = CreateBlankSprite(FIELD_SIZE, FIELD_SIZE);
    game.PausePicture = LoadSpriteFile(PAUSE_PICTURE, SPRITE_QUAD);
    CropSprite(game.PausePicture, SCREEN_WIDTH, SCREEN_HEIGHT);

    for (int m = 0; m < MODE_COUNT; m++) {
        GameMode& mode = game.gameModes[m];
        LoadQuadPicture(MODE_FOLDER, mode.imageFile, SPRITE_QUAD, mode.sprite, mode.quad, MODE_QUAD_WIDTH,
                        MODE_QUAD_HEIGHT);
        ResizeQuad(mode.quad, MODE_QUAD_WIDTH, MODE_QUAD_HEIGHT);
        mode.weightTotal = 0;
        for (int w = 0; w < MAX_ITEM_WEIGHTS; w++) mode.weightTotal += mode.itemWeights[w];
        mode.weightTotal -= 1;
    }
}

void ChoosePictureFolder() {
    std::vector<std::string> paths;
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        if (game.itemKinds[k].imageFile) paths.push_back(std::string(ITEM_FOLDER) + game.itemKinds[k].imageFile);
    }
    for (int m = 0; m < MODE_COUNT; m++) {
        if (game.gameModes[m].imageFile) paths.push_back(std::string(MODE_FOLDER) + game.gameModes[m].imageFile);
    }
    for (const char* file : {FLASH_RED_FILE, FLASH_YELLOW_FILE}) paths.push_back(std::string(IMAGE_FOLDER) + file);
    paths.push_back(PAUSE_PICTURE);
    paths.push_back(FLOOR_PICTURE);
    std::vector<const char*> names;
    for (const std::string& path : paths) names.push_back(path.c_str());
    ChoosePictureRoot(names.data(), static_cast<int>(names.size()));
}

void ResetField() {
    if (SpriteWidth(game.FloorPicture) == 0) {
        FillBlack(game.FieldPicture);
        FillBlack(game.CollisionPicture);
        return;
    }
    SelectBlitTarget(game.FieldPicture);
    BlitSprite(game.FloorPicture, 0, 0);
    SelectBlitTarget(game.CollisionPicture);
    BlitSprite(game.FloorPicture, 0, 0);
    SelectBlitTarget(SCREEN_TARGET);
}
