/*
 * Fits a picture into an output with integer arithmetic, and finds a display by testing the point
 * against each rectangle in turn.
 */
#include "platform/letterbox.h"

#include <algorithm>
#include <cstdint>

Letterbox FitLetterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    Letterbox box{};
    // Compare the aspects in whole numbers: the narrower side decides.
    const int64_t widthLimited = int64_t{outputWidth} * pictureHeight;
    const int64_t heightLimited = int64_t{outputHeight} * pictureWidth;
    // For 1024 x 768 on 1920 x 1080 this compares 1474560 with 1105920, so the height decides: the
    // box is 1440 x 1080 at x 240, y 0.
    if (widthLimited <= heightLimited) {
        box.width = outputWidth;
        box.height = static_cast<int>((widthLimited + pictureWidth / 2) / pictureWidth);
    } else {
        box.height = outputHeight;
        box.width = static_cast<int>((heightLimited + pictureHeight / 2) / pictureHeight);
    }
    // A very thin picture can round to 0, so each side is kept at 1 or more.
    box.width = std::min(std::max(box.width, 1), outputWidth);
    box.height = std::min(std::max(box.height, 1), outputHeight);
    box.x = (outputWidth - box.width) / 2;
    box.y = (outputHeight - box.height) / 2;
    box.wholeFactor = std::max(1, std::min(outputWidth / pictureWidth, outputHeight / pictureHeight));
    return box;
}

int DisplayHoldingPoint(const DisplayArea* displays, int count, int x, int y) {
    for (int i = 0; i < count; i++) {
        const DisplayArea& d = displays[i];
        // Right and bottom edges are exclusive, so a point where two displays meet belongs to just
        // one.
        if (x >= d.x && y >= d.y && x - d.x < d.width && y - d.y < d.height) return i;
    }
    return 0;
}
