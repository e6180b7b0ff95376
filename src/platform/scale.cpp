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

inline uint32_t SwapRedBlue(uint32_t c) { return (c & 0x00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// The columns' taps laid out for scaling a row: the two source columns of
// each output pixel, and the weight once for each of its four bytes.
struct ColumnTaps {
    std::vector<int> first, second;
    std::vector<uint16_t> byteWeight;
    bool blends = false; // false at whole factors: nearest only
    explicit ColumnTaps(const std::vector<Tap>& taps) {
        for (const Tap& t : taps) {
            blends = blends || t.weight != 0;
            first.push_back(t.first);
            second.push_back(t.second);
            for (int b = 0; b < 4; b++) byteWeight.push_back(static_cast<uint16_t>(t.weight));
        }
    }
};

// One source row scaled across, in the output's order (swapping channels
// commutes with blending them), the top byte cleared: two gathers, then a
// blend byte by byte that the compiler turns into vector code.
void ScaleRow(const uint32_t* source, const ColumnTaps& columns, uint32_t* row, std::vector<uint32_t>& scratch,
              bool swap) {
    const size_t n = columns.first.size();
    for (size_t x = 0; x < n; x++) {
        const uint32_t c = source[columns.first[x]] & 0xFFFFFFu;
        row[x] = swap ? SwapRedBlue(c) : c;
    }
    if (!columns.blends) return;
    for (size_t x = 0; x < n; x++) {
        const uint32_t c = source[columns.second[x]] & 0xFFFFFFu;
        scratch[x] = swap ? SwapRedBlue(c) : c;
    }
    uint8_t* a = reinterpret_cast<uint8_t*>(row);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(scratch.data());
    const uint16_t* w = columns.byteWeight.data();
    for (size_t i = 0; i < n * 4; i++) {
        a[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * (256 - w[i]) + b[i] * w[i] + 128) >> 8);
    }
}

// Two scaled rows blended byte by byte with one weight, a * (256 - w) +
// b * w rounded, in a loop the compiler turns into vector code.
void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, size_t pixels) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(upper);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(lower);
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    const uint16_t w = static_cast<uint16_t>(weight);
    const uint16_t v = static_cast<uint16_t>(256 - weight);
    for (size_t i = 0; i < pixels * 4; i++) {
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * v + b[i] * w + 128) >> 8);
    }
}

} // namespace

void ScaleIntoLetterbox(const Image& picture, const Letterbox& box, uint32_t* output, int outputWidth, int outputHeight,
                        int pitchBytes, PixelOrder order) {
    if (output == nullptr || outputWidth <= 0 || outputHeight <= 0) return;
    auto outputRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(output) + static_cast<size_t>(y) * pitchBytes);
    };
    const bool drawable = picture.width > 0 && picture.height > 0 && box.width > 0 && box.height > 0 && box.x >= 0 &&
                          box.y >= 0 && box.x + box.width <= outputWidth && box.y + box.height <= outputHeight &&
                          picture.pixels.size() >= static_cast<size_t>(picture.width) * picture.height;
    for (int y = 0; y < outputHeight; y++) {
        uint32_t* row = outputRow(y);
        if (!drawable || y < box.y || y >= box.y + box.height) {
            std::memset(row, 0, sizeof(uint32_t) * static_cast<size_t>(outputWidth));
            continue;
        }
        std::memset(row, 0, sizeof(uint32_t) * static_cast<size_t>(box.x));
        std::memset(row + box.x + box.width, 0,
                    sizeof(uint32_t) * static_cast<size_t>(outputWidth - box.x - box.width));
    }
    if (!drawable) return;

    const int factor = std::max(box.wholeFactor, 1);
    const ColumnTaps columns(BuildTaps(picture.width, factor, box.width));
    const std::vector<Tap> rows = BuildTaps(picture.height, factor, box.height);
    // The two scaled source rows the current output row mixes, kept while
    // the next output rows use them too.
    std::vector<uint32_t> upper(static_cast<size_t>(box.width)), lower(upper.size()), scratch(upper.size());
    int upperSource = -1, lowerSource = -1;
    const bool swap = order == PixelOrder::Xrgb;
    const uint32_t* source = picture.pixels.data();
    for (int y = 0; y < box.height; y++) {
        const Tap& t = rows[static_cast<size_t>(y)];
        if (upperSource != t.first) {
            if (lowerSource == t.first) {
                std::swap(upper, lower);
                std::swap(upperSource, lowerSource);
            } else {
                ScaleRow(source + static_cast<size_t>(t.first) * picture.width, columns, upper.data(), scratch, swap);
                upperSource = t.first;
            }
        }
        if (t.weight != 0 && lowerSource != t.second) {
            ScaleRow(source + static_cast<size_t>(t.second) * picture.width, columns, lower.data(), scratch, swap);
            lowerSource = t.second;
        }
        uint32_t* out = outputRow(box.y + y) + box.x;
        if (t.weight == 0) std::memcpy(out, upper.data(), sizeof(uint32_t) * upper.size());
        else BlendRows(upper.data(), lower.data(), t.weight, out, upper.size());
    }
}
