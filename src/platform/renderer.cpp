// The software renderer both backends share: sprites, the back buffer, the
// drawing canvas and its primitives, and alpha-blended quads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/handle_registry.h"
#include "platform/platform_internal.h"

namespace {

// A quad keeps its own premultiplied copy of the sprite's pixels, so that
// freeing or drawing into the sprite later does not change it, and the
// picture scaled to its display size.
struct Quad {
    Image source; // premultiplied RGBA
    Image scaled; // premultiplied RGBA at the display size, when resized
    bool resized = false;
};

const Image& ShownPicture(const Quad& quad) { return quad.resized ? quad.scaled : quad.source; }

struct RendererState {
    HandleRegistry<Image> sprites;
    HandleRegistry<Quad> quads;
    Image backBuffer;
    bool screenOpen = false;
    SpriteHandle blitTarget = SCREEN_TARGET;
    CanvasHandle canvas = SCREEN_TARGET; // the canvas drawing calls go to
    bool drawing = false;
    bool quadPass = false;
};

RendererState state;

// What of the back buffer has been written since it was last cleared, as a
// range of columns per row. A box in the clearing colour (the frame's border
// mask) then only fills where something was drawn; elsewhere the pixels hold
// that colour already, so the picture is the same.
struct ClearedRows {
    bool valid = false;
    uint32_t value = 0;
    std::vector<int32_t> from; // first written column of each row
    std::vector<int32_t> to;   // last written column; from > to: none
};

ClearedRows cleared;

bool Tracked(const Image& image) { return cleared.valid && &image == &state.backBuffer; }

// Notes a write to the inclusive, already clipped rectangle.
void MarkWritten(const Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!Tracked(image) || x0 > x1 || y0 > y1) return;
    for (int64_t y = y0; y <= y1; y++) {
        cleared.from[y] = std::min<int32_t>(cleared.from[y], static_cast<int32_t>(x0));
        cleared.to[y] = std::max<int32_t>(cleared.to[y], static_cast<int32_t>(x1));
    }
}

constexpr int MAX_QUAD_SIDE = 8192;

inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// All four bytes of p times f / 255, each rounded like Div255: two bytes per
// multiplication, in the gaps of 0x00FF00FF.
inline uint32_t ScaleBytes(uint32_t p, uint32_t f) {
    uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// The picture behind a canvas handle, without settling pending discs.
Image* RawImageOfCanvas(CanvasHandle canvas) {
    if (canvas == SCREEN_TARGET) return state.screenOpen ? &state.backBuffer : nullptr;
    return state.sprites.Get(canvas);
}

Image* ImageOfCanvas(CanvasHandle canvas) {
    FlushDiscs();
    return RawImageOfCanvas(canvas);
}

// Black, the game's most common fill (clearing, the border mask), goes
// through memset, which is fast in every build, sanitised ones included.
void FillSpan(uint32_t* row, int from, int to, uint32_t value) {
    if (value == 0) {
        std::memset(row + from, 0, static_cast<size_t>(to - from + 1) * sizeof(uint32_t));
    } else {
        std::fill(row + from, row + to + 1, value);
    }
}

// Clipped filled rectangle [x0, x1] x [y0, y1] (inclusive, 64-bit bounds).
void FillRect(Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, image.width - 1);
    y1 = std::min<int64_t>(y1, image.height - 1);
    if (x0 > x1 || y0 > y1) return;
    const uint32_t value = (colour & 0xFFFFFFu) | OpaqueTop(image);
    const bool clearing = Tracked(image) && value == cleared.value;
    for (int64_t y = y0; y <= y1; y++) {
        int64_t from = x0, to = x1;
        if (clearing) {
            from = std::max<int64_t>(from, cleared.from[y]);
            to = std::min<int64_t>(to, cleared.to[y]);
            if (from > to) continue;
        }
        FillSpan(&image.pixels[static_cast<size_t>(y) * image.width], static_cast<int>(from),
                 static_cast<int>(to), value);
    }
    if (!clearing) MarkWritten(image, x0, y0, x1, y1);
}

int64_t ISqrt(int64_t n) {
    if (n <= 0) return 0;
    int64_t s = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (s * s > n) s--;
    while ((s + 1) * (s + 1) <= n) s++;
    return s;
}

