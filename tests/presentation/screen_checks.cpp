/*
 * Reads pixels back into vectors and builds the pictures that tests compare them with. Expected
 * texts are drawn through the platform's own text calls, so whole regions can be compared without
 * storing letter shapes. Snapshot and the checks built on it read the one back buffer that
 * ReferenceTexts clears, so a test must save its own picture first.
 */
#include "presentation/screen_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_game.h"

namespace {

// Pixel (x, y) ends up at (y - r.y) * r.w + (x - r.x); source chooses which buffer is read.
std::vector<uint32_t> Pixels(Region r, uint32_t (*source)(int, int)) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(r.w) * r.h);
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) pixels.push_back(source(x, y));
    return pixels;
}

} // namespace

std::vector<uint32_t> Snapshot(Region r) { return Pixels(r, HeadlessBackBufferPixel); }

std::vector<uint32_t> LastFrameSnapshot(Region r) { return Pixels(r, HeadlessLastFramePixel); }

std::vector<uint32_t> ReferenceTexts(const std::vector<TextAt>& texts, Region r, Colour background) {
    ClearBackBuffer(background);
    EXPECT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawMode(1);
    for (const TextAt& t : texts) {
        SetDrawFont(FontHandleOf(t.fontSlot));
        DrawString(t.x, t.y, t.text.c_str(), t.colour);
    }
    EndDrawing();
    return Snapshot(r);
}

int CentredX(int32_t fontSlot, int centre, const char* text) {
    EXPECT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawFont(FontHandleOf(fontSlot));
    const int w = TextPixelWidth(text);
    EndDrawing();
    // Integer halving: a text 101 pixels wide centred on 512 starts at 512 - 50 = 462.
    return centre - w / 2;
}

int CountNonBlack(Region r) {
    int n = 0;
    for (uint32_t p : Snapshot(r)) n += p != 0 ? 1 : 0;
    return n;
}

bool ContainsColour(const std::vector<uint32_t>& pixels, Colour colour) {
    for (uint32_t p : pixels)
        if (p == colour) return true;
    return false;
}

std::string CheckDisc(int cx, int cy, int r, Colour colour, bool masked) {
    for (int y = cy - r - 2; y <= cy + r + 2; y++) {
        for (int x = cx - r - 2; x <= cx + r + 2; x++) {
            const int dx = x - cx;
            const int dy = y - cy;
            const bool inField = x >= 34 && x < 734 && y >= 34 && y < 734;
            // The limit r * r + r is close to (r + 0.5) squared. For r = 3 it is 12, so offset (3,
            // 1) with 10 is inside and (3, 2) with 13 is outside.
            const bool inside = dx * dx + dy * dy <= r * r + r && (!masked || inField);
            const Colour want = inside ? colour : 0;
            const Colour got = HeadlessBackBufferPixel(x, y);
            if (got != want) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got) +
                       ", want " + std::to_string(want);
            }
        }
    }
    return "";
}

void PaintFieldPicture() {
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawBox(0, 0, 700, 700, 0);
    DrawBox(0, 0, 1, 1, MARK_TOP_LEFT);
    DrawBox(699, 699, 1, 1, MARK_BOTTOM_RIGHT);
    EndDrawing();
}

QuadHandle SolidQuad(int w, int h, Colour colour) {
    SpriteHandle sprite = CreateBlankSprite(w, h);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded and
    // the code goes on.
    EXPECT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
    DrawBox(0, 0, w, h, colour);
    EndDrawing();
    return CreateQuad(sprite);
}
