// Picture loading: the handles, the mode totals, fresh field pictures on every
// load, flat memory from load to load, and missing files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/keys.h"
#include "platform/platform_internal.h"
#include "support/test_game.h"

namespace {

namespace fs = std::filesystem;

const int32_t EXPECTED_TOTALS[MODE_COUNT] = {13, -1, 13, 1, 17};

void ExpectTotals() {
    for (int m = 0; m < MODE_COUNT; m++) {
        EXPECT_EQ(game.gameModes[m].weightTotal, EXPECTED_TOTALS[m]) << "mode " << m;
    }
}

TEST(Assets, EveryPictureLoadsAtTheRightSize) {
    StartTestGame();
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        EXPECT_NE(game.itemKinds[k].sprite, 0) << game.itemKinds[k].imageFile;
        EXPECT_NE(game.itemKinds[k].quad, 0) << game.itemKinds[k].imageFile;
    }
    for (int m = 0; m < MODE_COUNT; m++) {
        EXPECT_NE(game.gameModes[m].quad, 0) << game.gameModes[m].imageFile;
        EXPECT_EQ(SpriteWidth(game.gameModes[m].sprite), 240);
        EXPECT_EQ(SpriteHeight(game.gameModes[m].sprite), 100);
    }
    EXPECT_EQ(game.gameModes[5].sprite, 0) << "the sixth mode is never loaded";
    for (int i = 0; i < FLASH_SLOTS; i++) {
        EXPECT_EQ(game.FlashQuads[i] != 0, i < 2) << "flash " << i;
    }
    EXPECT_EQ(SpriteWidth(game.FieldPicture), 700);
    EXPECT_EQ(SpriteHeight(game.CollisionPicture), 700);
    EXPECT_EQ(SpriteWidth(game.PausePicture), 1024);
    EXPECT_NE(game.FloorPicture, 0);
    ExpectTotals();
}

// The extent of what the quad changes when drawn at (100, 100) on a
// background it never shows.
const Colour BACKGROUND = MakeColour(1, 2, 3);
void LitExtent(QuadHandle quad, int& w, int& h) {
    ClearBackBuffer(BACKGROUND);
    ASSERT_TRUE(BeginQuads());
    DrawQuad(quad, 100, 100, 255);
    EndQuads();
    int maxX = -1, maxY = -1;
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
            if (HeadlessBackBufferPixel(x, y) != BACKGROUND) {
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    w = maxX - 99;
    h = maxY - 99;
}

// A diagonal of the back buffer after the quad is drawn at (0, 0) on black.
std::vector<Colour> DiagonalOf(QuadHandle quad) {
    ClearBackBuffer(0);
    std::vector<Colour> pixels;
    if (!BeginQuads()) return pixels;
    DrawQuad(quad, 0, 0, 255);
    EndQuads();
    for (int i = 0; i < 700; i += 7) pixels.push_back(HeadlessBackBufferPixel(i, i));
    return pixels;
}

// Each flash quad shows its own file: red for FLASH_RED, yellow for FLASH_YELLOW.
TEST(Assets, FlashQuadsShowTheirOwnPictures) {
    StartTestGame();
    const char* files[] = {"images\\flash_red.png", "images\\flash_yellow.png"};
    for (int i : {FLASH_RED, FLASH_YELLOW}) {
        SCOPED_TRACE(files[i]);
        const QuadHandle own = CreateQuad(LoadSpriteFile(files[i], SPRITE_QUAD_ALPHA));
        ASSERT_NE(own, 0);
        const std::vector<Colour> expected = DiagonalOf(own);
        EXPECT_EQ(DiagonalOf(game.FlashQuads[i]), expected);
    }
}

TEST(Assets, ItemQuadsAreDrawnAt48AndModeQuadsAt240By100) {
    StartTestGame();
    auto litBox = LitExtent;
    int w = 0, h = 0;
    litBox(game.gameModes[0].quad, w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 100);
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        litBox(game.itemKinds[k].quad, w, h);
        EXPECT_LE(w, 48) << game.itemKinds[k].imageFile;
        EXPECT_LE(h, 48) << game.itemKinds[k].imageFile;
        EXPECT_GE(w, 40) << game.itemKinds[k].imageFile;
        // The pictures keep their alpha: the transparent corner shows what lies below.
        EXPECT_EQ(HeadlessBackBufferPixel(100, 100), BACKGROUND) << game.itemKinds[k].imageFile;
    }
}