// Half-widths of the rows of small discs, computed once: entry [r][dy] is the
// largest dx with dx^2 + dy^2 <= r^2 + r.
constexpr int DISC_TABLE_RADII = 256;
struct DiscTable {
    std::vector<int32_t> halfWidths;
    int32_t offsets[DISC_TABLE_RADII + 1];
    DiscTable() {
        int32_t offset = 0;
        for (int r = 0; r <= DISC_TABLE_RADII; r++) {
            offsets[r] = offset;
            offset += r + 1;
        }
        halfWidths.resize(offset);
        for (int r = 0; r < DISC_TABLE_RADII; r++) {
            const int64_t limit = static_cast<int64_t>(r) * r + r;
            for (int dy = 0; dy <= r; dy++) {
                halfWidths[offsets[r] + dy] = static_cast<int32_t>(ISqrt(limit - int64_t(dy) * dy));
            }
        }
    }
};
const DiscTable discTable;

// Half-width of row dy of a disc of radius r (|dy| <= r).
inline int64_t DiscHalfWidth(int64_t r, int64_t dy) {
    if (dy < 0) dy = -dy;
    if (r < DISC_TABLE_RADII) return discTable.halfWidths[discTable.offsets[r] + dy];
    return ISqrt(r * r + r - dy * dy);
}

// Discs of one colour drawn one after another into one picture (a trail
// step, its wrapped copies, a blast and its copies) are gathered and filled
// as the union of their spans, row by row. The pixels are exactly those of
// drawing the discs one by one, but a pixel under many discs is written once.
struct PendingDisc {
    int64_t x;
    int64_t y;
    int64_t r;
};

struct Span {
    int64_t from;
    int64_t to;
};

struct DiscBatch {
    Image* image = nullptr;
    uint32_t value = 0;
    int64_t rowFrom = 0;
    int64_t rowTo = -1;
    int64_t area = 0; // sum of the discs' clipped bounding boxes
    std::vector<PendingDisc> discs;
    std::vector<Span> spans; // scratch for one row
};

DiscBatch batch;

// Below this many bounding-box pixels a batch is cheaper drawn disc by disc.
constexpr int64_t BATCH_UNION_AREA = 16384;

void FillDiscRows(Image& image, const PendingDisc& disc, int64_t rowFrom, int64_t rowTo, uint32_t value) {
    const int64_t lastColumn = image.width - 1;
    for (int64_t py = rowFrom; py <= rowTo; py++) {
        const int64_t half = DiscHalfWidth(disc.r, py - disc.y);
        const int64_t from = std::max<int64_t>(disc.x - half, 0);
        const int64_t to = std::min<int64_t>(disc.x + half, lastColumn);
        if (from > to) continue;
        FillSpan(&image.pixels[static_cast<size_t>(py) * image.width], static_cast<int>(from),
                 static_cast<int>(to), value);
    }
}

void FillBatchUnion(DiscBatch& b) {
    Image& image = *b.image;
    const int64_t lastColumn = image.width - 1;
    for (int64_t py = b.rowFrom; py <= b.rowTo; py++) {
        b.spans.clear();
        bool wholeRow = false;
        for (const PendingDisc& disc : b.discs) {
            const int64_t dy = py - disc.y;
            if (dy < -disc.r || dy > disc.r) continue;
            const int64_t half = DiscHalfWidth(disc.r, dy);
            const int64_t from = std::max<int64_t>(disc.x - half, 0);
            const int64_t to = std::min<int64_t>(disc.x + half, lastColumn);
            if (from > to) continue;
            // A huge disc covers the whole row: the others cannot add to it.
            if (from == 0 && to == lastColumn) {
                wholeRow = true;
                break;
            }
            b.spans.push_back(Span{from, to});
        }
        uint32_t* row = &image.pixels[static_cast<size_t>(py) * image.width];
        if (wholeRow) {
            FillSpan(row, 0, static_cast<int>(lastColumn), b.value);
            continue;
        }
        if (b.spans.empty()) continue;
        std::sort(b.spans.begin(), b.spans.end(), [](const Span& a, const Span& c) { return a.from < c.from; });
        Span run = b.spans[0];
        for (size_t i = 1; i < b.spans.size(); i++) {
            if (b.spans[i].from <= run.to + 1) {
                run.to = std::max(run.to, b.spans[i].to);
            } else {
                FillSpan(row, static_cast<int>(run.from), static_cast<int>(run.to), b.value);
                run = b.spans[i];
            }
        }
        FillSpan(row, static_cast<int>(run.from), static_cast<int>(run.to), b.value);
    }
}

