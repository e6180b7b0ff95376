// The software renderer both backends share: sprites, the back buffer, the
// drawing canvas and its primitives, and alpha-blended quads.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <span>

#include "platform/handle_registry.h"
#include "platform/platform_internal.h"
#include "platform/simd.h"

namespace {

// A quad keeps its own premultiplied copy of the sprite's pixels, so that
// freeing or drawing into the sprite later does not change it, and the
// picture scaled to its display size.
// The shown picture is kept as runs of visible pixels per row: a fully
// transparent pixel leaves the screen as it is, and a fully opaque one drawn
// at full opacity simply replaces it, so only the rest needs blending.
struct QuadRun {
    int32_t from;
    int32_t to;  // inclusive
    bool opaque; // every pixel of the run has alpha 255
};

struct Quad {
    Image source; // premultiplied RGBA
    Image scaled; // premultiplied RGBA at the display size, when resized
    bool resized = false;
    std::vector<QuadRun> runs;       // of the shown picture
    std::vector<uint32_t> rowStarts; // runs of row y: [rowStarts[y], rowStarts[y + 1])
};

const Image& ShownPicture(const Quad& quad) { return quad.resized ? quad.scaled : quad.source; }

// Premultiplied: a pixel of alpha 0 is 0 in every byte.
void FindRuns(Quad& quad) {
    const Image& picture = ShownPicture(quad);
    quad.runs.clear();
    quad.rowStarts.assign(1, 0);
    for (int y = 0; y < picture.height; y++) {
        const uint32_t* row = &picture.pixels[static_cast<size_t>(y) * picture.width];
        for (int x = 0; x < picture.width;) {
            if (row[x] == 0) {
                x++;
                continue;
            }
            const bool opaque = (row[x] >> 24) == 255;
            int end = x;
            while (end + 1 < picture.width && row[end + 1] != 0 && ((row[end + 1] >> 24) == 255) == opaque) end++;
            quad.runs.push_back(QuadRun{x, end, opaque});
            x = end + 1;
        }
        quad.rowStarts.push_back(static_cast<uint32_t>(quad.runs.size()));
    }
}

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

// Discs drawn one after another into one picture (a frame's trail steps of
// every curve, their wrapped copies, a blast and its copies), of any colours,
// are gathered and filled row by row as the painter's result: each pixel is
// written once, with the colour of the last disc covering it. The pixels are
// exactly those of drawing the discs one by one, but a pixel under many
// discs (thick curves overlapping, a step over the last) is written once.
struct PendingDisc {
    int64_t x;
    int64_t y;
    int64_t r;
    uint32_t value;
    int64_t area; // of its clipped bounding box
};

// A run of one colour in a painted row.
struct Segment {
    int32_t from;
    int32_t to;
    uint32_t value;
};

struct Covered {
    int32_t from;
    int32_t to;
};

// Walks a list of discs row by row, keeping those that reach the current
// row in drawing order.
struct RowSweep {
    const std::vector<PendingDisc>* discs = nullptr;
    int64_t lastRow = -1;
    std::vector<int32_t> byTop;
    std::vector<int32_t> active;
    size_t nextIn = 0;
    int64_t firstExpiry = INT64_MAX; // the lowest last row among the active discs
    int64_t row = -1;
};

// The last batch filled as a union, row by row as painted, and the
// picture's version right after: while the version stays, every pixel under
// those discs still holds the colour they gave it, and a new batch need not
// write it again. Thick curves cover nearly the same discs frame after frame.
struct PaintedBatch {
    const Image* image = nullptr;
    uint64_t version = 0;
    int64_t firstRow = 0;
    // The segments of row firstRow + i are [rowStarts[i], rowStarts[i + 1]).
    std::vector<uint32_t> rowStarts;
    std::vector<Segment> segments;
};

std::span<const Segment> PaintedRow(const PaintedBatch& painted, int64_t py) {
    const int64_t i = py - painted.firstRow;
    if (i < 0 || i + 1 >= static_cast<int64_t>(painted.rowStarts.size())) return {};
    return {painted.segments.data() + painted.rowStarts[i], painted.rowStarts[i + 1] - painted.rowStarts[i]};
}

struct DiscBatch {
    Image* image = nullptr;
    int64_t area = 0;                                   // sum of the discs' clipped bounding boxes
    int64_t left = 0, top = 0, right = -1, bottom = -1; // around all discs
    std::vector<PendingDisc> discs;
    // Scratch for the fill.
    RowSweep sweep;
    std::vector<Segment> segments;
    std::vector<Covered> covered;
    std::vector<Covered> merged;
    PaintedBatch painting; // becomes the picture's memory when filled
};

// One for each of the last few pictures (the field, the collision picture,
// the screen).
constexpr size_t PAINTED_PICTURES = 4;
struct RendererState {
    HandleRegistry<Image> sprites;
    HandleRegistry<Quad> quads;
    Image backBuffer;
    bool screenOpen = false;
    SpriteHandle blitTarget = SCREEN_TARGET;
    CanvasHandle canvas = SCREEN_TARGET; // the canvas drawing calls go to
    bool drawing = false;
    bool quadPass = false;
    uint64_t versions = 0; // the last picture version handed out
    ClearedRows cleared;
    // The written columns of the frame presented last, to tell which rows of
    // the next frame can differ from it.
    ClearedRows presented;
    DiscBatch batch; // the discs gathered, not yet filled
    std::vector<PaintedBatch> painted;
};

RendererState state;

// Marks a picture as (possibly) written.
Image* Touch(Image* image) {
    if (image != nullptr) image->version = ++state.versions;
    return image;
}

bool Tracked(const Image& image) { return state.cleared.valid && &image == &state.backBuffer; }

// A writer for a picture whose discs are settled already.
PixelWriter WriterOf(Image* image) {
    if (image == nullptr) return {};
    if (!Tracked(*image)) return PixelWriter(image, nullptr, nullptr);
    return PixelWriter(image, state.cleared.from.data(), state.cleared.to.data());
}

// The one way to a picture's pixels for writing (see PixelWriter).
PixelWriter OpenForWriting(Image* image) {
    if (image != nullptr && state.batch.image == image) FlushDiscs();
    return WriterOf(Touch(image));
}

// The one way to them for reading: the picture's discs are settled, nothing
// counts as written.
const Image* OpenForReading(const Image* image) {
    if (image != nullptr && state.batch.image == image) FlushDiscs();
    return image;
}

constexpr int MAX_QUAD_SIDE = 8192;

// All four bytes of p times f / 255, each rounded like Div255: two bytes per
// multiplication, in the gaps of 0x00FF00FF.
inline uint32_t ScaleBytes(uint32_t p, uint32_t f) {
    uint32_t rb = (p & 0x00FF00FFu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// The back buffer while the screen is open, looked up for its size or
// identity: nothing settled.
Image* ScreenPicture() { return state.screenOpen ? &state.backBuffer : nullptr; }

// The picture behind a canvas handle, without settling pending discs.
Image* RawImageOfCanvas(CanvasHandle canvas) {
    if (canvas == SCREEN_TARGET) return ScreenPicture();
    return state.sprites.Get(canvas);
}

// Black, the game's most common fill (clearing, the border mask), goes
// through memset, which is fast in every build, sanitised ones included;
// other colours through wmemset where a wide character is 32 bits (the C
// library's version uses the widest stores the processor has, about twice
// as fast as a plain loop on the long spans of thick discs).
void FillSpan(uint32_t* row, int from, int to, uint32_t value) {
    const size_t count = static_cast<size_t>(to - from + 1);
    if (value == 0) {
        std::memset(row + from, 0, count * sizeof(uint32_t));
    } else if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
        if (count >= 16) {
            std::wmemset(reinterpret_cast<wchar_t*>(row + from), static_cast<wchar_t>(value), count);
        } else {
            std::fill(row + from, row + to + 1, value);
        }
    } else {
        std::fill(row + from, row + to + 1, value);
    }
}

// Row y of the cleared screen holds the clearing colour again in columns
// x0..x1: an end of its written range that lies in there is clean once more,
// so text drawn there later (the score panel beside the border mask) still
// finds the cleared ground. A range with the box strictly inside stays whole.
void ShrinkWritten(int64_t y, int64_t x0, int64_t x1) {
    int32_t& from = state.cleared.from[y];
    int32_t& to = state.cleared.to[y];
    if (x0 <= from && to <= x1) {
        from = static_cast<int32_t>(state.backBuffer.width);
        to = -1;
    } else if (x0 <= from) {
        from = static_cast<int32_t>(x1 + 1);
    } else if (to <= x1) {
        to = static_cast<int32_t>(x0 - 1);
    }
}

// Clipped filled rectangle [x0, x1] x [y0, y1] (inclusive, 64-bit bounds).
void FillRect(const PixelWriter& writer, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
    const Image& image = writer.Picture();
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, image.width - 1);
    y1 = std::min<int64_t>(y1, image.height - 1);
    if (x0 > x1 || y0 > y1) return;
    const uint32_t value = (colour & 0xFFFFFFu) | OpaqueTop(image);
    const bool clearing = Tracked(image) && value == state.cleared.value;
    for (int64_t y = y0; y <= y1; y++) {
        int64_t from = x0, to = x1;
        if (clearing) {
            from = std::max<int64_t>(from, state.cleared.from[y]);
            to = std::min<int64_t>(to, state.cleared.to[y]);
            if (from > to) continue;
        }
        // In the clearing colour only what was written since the clear is
        // filled, and marking that changes nothing.
        FillSpan(writer.Row(y, from, to), static_cast<int>(from), static_cast<int>(to), value);
        if (clearing) ShrinkWritten(y, x0, x1);
    }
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

int64_t TopRow(const PendingDisc& disc) { return std::max<int64_t>(disc.y - disc.r, 0); }
int64_t BottomRow(const PendingDisc& disc, int64_t lastRow) { return std::min<int64_t>(disc.y + disc.r, lastRow); }

void StartSweep(RowSweep& sweep, const std::vector<PendingDisc>& discs, int64_t lastRow) {
    sweep.discs = &discs;
    sweep.lastRow = lastRow;
    const int32_t count = static_cast<int32_t>(discs.size());
    sweep.byTop.resize(count);
    for (int32_t i = 0; i < count; i++) sweep.byTop[i] = i;
    std::stable_sort(sweep.byTop.begin(), sweep.byTop.end(),
                     [&](int32_t p, int32_t q) { return TopRow(discs[p]) < TopRow(discs[q]); });
    sweep.active.clear();
    sweep.nextIn = 0;
    sweep.firstExpiry = INT64_MAX;
    sweep.row = -1;
}

// Moves on to row py (never backwards).
void AdvanceSweep(RowSweep& sweep, int64_t py) {
    const std::vector<PendingDisc>& discs = *sweep.discs;
    sweep.row = py;
    if (py > sweep.firstExpiry) {
        std::erase_if(sweep.active, [&](int32_t i) { return BottomRow(discs[i], sweep.lastRow) < py; });
        sweep.firstExpiry = INT64_MAX;
        for (int32_t i : sweep.active)
            sweep.firstExpiry = std::min(sweep.firstExpiry, BottomRow(discs[i], sweep.lastRow));
    }
    const size_t before = sweep.active.size();
    while (sweep.nextIn < sweep.byTop.size() && TopRow(discs[sweep.byTop[sweep.nextIn]]) <= py) {
        const int32_t i = sweep.byTop[sweep.nextIn++];
        if (BottomRow(discs[i], sweep.lastRow) < py) continue;
        sweep.active.push_back(i);
        sweep.firstExpiry = std::min(sweep.firstExpiry, BottomRow(discs[i], sweep.lastRow));
    }
    // Newcomers from rows passed over come in order of their first row.
    std::sort(sweep.active.begin() + static_cast<std::ptrdiff_t>(before), sweep.active.end());
    std::inplace_merge(sweep.active.begin(), sweep.active.begin() + static_cast<std::ptrdiff_t>(before),
                       sweep.active.end());
}

bool SweepDone(const RowSweep& sweep) { return sweep.active.empty() && sweep.nextIn == sweep.byTop.size(); }

// The painter's result of the sweep's current row, found from the top down:
// the disc drawn last first, each disc showing only where the discs above
// it left the row uncovered. Segments come out sorted by column.
void PaintRow(const RowSweep& sweep, int32_t lastColumn, std::vector<Segment>& out, std::vector<Covered>& covered,
              std::vector<Covered>& merged) {
    out.clear();
    covered.clear(); // disjoint, sorted, not touching
    const int64_t py = sweep.row;
    for (size_t k = sweep.active.size(); k-- > 0;) {
        const PendingDisc& disc = (*sweep.discs)[sweep.active[k]];
        const int64_t half = DiscHalfWidth(disc.r, py - disc.y);
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(disc.x - half, 0));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(disc.x + half, lastColumn));
        if (from > to) continue;
        // Hidden under one covered run (the rule for thick curves): nothing
        // shows and nothing is added.
        size_t first = 0;
        while (first < covered.size() && covered[first].to < from) first++;
        if (first < covered.size() && covered[first].from <= from && to <= covered[first].to) continue;
        int32_t at = from;
        for (const Covered& c : covered) {
            if (c.to < at) continue;
            if (c.from > to) break;
            if (c.from > at) out.push_back(Segment{at, c.from - 1, disc.value});
            at = c.to + 1;
            if (at > to) break;
        }
        if (at <= to) out.push_back(Segment{at, to, disc.value});
        merged.clear();
        Covered add{from, to};
        bool placed = false;
        for (const Covered& c : covered) {
            if (c.to + 1 < add.from) {
                merged.push_back(c);
            } else if (add.to + 1 < c.from) {
                if (!placed) merged.push_back(add);
                placed = true;
                merged.push_back(c);
            } else {
                add.from = std::min(add.from, c.from);
                add.to = std::max(add.to, c.to);
            }
        }
        if (!placed) merged.push_back(add);
        covered.swap(merged);
        // The whole row is painted: the discs below cannot show.
        if (covered.size() == 1 && covered[0].from == 0 && covered[0].to == lastColumn) break;
    }
    std::sort(out.begin(), out.end(), [](const Segment& p, const Segment& q) { return p.from < q.from; });
}