TEST(Assets, ASecondLoadGivesBlackFieldsAndTheSameTotals) {
    StartTestGame();
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
        DrawBox(0, 0, 700, 700, MakeColour(255, 255, 255));
        EndDrawing();
    }
    LoadAssets();
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        int lit = 0;
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
        for (int y = 0; y < 700; y += 7)
            for (int x = 0; x < 700; x += 7) lit += ReadPixel(x, y) != 0;
        EXPECT_EQ(ReadPixel(699, 699), 0u);
        EndDrawing();
        EXPECT_EQ(lit, 0);
    }
    ExpectTotals();
}

TEST(Assets, ANewLoadReleasesThePicturesOfTheLast) {
    StartTestGame();
    std::vector<SpriteHandle> sprites = {game.FlashSprites[0], game.FlashSprites[1],  game.FloorPicture,
                                         game.FieldPicture,    game.CollisionPicture, game.PausePicture};
    std::vector<QuadHandle> quads = {game.FlashQuads[0], game.FlashQuads[1]};
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        sprites.push_back(game.itemKinds[k].sprite);
        quads.push_back(game.itemKinds[k].quad);
    }
    for (int m = 0; m < MODE_COUNT; m++) {
        sprites.push_back(game.gameModes[m].sprite);
        quads.push_back(game.gameModes[m].quad);
    }
    LoadAssets();
    EXPECT_NE(game.FieldPicture, sprites[3]);
    for (SpriteHandle old : sprites) EXPECT_EQ(SpriteWidth(old), 0) << "sprite " << old;
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginQuads());
    for (QuadHandle old : quads) DrawQuad(old, 0, 0, 255);
    EndQuads();
    int lit = 0;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 240; x++) lit += HeadlessBackBufferPixel(x, y) != 0;
    EXPECT_EQ(lit, 0) << "an old quad still draws";
    // The new ones work.
    EXPECT_EQ(SpriteWidth(game.gameModes[2].sprite), 240);
}

TEST(Assets, ResetFieldCopiesTheFloorIntoBothPictures) {
    StartTestGame();
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
        DrawBox(100, 100, 50, 50, MakeColour(0, 255, 0));
        EndDrawing();
    }
    // A mark on the floor shows in both pictures after the reset.
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FloorPicture)));
    DrawBox(600, 10, 5, 5, MakeColour(9, 9, 9));
    EndDrawing();
    ResetField();
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        EXPECT_EQ(PicturePixel(picture, 120, 120), 0u);
        EXPECT_EQ(PicturePixel(picture, 602, 12), MakeColour(9, 9, 9));
        // In place: the floor lies at (0, 0).
        EXPECT_EQ(PicturePixel(picture, 600, 10), MakeColour(9, 9, 9));
        EXPECT_EQ(PicturePixel(picture, 604, 14), MakeColour(9, 9, 9));
        EXPECT_EQ(PicturePixel(picture, 605, 12), 0u);
        EXPECT_EQ(PicturePixel(picture, 602, 15), 0u);
    }
    // The screen is the blit target again.
    ClearBackBuffer(0);
    BlitSprite(game.FloorPicture, 0, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(602, 12), MakeColour(9, 9, 9));
}

// Runs a fresh start-up in a copy of the asset folder without one file.
class MissingPicture : public testing::Test {
protected:
    // Without the file, or with another picture of the folders in its place.
    void StartWithout(const std::string& relative, const std::string& replacement = "") {
        original_ = fs::current_path();
        copy_ = fs::temp_directory_path() / ("schlingora-assets-" + std::to_string(::getpid()));
        fs::remove_all(copy_);
        fs::copy(original_, copy_, fs::copy_options::recursive);
        fs::remove(copy_ / relative);
        if (!replacement.empty()) fs::copy_file(copy_ / replacement, copy_ / relative);
        fs::current_path(copy_);
        StartTestGame();
    }
    void TearDown() override {
        fs::current_path(original_);
        fs::remove_all(copy_);
    }
    fs::path original_, copy_;
};

TEST_F(MissingPicture, PauseLeavesOnlyItsHandleEmpty) {
    StartWithout("images/pause.png");
    EXPECT_EQ(game.PausePicture, 0);
    EXPECT_NE(game.FloorPicture, 0);
    EXPECT_NE(game.FieldPicture, 0);
    EXPECT_NE(game.FlashQuads[1], 0);
    for (int m = 0; m < MODE_COUNT; m++) EXPECT_NE(game.gameModes[m].quad, 0);
    ExpectTotals();

    // The pause shows nothing of its own: the frame keeps what lay below.
    JoinSlot(0, 2);
    game.mainState = MainMatch;
    RunPasses(1);
    HeadlessAdvanceClock(2100);
    RunPasses(1);
    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, 4);
    EXPECT_EQ(game.mainState, MainMatch);
}