// Premultiplies an RGBA picture (opaque pictures get alpha 255).
Image Premultiplied(const Image& image) {
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.hasAlpha = true;
    out.pixels.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); i++) {
        const uint32_t p = image.pixels[i];
        const uint32_t a = image.hasAlpha ? (p >> 24) : 255u;
        const uint32_t r = Div255((p & 0xFF) * a);
        const uint32_t g = Div255(((p >> 8) & 0xFF) * a);
        const uint32_t b = Div255(((p >> 16) & 0xFF) * a);
        out.pixels[i] = r | (g << 8) | (b << 16) | (a << 24);
    }
    return out;
}

// One axis of a resampling: for every output index the source taps and their
// weights (area averaging when shrinking, linear interpolation when growing).
struct Taps {
    std::vector<int> first;   // per output index: first tap in `index`/`weight`
    std::vector<int> count;
    std::vector<int> index;
    std::vector<float> weight;
};

Taps MakeTaps(int sourceSize, int targetSize) {
    Taps taps;
    taps.first.resize(targetSize);
    taps.count.resize(targetSize);
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; i++) {
        taps.first[i] = static_cast<int>(taps.index.size());
        if (targetSize < sourceSize) {
            const double from = i * scale;
            const double to = (i + 1) * scale;
            for (int s = static_cast<int>(std::floor(from)); s < to && s < sourceSize; s++) {
                const double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
                if (overlap <= 0) continue;
                taps.index.push_back(s);
                taps.weight.push_back(static_cast<float>(overlap / scale));
            }
        } else {
            double position = (i + 0.5) * scale - 0.5;
            position = std::clamp(position, 0.0, static_cast<double>(sourceSize - 1));
            const int s0 = static_cast<int>(std::floor(position));
            const int s1 = std::min(s0 + 1, sourceSize - 1);
            const float f = static_cast<float>(position - s0);
            taps.index.push_back(s0);
            taps.weight.push_back(1.0f - f);
            if (s1 != s0 && f > 0) {
                taps.index.push_back(s1);
                taps.weight.push_back(f);
            }
        }
        taps.count[i] = static_cast<int>(taps.index.size()) - taps.first[i];
    }
    return taps;
}

// Scales a premultiplied picture, horizontally then vertically.
Image Resample(const Image& source, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.hasAlpha = true;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    if (source.width <= 0 || source.height <= 0) return out;
    const Taps across = MakeTaps(source.width, width);
    const Taps down = MakeTaps(source.height, height);
    std::vector<float> middle(static_cast<size_t>(width) * source.height * 4);
    for (int y = 0; y < source.height; y++) {
        const uint32_t* row = &source.pixels[static_cast<size_t>(y) * source.width];
        float* outRow = &middle[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; x++) {
            float c[4] = {0, 0, 0, 0};
            for (int t = across.first[x]; t < across.first[x] + across.count[x]; t++) {
                const uint32_t p = row[across.index[t]];
                const float w = across.weight[t];
                for (int k = 0; k < 4; k++) c[k] += w * static_cast<float>((p >> (8 * k)) & 0xFF);
            }
            for (int k = 0; k < 4; k++) outRow[x * 4 + k] = c[k];
        }
    }
    for (int y = 0; y < height; y++) {
        uint32_t* outRow = &out.pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; x++) {
            float c[4] = {0, 0, 0, 0};
            for (int t = down.first[y]; t < down.first[y] + down.count[y]; t++) {
                const float* p = &middle[(static_cast<size_t>(down.index[t]) * width + x) * 4];
                const float w = down.weight[t];
                for (int k = 0; k < 4; k++) c[k] += w * p[k];
            }
            uint32_t v[4];
            for (int k = 0; k < 4; k++) {
                v[k] = static_cast<uint32_t>(std::clamp(std::lround(c[k]), 0L, 255L));
            }
            // Premultiplied colour never exceeds its alpha.
            for (int k = 0; k < 3; k++) v[k] = std::min(v[k], v[3]);
            outRow[x] = v[0] | (v[1] << 8) | (v[2] << 16) | (v[3] << 24);
        }
    }
    return out;
}