// The memory of this picture: its own, else the one used longest ago.
PaintedBatch& PaintedFor(const Image* image) {
    for (PaintedBatch& p : state.painted) {
        if (p.image == image) return p;
    }
    if (state.painted.size() < PAINTED_PICTURES) return state.painted.emplace_back();
    std::rotate(state.painted.begin(), state.painted.begin() + 1, state.painted.end());
    PaintedBatch& oldest = state.painted.back();
    oldest.image = nullptr;
    return oldest;
}

// Below this many bounding-box pixels a batch is cheaper drawn disc by disc.
constexpr int64_t BATCH_UNION_AREA = 16384;

// Calls emit(py, from, to) for every non-empty clipped row span of the disc.
template <typename Emit>
void ForEachDiscSpan(const Image& image, const PendingDisc& disc, Emit&& emit) {
    const int64_t lastColumn = image.width - 1;
    const int64_t rowFrom = std::max<int64_t>(disc.y - disc.r, 0);
    const int64_t rowTo = std::min<int64_t>(disc.y + disc.r, image.height - 1);
    for (int64_t py = rowFrom; py <= rowTo; py++) {
        const int64_t half = DiscHalfWidth(disc.r, py - disc.y);
        const int64_t from = std::max<int64_t>(disc.x - half, 0);
        const int64_t to = std::min<int64_t>(disc.x + half, lastColumn);
        if (from <= to) emit(py, static_cast<int32_t>(from), static_cast<int32_t>(to));
    }
}