// An opaque 240 x 100 picture in place of an item's is still shown 48 x 48.
TEST_F(MissingPicture, AnItemPictureOfAnotherSizeIsShownAt48By48) {
    StartWithout("items/medic.png", "modi/normal.png");
    int w = 0, h = 0;
    LitExtent(game.itemKinds[13].quad, w, h);
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 48);
}

TEST_F(MissingPicture, FloorKeepsTheFieldsBlackAtReset) {
    StartWithout("levels/blank/floor1.png");
    EXPECT_EQ(game.FloorPicture, 0);
    EXPECT_NE(game.PausePicture, 0);
    ResetField();
    EXPECT_EQ(PicturePixel(game.FieldPicture, 350, 350), 0u);
    ExpectTotals();
}

// True when every file under `folder` is a byte-for-byte copy of the file at
// the same place under `original`.
bool OnlyCopiesOf(const fs::path& folder, const fs::path& original) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink()) continue;
        const fs::path twin = original / fs::relative(entry.path(), folder);
        if (!entry.is_regular_file() || entry.is_symlink() || !fs::is_regular_file(twin)) return false;
        std::ifstream a(entry.path(), std::ios::binary), b(twin, std::ios::binary);
        if (!std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                        std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>())) {
            return false;
        }
    }
    return true;
}

// Where the pictures come from, for a game started from folders a user might
// start it from. The folder beside the test program stands in for the one
// beside the game (no other test makes it).
TEST(PictureRoot, TheWorkingDirectoryOnlyWhenItHoldsPicturesElseBesideTheProgram) {
    const fs::path assets = fs::current_path();
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
    // A run stopped midway leaves its copy behind; skipping for good after
    // that would hide every fault here. Only a folder of nothing but copies
    // of the game's pictures is taken away.
    if (fs::exists(beside) && OnlyCopiesOf(beside, assets)) fs::remove_all(beside);
    if (fs::exists(beside)) GTEST_SKIP() << beside << " exists already";
    fs::copy(assets, beside, fs::copy_options::recursive);
    const fs::path work = fs::temp_directory_path() / ("schlingora-root-" + std::to_string(::getpid()));

    struct Case {
        const char* name;
        std::vector<const char*> folders; // made empty in the working directory
        std::vector<const char*> files;   // copied from the game's pictures
        bool fromWorkingDirectory;
    };
    const Case cases[] = {
        {"nothing at all", {}, {}, false},
        {"an empty images folder", {"images"}, {}, false},
        {"all four folders, empty", {"items", "modi", "images", "levels/blank"}, {}, false},
        {"a folder named like the pause picture", {"images/pause.png"}, {}, false},
        {"only the floor picture", {}, {"levels/blank/floor1.png"}, true},
        {"only one mode card", {}, {"modi/ayce.png"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work);
        for (const char* folder : c.folders) fs::create_directories(work / folder);
        for (const char* file : c.files) {
            fs::create_directories((work / file).parent_path());
            fs::copy_file(assets / file, work / file);
        }
        fs::current_path(work);
        StartTestGame();
        fs::current_path(assets);
        if (c.fromWorkingDirectory) {
            EXPECT_EQ(AssetRoot(), "");
            // What the folder lacks stays missing: nothing is mixed in from elsewhere.
            EXPECT_EQ(game.PausePicture, 0);
            EXPECT_EQ(game.gameModes[0].quad, 0);
        } else {
            EXPECT_EQ(fs::path(AssetRoot()), beside / "");
            EXPECT_EQ(SpriteWidth(game.PausePicture), 1024);
            EXPECT_NE(game.FloorPicture, 0);
            for (int m = 0; m < MODE_COUNT; m++) EXPECT_NE(game.gameModes[m].quad, 0) << "mode " << m;
            for (int k = 0; k < ITEM_KIND_COUNT; k++) EXPECT_NE(game.itemKinds[k].quad, 0) << "item " << k;
        }
    }
    // The game's own folder is its picture root.
    StartTestGame();
    EXPECT_EQ(AssetRoot(), "");
    EXPECT_EQ(SpriteWidth(game.PausePicture), 1024);
    fs::remove_all(work);
    fs::remove_all(beside);
}

} // namespace