// Premultiplied source over an opaque row: out = s * opacity + d * (1 - sa).
// Colour bytes never exceed alpha, so the sum stays within a byte; a fully
// transparent source leaves d exactly as it was. Branch-free so that the
// compiler can vectorise it.
void BlendRow(uint32_t* __restrict to, const uint32_t* __restrict from, int count, uint32_t opacity) {
    int done = 0;
#ifdef __SSE2__
    // Four pixels at a time in 16-bit lanes, with the same rounding as
    // ScaleBytes, so both paths give identical pixels.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i constant = _mm_set1_epi16(static_cast<short>(opacity));
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    auto div255 = [&](__m128i x) {
        x = _mm_add_epi16(x, half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    auto blend2 = [&](__m128i s, __m128i d) { // two pixels, 16 bits per byte
        if (opacity != 255) s = div255(_mm_mullo_epi16(s, constant));
        __m128i alpha = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, _mm_sub_epi16(full, alpha))));
    };
    for (; done + 4 <= count; done += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + done));
        const __m128i low = blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i high = blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done),
                         _mm_and_si128(_mm_packus_epi16(low, high), colourMask));
    }
#endif
    if (opacity == 255) {
        for (int i = done; i < count; i++) {
            const uint32_t s = from[i];
            to[i] = (s + ScaleBytes(to[i], 255 - (s >> 24))) & 0xFFFFFFu;
        }
    } else {
        for (int i = done; i < count; i++) {
            const uint32_t s = ScaleBytes(from[i], opacity);
            to[i] = (s + ScaleBytes(to[i], 255 - (s >> 24))) & 0xFFFFFFu;
        }
    }
}

} // namespace

// --- registry and back buffer ---

void ReleaseAllQuads() {
    state.quads.Clear();
    state.quadPass = false;
}

void ReleaseAllSprites() {
    FlushDiscs();
    state.sprites.Clear();
    state.blitTarget = SCREEN_TARGET;
    if (state.canvas != SCREEN_TARGET) {
        state.canvas = SCREEN_TARGET;
        state.drawing = false;
    }
}

void ResetRenderer() {
    ReleaseAllQuads();
    ReleaseAllSprites();
    ReleaseBackBuffer();
    state.canvas = SCREEN_TARGET;
    state.drawing = false;
}

bool CreateBackBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return false;
    state.backBuffer.width = width;
    state.backBuffer.height = height;
    state.backBuffer.hasAlpha = false;
    state.backBuffer.pixels.assign(static_cast<size_t>(width) * height, 0);
    cleared.valid = false;
    state.screenOpen = true;
    return true;
}

void ReleaseBackBuffer() {
    FlushDiscs();
    cleared.valid = false;
    state.backBuffer = Image{};
    state.screenOpen = false;
}

void NoteWritten(const Image& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    MarkWritten(image, x0, y0, x1, y1);
}

void FlushDiscs() {
    if (batch.image == nullptr) return;
    if (Tracked(*batch.image)) {
        const int64_t lastColumn = batch.image->width - 1;
        const int64_t lastRow = batch.image->height - 1;
        for (const PendingDisc& disc : batch.discs) {
            MarkWritten(*batch.image, std::max<int64_t>(disc.x - disc.r, 0), std::max<int64_t>(disc.y - disc.r, 0),
                        std::min(disc.x + disc.r, lastColumn), std::min(disc.y + disc.r, lastRow));
        }
    }
    if (batch.discs.size() <= 2 || batch.area < BATCH_UNION_AREA) {
        for (const PendingDisc& disc : batch.discs) {
            FillDiscRows(*batch.image, disc, std::max<int64_t>(disc.y - disc.r, 0),
                         std::min<int64_t>(disc.y + disc.r, batch.image->height - 1), batch.value);
        }
    } else {
        FillBatchUnion(batch);
    }
    batch.image = nullptr;
    batch.discs.clear();
}

Image* BackBuffer() {
    FlushDiscs();
    return state.screenOpen ? &state.backBuffer : nullptr;
}

Image* CurrentCanvas() { return ImageOfCanvas(state.canvas); }