void FillDiscRows(const PixelWriter& writer, const PendingDisc& disc) {
    ForEachDiscSpan(writer.Picture(), disc, [&](int64_t py, int32_t from, int32_t to) {
        FillSpan(writer.Row(py, from, to), from, to, disc.value);
    });
}

// Fills the segments of a row, leaving out what already holds the same
// colour from the painted batch (its segments sorted too).
void FillRowAgainst(uint32_t* row, const std::vector<Segment>& segments, std::span<const Segment> held) {
    size_t h = 0;
    for (const Segment& segment : segments) {
        int32_t at = segment.from;
        while (h < held.size() && held[h].to < at) h++;
        for (size_t k = h; k < held.size() && held[k].from <= segment.to && at <= segment.to; k++) {
            if (held[k].value != segment.value) continue;
            if (held[k].from > at) FillSpan(row, at, held[k].from - 1, segment.value);
            at = std::max(at, held[k].to + 1);
        }
        if (at <= segment.to) FillSpan(row, at, segment.to, segment.value);
    }
}

// Fills the batch as the painter's result, row by row, and keeps what it
// painted in b.painting; with `held`, writes only what differs from the batch
// painted before.
void FillBatchTopDown(const PixelWriter& writer, DiscBatch& b, const PaintedBatch* held) {
    const Image& image = writer.Picture();
    const int64_t lastRow = image.height - 1;
    const int32_t lastColumn = image.width - 1;
    PaintedBatch& painting = b.painting;
    StartSweep(b.sweep, b.discs, lastRow);
    painting.firstRow = TopRow(b.discs[b.sweep.byTop[0]]);
    painting.rowStarts.clear();
    painting.segments.clear();
    for (int64_t py = painting.firstRow; py <= lastRow; py++) {
        AdvanceSweep(b.sweep, py);
        painting.rowStarts.push_back(static_cast<uint32_t>(painting.segments.size()));
        if (b.sweep.active.empty()) {
            if (SweepDone(b.sweep)) break;
            // Straight on to the next disc's first row.
            const int64_t next = TopRow(b.discs[b.sweep.byTop[b.sweep.nextIn]]);
            for (; py + 1 < next; py++) painting.rowStarts.push_back(static_cast<uint32_t>(painting.segments.size()));
            continue;
        }
        PaintRow(b.sweep, lastColumn, b.segments, b.covered, b.merged);
        if (b.segments.empty()) continue;
        uint32_t* row = writer.Row(py, b.segments.front().from, b.segments.back().to);
        FillRowAgainst(row, b.segments, held != nullptr ? PaintedRow(*held, py) : std::span<const Segment>());
        painting.segments.insert(painting.segments.end(), b.segments.begin(), b.segments.end());
    }
    painting.rowStarts.push_back(static_cast<uint32_t>(painting.segments.size()));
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
    std::vector<int> first; // per output index: first tap in `index`/`weight`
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

// A premultiplied pixel s over an opaque one d.
inline uint32_t Over(uint32_t s, uint32_t d) { return (s + ScaleBytes(d, 255 - (s >> 24))) & 0xFFFFFFu; }

// Premultiplied source over an opaque row: out = s * opacity + d * (1 - sa).
// Colour bytes never exceed alpha, so the sum stays within a byte; a fully
// transparent source leaves d exactly as it was. Branch-free so that the
// compiler can vectorise it.
void BlendRow(uint32_t* __restrict to, const uint32_t* __restrict from, int count, uint32_t opacity) {
    int done = 0;
#ifdef SCHLINGORA_SSE2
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), _mm_and_si128(_mm_packus_epi16(low, high), colourMask));
    }
