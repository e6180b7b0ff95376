#include "platform/scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One output column (or row): a mix of two source pixels.
struct Tap {
    int first;
    int second;
    uint32_t weight; // of the second, 0..255 out of 256
};

// Output pixel i of `boxSize` samples the picture magnified by `factor` at
// its centre, linearly between the two nearest magnified pixels; each of
// those is a source pixel (nearest). Whole-number arithmetic throughout, so
// a box of exactly factor x the picture gets weight 0 everywhere.
std::vector<Tap> BuildTaps(int pictureSize, int factor, int boxSize) {
    std::vector<Tap> taps(static_cast<size_t>(std::max(boxSize, 0)));
    const int64_t magnified = int64_t{pictureSize} * factor;
    const int64_t twiceBox = 2 * int64_t{boxSize};
    for (int i = 0; i < boxSize; i++) {
        // The centre (i + 0.5) * magnified / boxSize - 0.5, times 2 * boxSize.
        const int64_t position = (2 * int64_t{i} + 1) * magnified - boxSize;
        int64_t whole = position < 0 ? 0 : position / twiceBox;
        int64_t fraction = position < 0 ? 0 : position % twiceBox;
        if (whole >= magnified - 1) {
            whole = magnified - 1;
            fraction = 0;
        }
        uint32_t weight = static_cast<uint32_t>((fraction * 256 + boxSize) / twiceBox);
        int first = static_cast<int>(whole / factor);
        int second = static_cast<int>((whole + 1) / factor);
        if (weight == 256) {
            first = second;
            weight = 0;
        }
        second = std::min(second, pictureSize - 1);
        if (first == second) weight = 0;
        taps[static_cast<size_t>(i)] = {first, second, weight};
    }
    return taps;
}

// a * (256 - w) + b * w, rounded, per channel (red and blue in one lane each,
// green in another, no carries between them).
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t redBlue = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
    return redBlue | green;
}

inline uint32_t SwapRedBlue(uint32_t c) { return (c & 0x00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

void ScaleRow(const uint32_t* source, const std::vector<Tap>& columns, uint32_t* row) {
    for (size_t x = 0; x < columns.size(); x++) {
        const Tap& t = columns[x];
        row[x] = t.weight == 0 ? source[t.first] : Mix(source[t.first], source[t.second], t.weight);
    }
}

} // namespace

void ScaleIntoLetterbox(const Image& picture, const Letterbox& box, uint32_t* output, int outputWidth,
                        int outputHeight, int pitchBytes, PixelOrder order) {
    if (output == nullptr || outputWidth <= 0 || outputHeight <= 0) return;
    auto outputRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(output) + static_cast<size_t>(y) * pitchBytes);
    };
    const bool drawable = picture.width > 0 && picture.height > 0 && box.width > 0 && box.height > 0 &&
                          box.x >= 0 && box.y >= 0 && box.x + box.width <= outputWidth &&
                          box.y + box.height <= outputHeight &&
                          picture.pixels.size() >= static_cast<size_t>(picture.width) * picture.height;
    for (int y = 0; y < outputHeight; y++) {
        uint32_t* row = outputRow(y);
        if (!drawable || y < box.y || y >= box.y + box.height) {
            std::memset(row, 0, sizeof(uint32_t) * static_cast<size_t>(outputWidth));
            continue;
        }
        std::memset(row, 0, sizeof(uint32_t) * static_cast<size_t>(box.x));
        std::memset(row + box.x + box.width, 0, sizeof(uint32_t) * static_cast<size_t>(outputWidth - box.x - box.width));
    }
    if (!drawable) return;

    const int factor = std::max(box.wholeFactor, 1);
    const std::vector<Tap> columns = BuildTaps(picture.width, factor, box.width);
    const std::vector<Tap> rows = BuildTaps(picture.height, factor, box.height);
    // The two scaled source rows the current output row mixes, kept while
    // the next output rows use them too.
    std::vector<uint32_t> upper(static_cast<size_t>(box.width)), lower(upper.size());
    int upperSource = -1, lowerSource = -1;
    const uint32_t* source = picture.pixels.data();
    for (int y = 0; y < box.height; y++) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (upperSource != t.first) {
            if (lowerSource == t.first) {
                std::swap(upper, lower);
                std::swap(upperSource, lowerSource);
            } else {
                ScaleRow(source + static_cast<size_t>(t.first) * picture.width, columns, upper.data());
                upperSource = t.first;
            }
        }
        if (t.weight != 0 && lowerSource != t.second) {
            ScaleRow(source + static_cast<size_t>(t.second) * picture.width, columns, lower.data());
            lowerSource = t.second;
        }
        uint32_t* out = outputRow(box.y + y) + box.x;
        const bool swap = order == PixelOrder::Xrgb;
        for (int x = 0; x < box.width; x++) {
            uint32_t c = t.weight == 0 ? upper[static_cast<size_t>(x)]
                                       : Mix(upper[static_cast<size_t>(x)], lower[static_cast<size_t>(x)], t.weight);
            c &= 0xFFFFFFu;
            out[x] = swap ? SwapRedBlue(c) : c;
        }
    }
}