void CopyBackBuffer(void* destination, int pitchBytes) {
    const Image* back = BackBuffer();
    if (back == nullptr || destination == nullptr) return;
    const size_t rowBytes = static_cast<size_t>(back->width) * sizeof(uint32_t);
    auto* out = static_cast<uint8_t*>(destination);
    if (static_cast<size_t>(pitchBytes) == rowBytes) {
        std::memcpy(out, back->pixels.data(), rowBytes * back->height);
        return;
    }
    for (int y = 0; y < back->height; y++) {
        std::memcpy(out + static_cast<size_t>(y) * pitchBytes, &back->pixels[static_cast<size_t>(y) * back->width],
                    rowBytes);
    }
}

// Pending discs point into the registry: they are filled before it grows.
SpriteHandle AddSprite(Image&& image) {
    FlushDiscs();
    return state.sprites.Add(std::move(image));
}

Image* SpriteImage(SpriteHandle sprite) {
    FlushDiscs();
    return state.sprites.Get(sprite);
}

size_t HeldPictureBytes() {
    size_t bytes = state.backBuffer.pixels.capacity();
    for (const auto& slot : state.sprites.slots) bytes += slot.value.pixels.capacity();
    for (const auto& slot : state.quads.slots) bytes += slot.value.source.pixels.capacity() + slot.value.scaled.pixels.capacity();
    return bytes * sizeof(uint32_t);
}

int LiveSpriteCount() { return state.sprites.liveCount; }
int LiveQuadCount() { return state.quads.liveCount; }

// --- display ---

void ClearBackBuffer(Colour colour) {
    Image* back = BackBuffer();
    if (back == nullptr) return;
    FillSpan(back->pixels.data(), 0, static_cast<int>(back->pixels.size()) - 1, colour & 0xFFFFFFu);
    cleared.valid = true;
    cleared.value = colour & 0xFFFFFFu;
    cleared.from.assign(static_cast<size_t>(back->height), back->width);
    cleared.to.assign(static_cast<size_t>(back->height), -1);
}

// --- sprites ---

SpriteHandle CreateBlankSprite(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return 0;
    try {
        Image image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * height, 0);
        return AddSprite(std::move(image));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void FitSprite(SpriteHandle sprite, int width, int height) {
    Image* image = SpriteImage(sprite);
    if (image == nullptr || width <= 0 || height <= 0) return;
    if (image->width == width && image->height == height) return;
    try {
        // Scaled like a quad, through premultiplied colour, then back.
        Image scaled = Resample(Premultiplied(*image), std::min(width, MAX_QUAD_SIDE), std::min(height, MAX_QUAD_SIDE));
        for (uint32_t& p : scaled.pixels) {
            const uint32_t a = p >> 24;
            if (!image->hasAlpha) {
                p &= 0xFFFFFFu;
                continue;
            }
            if (a == 0) continue;
            uint32_t out = a << 24;
            for (int k = 0; k < 3; k++) {
                const uint32_t c = (p >> (8 * k)) & 0xFF;
                out |= std::min<uint32_t>(255, (c * 255 + a / 2) / a) << (8 * k);
            }
            p = out;
        }
        scaled.hasAlpha = image->hasAlpha;
        *image = std::move(scaled);
    } catch (const std::bad_alloc&) {
        *image = Image{}; // out of memory: the picture is left out
    }
}

void CropSprite(SpriteHandle sprite, int width, int height) {
    Image* image = SpriteImage(sprite);
    if (image == nullptr || width <= 0 || height <= 0) return;
    if (image->width <= width && image->height <= height) return;
    const int w = std::min(width, image->width);
    const int h = std::min(height, image->height);
    try {
        Image kept;
        kept.width = w;
        kept.height = h;
        kept.hasAlpha = image->hasAlpha;
        kept.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++) {
            std::memcpy(&kept.pixels[static_cast<size_t>(y) * w], &image->pixels[static_cast<size_t>(y) * image->width],
                        static_cast<size_t>(w) * sizeof(uint32_t));
        }
        *image = std::move(kept);
    } catch (const std::bad_alloc&) {
        *image = Image{};
    }
}

void FreeSprite(SpriteHandle sprite) {
    FlushDiscs(); // before the picture (and the slot its discs point to) goes
    if (!state.sprites.Remove(sprite)) return;
    if (state.canvas == sprite) {
        state.canvas = SCREEN_TARGET;
        state.drawing = false;
    }
}