#endif
    if (opacity == 255) {
        for (int i = done; i < count; i++) to[i] = Over(from[i], to[i]);
    } else {
        for (int i = done; i < count; i++) to[i] = Over(ScaleBytes(from[i], opacity), to[i]);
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
    state.painted.clear();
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
    state.cleared.valid = false;
    state.presented.valid = false;
    state.screenOpen = true;
    return true;
}

void ReleaseBackBuffer() {
    FlushDiscs();
    state.painted.clear();
    state.cleared.valid = false;
    state.presented.valid = false;
    state.backBuffer = Image{};
    state.screenOpen = false;
}

void FlushDiscs() {
    DiscBatch& batch = state.batch;
    if (batch.image == nullptr) return;
    const bool single = batch.discs.size() == 1 || batch.area < BATCH_UNION_AREA;
    PaintedBatch* memory = single ? nullptr : &PaintedFor(batch.image);
    const bool held = memory != nullptr && memory->image == batch.image && memory->version == batch.image->version;
    // The settling itself: the writer for the batch's picture, which counts
    // it as changed. Each disc marks its whole bounding box.
    const PixelWriter writer = WriterOf(Touch(batch.image));
    const int64_t lastColumn = batch.image->width - 1;
    const int64_t lastRow = batch.image->height - 1;
    for (const PendingDisc& disc : batch.discs) {
        writer.MarkRect(std::max<int64_t>(disc.x - disc.r, 0), std::max<int64_t>(disc.y - disc.r, 0),
                        std::min(disc.x + disc.r, lastColumn), std::min(disc.y + disc.r, lastRow));
    }
    if (single) {
        for (const PendingDisc& disc : batch.discs) FillDiscRows(writer, disc);
    } else {
        FillBatchTopDown(writer, batch, held ? memory : nullptr);
        memory->image = batch.image;
        memory->version = batch.image->version;
        memory->firstRow = batch.painting.firstRow;
        memory->rowStarts.swap(batch.painting.rowStarts);
        memory->segments.swap(batch.painting.segments);
    }
    batch.image = nullptr;
    batch.discs.clear();
}

namespace {

const Image* PeekBackBuffer() { return OpenForReading(ScreenPicture()); }

const Image* PeekSprite(SpriteHandle sprite) { return OpenForReading(state.sprites.Get(sprite)); }

} // namespace

Image* BackBuffer() {
    Image* back = ScreenPicture();
    OpenForWriting(back);
    return back;
}

bool CanvasHoldsClearColour(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t& value) {
    const Image* image = RawImageOfCanvas(state.canvas);
    if (image == nullptr || !Tracked(*image) || x0 < 0 || y0 < 0 || x1 >= image->width || y1 >= image->height ||
        x0 > x1 || y0 > y1) {
        return false;
    }
    for (int64_t y = y0; y <= y1; y++) {
        if (state.cleared.from[y] <= x1 && state.cleared.to[y] >= x0) return false;
    }
    value = state.cleared.value;
    return true;
}

PixelWriter WriteCanvas() { return OpenForWriting(RawImageOfCanvas(state.canvas)); }

namespace {

// Whether any pixel of the disc lies in the inclusive rectangle: the
// rectangle's pixel nearest to the centre is in the disc.
bool DiscTouches(const PendingDisc& disc, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = std::clamp(disc.x, x0, x1) - disc.x;
    const int64_t dy = std::clamp(disc.y, y0, y1) - disc.y;
    return dx * dx + dy * dy <= disc.r * disc.r + disc.r;
}

void StartBatch(Image* image) {
    state.batch.image = image;
    state.batch.area = 0;
    state.batch.left = INT64_MAX;
    state.batch.top = INT64_MAX;
    state.batch.right = INT64_MIN;
    state.batch.bottom = INT64_MIN;
}

void AddToBatch(const PendingDisc& disc) {
    state.batch.discs.push_back(disc);
    state.batch.area += disc.area;
    state.batch.left = std::min(state.batch.left, disc.x - disc.r);
    state.batch.top = std::min(state.batch.top, disc.y - disc.r);
    state.batch.right = std::max(state.batch.right, disc.x + disc.r);
    state.batch.bottom = std::max(state.batch.bottom, disc.y + disc.r);
}

} // namespace