int SpriteWidth(SpriteHandle sprite) {
    const Image* image = SpriteImage(sprite);
    return image ? image->width : 0;
}

int SpriteHeight(SpriteHandle sprite) {
    const Image* image = SpriteImage(sprite);
    return image ? image->height : 0;
}

void SelectBlitTarget(SpriteHandle target) {
    if (target == SCREEN_TARGET || SpriteImage(target) != nullptr) state.blitTarget = target;
}

void BlitSprite(SpriteHandle sprite, int x, int y) {
    const Image* source = SpriteImage(sprite);
    Image* target = ImageOfCanvas(state.blitTarget);
    if (source == nullptr || target == nullptr || source == target) return;
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + source->width, target->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + source->height, target->height);
    if (x0 >= x1 || y0 >= y1) return;
    const int count = static_cast<int>(x1 - x0);
    const uint32_t top = OpaqueTop(*target);
    const bool sameLayout = source->hasAlpha == target->hasAlpha;
    for (int64_t ty = y0; ty < y1; ty++) {
        const uint32_t* from = &source->pixels[static_cast<size_t>(ty - y) * source->width + (x0 - x)];
        uint32_t* to = &target->pixels[static_cast<size_t>(ty) * target->width + x0];
        if (sameLayout) {
            std::memcpy(to, from, count * sizeof(uint32_t));
        } else {
            for (int i = 0; i < count; i++) to[i] = (from[i] & 0xFFFFFFu) | top;
        }
    }    MarkWritten(*target, x0, y0, x1 - 1, y1 - 1);
}

// --- quads ---

QuadHandle CreateQuad(SpriteHandle sprite) {
    const Image* image = SpriteImage(sprite);
    if (image == nullptr) return 0;
    try {
        Quad quad;
        quad.source = Premultiplied(*image);
        return state.quads.Add(std::move(quad));
    } catch (const std::bad_alloc&) {
        return 0; // out of memory: the picture is left out
    }
}

void FreeQuad(QuadHandle quad) { state.quads.Remove(quad); }

void ResizeQuad(QuadHandle handle, int width, int height) {
    Quad* quad = state.quads.Get(handle);
    if (quad == nullptr) return;
    width = std::clamp(width, 0, MAX_QUAD_SIDE);
    height = std::clamp(height, 0, MAX_QUAD_SIDE);
    quad->resized = width != quad->source.width || height != quad->source.height;
    if (!quad->resized || width == 0 || height == 0) {
        quad->scaled = Image{};
        return;
    }
    try {
        quad->scaled = Resample(quad->source, width, height);
    } catch (const std::bad_alloc&) {
        // Out of memory: the quad shows nothing rather than the wrong size.
        quad->scaled = Image{};
        quad->source = Image{};
    }
}

bool BeginQuads() {
    if (BackBuffer() == nullptr) return false;
    state.quadPass = true;
    return true;
}

void DrawQuad(QuadHandle handle, int x, int y, int alpha) {
    const Quad* quad = state.quads.Get(handle);
    Image* back = BackBuffer();
    if (quad == nullptr || back == nullptr || !state.quadPass) return;
    const uint32_t opacity = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    if (opacity == 0) return;
    const Image& picture = ShownPicture(*quad);
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + picture.width, back->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + picture.height, back->height);
    for (int64_t ty = y0; ty < y1; ty++) {
        const uint32_t* from = &picture.pixels[static_cast<size_t>(ty - y) * picture.width + (x0 - x)];
        uint32_t* to = &back->pixels[static_cast<size_t>(ty) * back->width + x0];
        BlendRow(to, from, static_cast<int>(x1 - x0), opacity);
    }
    MarkWritten(*back, x0, y0, x1 - 1, y1 - 1);
}

void EndQuads() { state.quadPass = false; }

// --- drawing canvas ---

CanvasHandle CanvasOfScreen() { return SCREEN_TARGET; }

CanvasHandle CanvasOfSprite(SpriteHandle sprite) { return SpriteImage(sprite) ? sprite : 0; }

bool BeginDrawing(CanvasHandle canvas) {
    if (ImageOfCanvas(canvas) == nullptr) return false;
    state.canvas = canvas;
    state.drawing = true;
    return true;
}