PixelWriter WriteCanvasIn(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    Image* image = RawImageOfCanvas(state.canvas);
    if (image == nullptr || state.batch.image != image || x0 > x1 || y0 > y1) return WriterOf(Touch(image));
    if (x1 < state.batch.left || x0 > state.batch.right || y1 < state.batch.top || y0 > state.batch.bottom) {
        return WriterOf(Touch(image));
    }
    // Discs after the last one that touches the rectangle stay gathered: they
    // were drawn before whatever comes now, and neither can change the other.
    size_t settle = state.batch.discs.size();
    while (settle > 0 && !DiscTouches(state.batch.discs[settle - 1], x0, y0, x1, y1)) settle--;
    if (settle == 0) return WriterOf(Touch(image));
    std::vector<PendingDisc> rest(state.batch.discs.begin() + static_cast<std::ptrdiff_t>(settle),
                                  state.batch.discs.end());
    state.batch.discs.resize(settle);
    FlushDiscs();
    if (rest.empty()) return WriterOf(image);
    StartBatch(image);
    for (const PendingDisc& disc : rest) AddToBatch(disc);
    return WriterOf(Touch(image));
}

void CopyBackBuffer(void* destination, int pitchBytes) {
    const Image* back = PeekBackBuffer();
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
    Image* image = state.sprites.Get(sprite);
    OpenForWriting(image);
    return image;
}

size_t HeldPictureBytes() {
    size_t bytes = state.backBuffer.pixels.capacity();
    for (const auto& slot : state.sprites.slots) bytes += slot.value.pixels.capacity();
    for (const auto& slot : state.quads.slots)
        bytes += slot.value.source.pixels.capacity() + slot.value.scaled.pixels.capacity();
    return bytes * sizeof(uint32_t);
}

int LiveSpriteCount() { return state.sprites.liveCount; }
int LiveQuadCount() { return state.quads.liveCount; }

bool ChangedSincePresent(std::vector<int32_t>& from, std::vector<int32_t>& to) {
    const Image* back = PeekBackBuffer();
    if (back == nullptr) return false;
    // Both frames began with a clear in one colour: a pixel written in
    // neither holds that colour in both.
    const bool known = state.cleared.valid && state.presented.valid && state.cleared.value == state.presented.value &&
                       state.cleared.from.size() == static_cast<size_t>(back->height) &&
                       state.presented.from.size() == state.cleared.from.size();
    if (known) {
        from.resize(state.cleared.from.size());
        to.resize(state.cleared.to.size());
        for (size_t y = 0; y < state.cleared.from.size(); y++) {
            from[y] = std::min(state.cleared.from[y], state.presented.from[y]);
            to[y] = std::max(state.cleared.to[y], state.presented.to[y]);
        }
    }
    state.presented = state.cleared;
    return known;
}

// --- display ---

void ClearBackBuffer(Colour colour) {
    const PixelWriter writer = OpenForWriting(ScreenPicture());
    if (!writer) return;
    const Image* back = &writer.Picture();
    FillSpan(writer.All(), 0, static_cast<int>(back->pixels.size()) - 1, colour & 0xFFFFFFu);
    state.cleared.valid = true;
    state.cleared.value = colour & 0xFFFFFFu;
    state.cleared.from.assign(static_cast<size_t>(back->height), back->width);
    state.cleared.to.assign(static_cast<size_t>(back->height), -1);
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
    const Image* image = state.sprites.Get(sprite);
    return image ? image->width : 0;
}

int SpriteHeight(SpriteHandle sprite) {
    const Image* image = state.sprites.Get(sprite);
    return image ? image->height : 0;
}

void SelectBlitTarget(SpriteHandle target) {
    if (target == SCREEN_TARGET || state.sprites.Get(target) != nullptr) state.blitTarget = target;
}

void BlitSprite(SpriteHandle sprite, int x, int y) {
    const Image* source = PeekSprite(sprite);
    const PixelWriter writer = OpenForWriting(RawImageOfCanvas(state.blitTarget));
    if (source == nullptr || !writer || source == &writer.Picture()) return;
    const Image* target = &writer.Picture();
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
        uint32_t* to = writer.Row(ty, x0, x1 - 1) + x0;
        if (sameLayout) {
            std::memcpy(to, from, count * sizeof(uint32_t));
        } else {
            for (int i = 0; i < count; i++) to[i] = (from[i] & 0xFFFFFFu) | top;
        }
    }
}

// --- quads ---