// Later drawing calls still go to this canvas: it stays current until the
// next BeginDrawing.
void EndDrawing() {
    FlushDiscs();
    state.drawing = false;
}

void DrawBox(int x, int y, int width, int height, Colour colour) {
    Image* image = CurrentCanvas();
    if (image == nullptr || width <= 0 || height <= 0) return;
    FillRect(*image, x, y, int64_t(x) + width - 1, int64_t(y) + height - 1, colour);
}

void DrawLineRel(int x, int y, int dx, int dy, Colour colour) {
    Image* image = CurrentCanvas();
    if (image == nullptr) return;
    const int64_t ax = x, ay = y, bx = int64_t(x) + dx, by = int64_t(y) + dy;
    if (dx == 0 || dy == 0) {
        FillRect(*image, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), colour);
        return;
    }
    MarkWritten(*image, std::max<int64_t>(std::min(ax, bx), 0), std::max<int64_t>(std::min(ay, by), 0),
                std::min<int64_t>(std::max(ax, bx), image->width - 1),
                std::min<int64_t>(std::max(ay, by), image->height - 1));
    // Steps along the longer axis; the other coordinate is rounded (halves
    // away from the start) from the exact line. Each step can be computed on
    // its own, so the steps outside the picture are never walked.
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = alongX ? std::llabs(dx) : std::llabs(dy);
    const int64_t major0 = alongX ? ax : ay;
    const int64_t majorStep = (alongX ? dx : dy) > 0 ? 1 : -1;
    const int64_t minor0 = alongX ? ay : ax;
    const int64_t minorDelta = alongX ? dy : dx;
    const int64_t majorSize = alongX ? image->width : image->height;
    const int64_t minorSize = alongX ? image->height : image->width;
    // Steps k with 0 <= major0 + k * majorStep < majorSize.
    int64_t kFrom = majorStep > 0 ? -major0 : major0 - (majorSize - 1);
    int64_t kTo = majorStep > 0 ? majorSize - 1 - major0 : major0;
    kFrom = std::max<int64_t>(kFrom, 0);
    kTo = std::min<int64_t>(kTo, n);
    const uint32_t value = (colour & 0xFFFFFFu) | OpaqueTop(*image);
    for (int64_t k = kFrom; k <= kTo; k++) {
        const int64_t numerator = 2 * k * std::llabs(minorDelta) + n;
        const int64_t offset = numerator / (2 * n);
        const int64_t minor = minor0 + (minorDelta > 0 ? offset : -offset);
        if (minor < 0 || minor >= minorSize) continue;
        const int64_t major = major0 + k * majorStep;
        const int64_t px = alongX ? major : minor;
        const int64_t py = alongX ? minor : major;
        image->pixels[static_cast<size_t>(py) * image->width + px] = value;
    }
}

void DrawDisc(int x, int y, int r, Colour colour) {
    Image* image = RawImageOfCanvas(state.canvas);
    if (image == nullptr || r < 0) return;
    const int64_t cx = x, cy = y, radius = r;
    const int64_t rowFrom = std::max<int64_t>(cy - radius, 0);
    const int64_t rowTo = std::min<int64_t>(cy + radius, image->height - 1);
    if (rowFrom > rowTo || cx + radius < 0 || cx - radius >= image->width) return;
    const uint32_t value = (colour & 0xFFFFFFu) | OpaqueTop(*image);
    if (batch.image != image || batch.value != value) {
        FlushDiscs();
        batch.image = image;
        batch.value = value;
        batch.rowFrom = rowFrom;
        batch.rowTo = rowTo;
        batch.area = 0;
    }
    batch.discs.push_back(PendingDisc{cx, cy, radius});
    batch.rowFrom = std::min(batch.rowFrom, rowFrom);
    batch.rowTo = std::max(batch.rowTo, rowTo);
    const int64_t columns = std::min<int64_t>(cx + radius, image->width - 1) - std::max<int64_t>(cx - radius, 0) + 1;
    batch.area += columns * (rowTo - rowFrom + 1);
}

Colour ReadPixel(int x, int y) {
    const Image* image = CurrentCanvas();
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height) return INVALID_PIXEL;
    return image->pixels[static_cast<size_t>(y) * image->width + x] & 0xFFFFFFu;
}