QuadHandle CreateQuad(SpriteHandle sprite) {
    const Image* image = PeekSprite(sprite);
    if (image == nullptr) return 0;
    try {
        Quad quad;
        quad.source = Premultiplied(*image);
        FindRuns(quad);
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
    const bool scaling = quad->resized && width != 0 && height != 0;
    try {
        quad->scaled = scaling ? Resample(quad->source, width, height) : Image{};
        FindRuns(*quad);
    } catch (const std::bad_alloc&) {
        // Out of memory: the quad shows nothing rather than the wrong size.
        quad->scaled = Image{};
        quad->source = Image{};
        quad->runs.clear();
        quad->rowStarts.clear();
    }
}

bool BeginQuads() {
    if (ScreenPicture() == nullptr) return false;
    state.quadPass = true;
    return true;
}

void DrawQuad(QuadHandle handle, int x, int y, int alpha) {
    const Quad* quad = state.quads.Get(handle);
    const PixelWriter writer = OpenForWriting(ScreenPicture());
    if (quad == nullptr || !writer || !state.quadPass) return;
    const Image* back = &writer.Picture();
    const uint32_t opacity = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    if (opacity == 0) return;
    const Image& picture = ShownPicture(*quad);
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + picture.width, back->width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + picture.height, back->height);
    for (int64_t ty = y0; ty < y1; ty++) {
        const size_t py = static_cast<size_t>(ty - y);
        const uint32_t* from = &picture.pixels[py * picture.width];
        uint32_t* to = writer.Row(ty, x0, x1 - 1);
        const uint32_t firstRun = quad->rowStarts[py], endRun = quad->rowStarts[py + 1];
        if (firstRun == endRun) continue;
        if (opacity != 255) {
            // Nothing is copied: one blend from the first visible pixel to
            // the last (the transparent ones between stay as they are).
            const int64_t a = std::max<int64_t>(x + quad->runs[firstRun].from, x0);
            const int64_t b = std::min<int64_t>(x + quad->runs[endRun - 1].to, x1 - 1);
            if (a <= b) BlendRow(to + a, from + (a - x), static_cast<int>(b - a + 1), opacity);
            continue;
        }
        for (uint32_t k = firstRun; k < endRun; k++) {
            const QuadRun& run = quad->runs[k];
            const int64_t a = std::max<int64_t>(x + run.from, x0);
            const int64_t b = std::min<int64_t>(x + run.to, x1 - 1);
            if (a > b) continue;
            const uint32_t* source = from + (a - x);
            const int count = static_cast<int>(b - a + 1);
            if (run.opaque) {
                for (int i = 0; i < count; i++) to[a + i] = source[i] & 0xFFFFFFu;
            } else if (count < 4) {
                // A badge's anti-aliased rim: a pixel or two a run, blended
                // here as BlendRow's own tail would, without the call.
                for (int i = 0; i < count; i++) to[a + i] = Over(source[i], to[a + i]);
            } else {
                BlendRow(to + a, source, count, opacity);
            }
        }
    }
}

void EndQuads() { state.quadPass = false; }

// --- drawing canvas ---

CanvasHandle CanvasOfScreen() { return SCREEN_TARGET; }

CanvasHandle CanvasOfSprite(SpriteHandle sprite) { return state.sprites.Get(sprite) ? sprite : 0; }

bool BeginDrawing(CanvasHandle canvas) {
    FlushDiscs(); // a batch ends where drawing starts anew
    if (RawImageOfCanvas(canvas) == nullptr) return false;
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
    const PixelWriter writer = WriteCanvas();
    if (!writer || width <= 0 || height <= 0) return;
    FillRect(writer, x, y, int64_t(x) + width - 1, int64_t(y) + height - 1, colour);
}

void DrawLineRel(int x, int y, int dx, int dy, Colour colour) {
    const PixelWriter writer = WriteCanvas();
    if (!writer) return;
    const Image* image = &writer.Picture();
    const int64_t ax = x, ay = y, bx = int64_t(x) + dx, by = int64_t(y) + dy;
    if (dx == 0 || dy == 0) {
        FillRect(writer, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), colour);
        return;
    }
    // The whole box around the line counts as written, as for the boxes.
    writer.MarkRect(std::max<int64_t>(std::min(ax, bx), 0), std::max<int64_t>(std::min(ay, by), 0),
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
        writer.Row(py, px, px)[px] = value;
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
    if (state.batch.image != image) {
        FlushDiscs();
        StartBatch(image);
    }
    const int64_t columns = std::min<int64_t>(cx + radius, image->width - 1) - std::max<int64_t>(cx - radius, 0) + 1;
    AddToBatch(PendingDisc{cx, cy, radius, value, columns * (rowTo - rowFrom + 1)});
}

Colour ReadPixel(int x, int y) {
    const Image* image = OpenForReading(RawImageOfCanvas(state.canvas));
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height) return INVALID_PIXEL;
    return image->pixels[static_cast<size_t>(y) * image->width + x] & 0xFFFFFFu;
}

bool SpanIsBlack(int y, int x0, int x1) {
    if (x0 > x1) return true;
    const Image* image = OpenForReading(RawImageOfCanvas(state.canvas));
    if (image == nullptr || x0 < 0 || y < 0 || x1 >= image->width || y >= image->height) return false;
    const uint32_t* row = image->pixels.data() + static_cast<size_t>(y) * image->width;
    uint32_t lit = 0;
    for (int x = x0; x <= x1; x++) lit |= row[x] & 0xFFFFFFu;
    return lit == 0;
}
