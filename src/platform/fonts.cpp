// Fonts found by face name through fontconfig, rasterised by SDL_ttf, and
// drawn by the software renderer from a per-font glyph cache: each glyph's
// coverage is rendered once, so text drawn every frame costs only blending.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/platform_internal.h"
#include "platform/simd.h"

namespace {

constexpr const char* WINE_FONT_DIR = "/usr/share/wine/fonts";
constexpr int MAX_FONT_POINTS = 1000;

struct Glyph {
    bool ready = false;
    int advance = 0;
    int offsetX = 0; // coverage column 0 relative to the pen position
    int offsetY = 0; // coverage row 0 relative to the line's top
    int width = 0;
    int height = 0;
    // Rows of `stride` coverages, padded with zeros to whole groups of four
    // so that blending takes a row four pixels at a time to its end.
    int stride = 0;
    std::vector<uint8_t> coverage;
};

struct Font {
    TTF_Font* ttf = nullptr;
    int height = 0;
    Glyph latin[256];
    std::unordered_map<uint32_t, Glyph> others;
};

// A string of one font and colour, blended once onto a ground of one colour.
// Drawn where the screen still holds only that colour (the score panel, the
// labels over the border), it is copied: each pixel the same as blending it
// glyph by glyph there.
struct TextRun {
    int64_t left = 0, top = 0; // of the picture, from the text's position
    int width = 0, height = 0;
    std::vector<int32_t> from, to; // per row, the columns under glyphs (from > to: none)
    bool blended = false;
    uint32_t ground = 0;
    Image picture;
};

constexpr size_t MAX_TEXT_RUNS = 256;

struct FontState {
    std::vector<std::unique_ptr<Font>> fonts;      // handle = index + 1
    std::unordered_map<std::string, TextRun> runs; // by font, colour and text
    FontHandle current = 0;
    int drawMode = 0;
    bool ttfUp = false;
    bool fontconfigUp = false;
    std::map<std::string, std::string> fileOfFace;
};

FontState fonts;

Font* FontOf(FontHandle handle) {
    if (handle <= 0 || handle > static_cast<int>(fonts.fonts.size())) return nullptr;
    return fonts.fonts[handle - 1].get();
}

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD.
uint32_t NextCodepoint(const unsigned char*& s) {
    const unsigned char c = *s++;
    if (c < 0x80) return c;
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; i++) {
        if ((*s & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*s++ & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

const Glyph& GlyphOf(Font& font, uint32_t cp) {
    Glyph& glyph = cp < 256 ? font.latin[cp] : font.others[cp];
    if (glyph.ready) return glyph;
    glyph.ready = true;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font.ttf, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return glyph;
    glyph.advance = advance;
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Color black{0, 0, 0, 255};
    SDL_Surface* surface = TTF_RenderGlyph32_Shaded(font.ttf, cp, white, black);
    if (surface == nullptr) return glyph;
    // An 8-bit surface whose palette runs from the background (index 0) to
    // the foreground (255): the index is the coverage. Its top row is the
    // line's top unless the glyph rises above the ascent, and its first
    // column is the pen position unless the glyph reaches left of it.
    // Only the inked rectangle is kept: blending skips the empty margins.
    if (SDL_LockSurface(surface) == 0) {
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        int left = surface->w, right = -1, top = surface->h, bottom = -1;
        for (int y = 0; y < surface->h; y++) {
            const uint8_t* row = pixels + static_cast<size_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w; x++) {
                if (row[x] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) {
            glyph.width = right - left + 1;
            glyph.height = bottom - top + 1;
            glyph.offsetX = std::min(minx, 0) + left;
            glyph.offsetY = std::min(TTF_FontAscent(font.ttf) - maxy, 0) + top;
            glyph.stride = (glyph.width + 3) / 4 * 4;
            glyph.coverage.assign(static_cast<size_t>(glyph.stride) * glyph.height, 0);
            for (int y = 0; y < glyph.height; y++) {
                const uint8_t* row = pixels + static_cast<size_t>(y + top) * surface->pitch + left;
                std::copy(row, row + glyph.width, &glyph.coverage[static_cast<size_t>(y) * glyph.stride]);
            }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return glyph;
}

int KerningOf(Font& font, uint32_t previous, uint32_t cp) {
    if (previous == 0) return 0;
    return TTF_GetFontKerningSizeGlyphs32(font.ttf, previous, cp);
}

#ifdef SCHLINGORA_SSE2
// The same for eight 16-bit lanes (x + 128 stays below 2^16).
inline __m128i Div255x8(__m128i x) {
    const __m128i biased = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(biased, _mm_srli_epi16(biased, 8)), 8);
}
#endif

void BlendGlyph(const PixelWriter& writer, const Glyph& glyph, int64_t left, int64_t top, Colour colour) {
    const Image& image = writer.Picture();
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + glyph.width, image.width);
    const int64_t y1 = std::min<int64_t>(top + glyph.height, image.height);
    const uint32_t top8 = OpaqueTop(image);
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
#ifdef SCHLINGORA_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i ink = _mm_set_epi16(0, static_cast<short>(blue), static_cast<short>(green), static_cast<short>(red),
                                      0, static_cast<short>(blue), static_cast<short>(green), static_cast<short>(red));
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    const __m128i topBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i topFill = _mm_set1_epi32(static_cast<int>(top8));
    // Into the padding where the picture has room, so that no pixel is left
    // for one-by-one blending; padded pixels have no coverage and stay.
    const int64_t wideCount = std::min<int64_t>(left + glyph.stride, image.width) - x0;
#endif
    for (int64_t y = y0; y < y1; y++) {
        const uint8_t* cov = &glyph.coverage[static_cast<size_t>(y - top) * glyph.stride + (x0 - left)];
        uint32_t* out = writer.Row(y, x0, x1 - 1) + x0;
        const int64_t count = x1 - x0;
        int64_t i = 0;
#ifdef SCHLINGORA_SSE2
        // Four pixels at a time; the same arithmetic as the single pixels below.
        for (; i + 4 <= wideCount; i += 4) {
            uint32_t fourCoverages;
            std::memcpy(&fourCoverages, cov + i, sizeof fourCoverages);
            if (fourCoverages == 0) continue;
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            // Each pixel's coverage in all four 16-bit lanes of that pixel.
            __m128i a = _mm_cvtsi32_si128(static_cast<int>(fourCoverages));
            a = _mm_unpacklo_epi8(a, zero);                 // a0 a1 a2 a3 (16-bit)
            a = _mm_unpacklo_epi16(a, a);                   // a0 a0 a1 a1 a2 a2 a3 a3
            const __m128i aLow = _mm_unpacklo_epi32(a, a);  // pixels 0, 1
            const __m128i aHigh = _mm_unpackhi_epi32(a, a); // pixels 2, 3
            const __m128i dLow = _mm_unpacklo_epi8(d, zero);
            const __m128i dHigh = _mm_unpackhi_epi8(d, zero);
            const __m128i mixedLow =
                Div255x8(_mm_add_epi16(_mm_mullo_epi16(ink, aLow), _mm_mullo_epi16(dLow, _mm_sub_epi16(full, aLow))));
            const __m128i mixedHigh = Div255x8(
                _mm_add_epi16(_mm_mullo_epi16(ink, aHigh), _mm_mullo_epi16(dHigh, _mm_sub_epi16(full, aHigh))));
            __m128i mixed = _mm_packus_epi16(mixedLow, mixedHigh);
            mixed = _mm_or_si128(_mm_and_si128(mixed, colourBytes), _mm_or_si128(_mm_and_si128(d, topBytes), topFill));
            // Pixels without coverage stay exactly as they were.
            const __m128i untouched = _mm_cmpeq_epi32(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(fourCoverages)), zero), zero),
                zero);
            mixed = _mm_or_si128(_mm_and_si128(untouched, d), _mm_andnot_si128(untouched, mixed));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixed);
        }
#endif
        for (; i < count; i++) {
            const uint32_t a = cov[i];
            const uint32_t d = out[i];
            const uint32_t r = Div255(red * a + (d & 0xFF) * (255 - a));
            const uint32_t g = Div255(green * a + ((d >> 8) & 0xFF) * (255 - a));
            const uint32_t b = Div255(blue * a + ((d >> 16) & 0xFF) * (255 - a));
            const uint32_t mixed = r | (g << 8) | (b << 16) | (d & 0xFF000000u) | top8;
            out[i] = a == 0 ? d : mixed;
        }
    }
}

// Calls place(glyph, x, y) for every inked glyph of the text, pen at (0, 0);
// returns where the pen ends.
template <typename Place>
int64_t LayOut(Font& font, const char* text, Place&& place) {
    int64_t pen = 0;
    uint32_t previous = 0;
    for (const auto* s = reinterpret_cast<const unsigned char*>(text); *s != 0;) {
        const uint32_t cp = NextCodepoint(s);
        pen += KerningOf(font, previous, cp);
        const Glyph& glyph = GlyphOf(font, cp);
        if (!glyph.coverage.empty()) place(glyph, pen + glyph.offsetX, int64_t(glyph.offsetY));
        pen += glyph.advance;
        previous = cp;
    }
    return pen;
}

bool EnsureFontconfig() {
    if (fonts.fontconfigUp) return true;
    if (!FcInit()) return false;
    struct stat info;
    if (stat(WINE_FONT_DIR, &info) == 0 && S_ISDIR(info.st_mode)) {
        FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(WINE_FONT_DIR));
    }
    fonts.fontconfigUp = true;
    return true;
}

} // namespace

std::string FindFontFile(const char* face) {
    if (face == nullptr || !EnsureFontconfig()) return "";
    auto known = fonts.fileOfFace.find(face);
    if (known != fonts.fileOfFace.end()) return known->second;
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match != nullptr) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
                file = reinterpret_cast<const char*>(path);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    fonts.fileOfFace[face] = file;
    return file;
}

// Without any font for a face its texts are invisible: one line on standard
// error says so, once per face.
void ReportMissingFace(const char* face, const std::string& file) {
    static std::set<std::string> reported;
    if (face == nullptr || !reported.insert(face).second) return;
    if (file.empty()) {
        std::fprintf(
            stderr,
            "Schlingora: no font found for \"%s\"; its texts stay invisible (install fonts-wine and fonts-liberation).\n",
            face);
    } else {
        std::fprintf(stderr, "Schlingora: the font \"%s\" for \"%s\" cannot be opened; its texts stay invisible.\n",
                     file.c_str(), face);
    }
}

int32_t LoadFontFace(const char* face, int points) {
    if (points <= 0 || points > MAX_FONT_POINTS) return 0;
    const std::string file = FindFontFile(face);
    if (file.empty()) {
        ReportMissingFace(face, file);
        return 0;
    }
    if (!fonts.ttfUp) {
        if (TTF_Init() != 0) return 0;
        fonts.ttfUp = true;
    }
    // 72 dpi: the point size is the pixel size.
    TTF_Font* ttf = TTF_OpenFont(file.c_str(), points);
    if (ttf == nullptr) {
        ReportMissingFace(face, file);
        return 0;
    }
    auto font = std::make_unique<Font>();
    font->ttf = ttf;
    font->height = TTF_FontHeight(ttf);
    fonts.fonts.push_back(std::move(font));
    return static_cast<int32_t>(fonts.fonts.size());
}

FontHandle FontHandleOf(int32_t fontSlot) { return FontOf(fontSlot) ? fontSlot : 0; }

void ReleaseAllFonts() {
    for (auto& font : fonts.fonts) {
        if (font && font->ttf) TTF_CloseFont(font->ttf);
    }
    fonts.fonts.clear();
    fonts.runs.clear();
    fonts.current = 0;
    fonts.drawMode = 0;
    if (fonts.ttfUp) TTF_Quit();
    fonts.ttfUp = false;
}

int FontLineHeight(FontHandle handle) {
    const Font* font = FontOf(handle);
    return font ? font->height : 0;
}

void SetDrawMode(int mode) { fonts.drawMode = mode; }

void SetDrawFont(FontHandle font) {
    if (FontOf(font) != nullptr) fonts.current = font;
}

int TextPixelWidth(const char* text) {
    Font* font = FontOf(fonts.current);
    if (font == nullptr || text == nullptr) return 0;
    return static_cast<int>(LayOut(*font, text, [](const Glyph&, int64_t, int64_t) {}));
}

namespace {

TextRun& RunOf(Font& font, const char* text, Colour colour) {
    std::string key(reinterpret_cast<const char*>(&fonts.current), sizeof fonts.current);
    key.append(reinterpret_cast<const char*>(&colour), sizeof colour);
    key += text;
    auto known = fonts.runs.find(key);
    if (known != fonts.runs.end()) return known->second;
    if (fonts.runs.size() >= MAX_TEXT_RUNS) fonts.runs.clear();
    TextRun& run = fonts.runs[key];
    int64_t right = INT64_MIN, bottom = INT64_MIN;
    run.left = INT64_MAX;
    run.top = INT64_MAX;
    LayOut(font, text, [&](const Glyph& glyph, int64_t gx, int64_t gy) {
        run.left = std::min(run.left, gx);
        run.top = std::min(run.top, gy);
        right = std::max(right, gx + glyph.width - 1);
        bottom = std::max(bottom, gy + glyph.height - 1);
    });
    if (right == INT64_MIN) return run; // nothing inked
    run.width = static_cast<int>(right - run.left + 1);
    run.height = static_cast<int>(bottom - run.top + 1);
    run.from.assign(static_cast<size_t>(run.height), run.width);
    run.to.assign(static_cast<size_t>(run.height), -1);
    LayOut(font, text, [&](const Glyph& glyph, int64_t gx, int64_t gy) {
        for (int64_t r = gy - run.top; r < gy - run.top + glyph.height; r++) {
            run.from[r] = std::min(run.from[r], static_cast<int32_t>(gx - run.left));
            run.to[r] = std::max(run.to[r], static_cast<int32_t>(gx - run.left + glyph.width - 1));
        }
    });
    return run;
}

// The text copied from its run where the canvas is the cleared screen and
// nothing was written under the text since; false (nothing drawn) elsewhere.
bool CopyTextRun(Font& font, int x, int y, const char* text, Colour colour) {
    TextRun& run = RunOf(font, text, colour);
    if (run.width == 0) return true;
    const int64_t x0 = x + run.left, y0 = y + run.top;
    const int64_t x1 = x0 + run.width - 1, y1 = y0 + run.height - 1;
    const PixelWriter writer = WriteCanvasIn(x0, y0, x1, y1);
    uint32_t ground = 0;
    if (!writer || !CanvasHoldsClearColour(x0, y0, x1, y1, ground)) return false;
    if (!run.blended || run.ground != ground) {
        // Blended glyph by glyph onto the ground, as the screen would be.
        run.picture = Image{};
        run.picture.width = run.width;
        run.picture.height = run.height;
        run.picture.pixels.assign(static_cast<size_t>(run.width) * run.height, ground);
        const PixelWriter scratch(&run.picture, nullptr, nullptr);
        LayOut(font, text, [&](const Glyph& glyph, int64_t gx, int64_t gy) {
            BlendGlyph(scratch, glyph, gx - run.left, gy - run.top, colour);
        });
        run.blended = true;
        run.ground = ground;
    }
    for (int r = 0; r < run.height; r++) {
        if (run.from[r] > run.to[r]) continue;
        uint32_t* row = writer.Row(y0 + r, x0 + run.from[r], x0 + run.to[r]);
        std::memcpy(row + x0 + run.from[r], &run.picture.pixels[static_cast<size_t>(r) * run.width + run.from[r]],
                    static_cast<size_t>(run.to[r] - run.from[r] + 1) * sizeof(uint32_t));
    }
    return true;
}

} // namespace

void DrawString(int x, int y, const char* text, Colour colour) {
    Font* font = FontOf(fonts.current);
    // Discs gathered elsewhere on the canvas stay gathered: each glyph
    // settles only those under it.
    if (font == nullptr || !WriteCanvasIn(0, 0, -1, -1) || text == nullptr) return;
    // Mode 1 leaves the background; otherwise the text box is black first.
    if (fonts.drawMode != 1) DrawBox(x, y, TextPixelWidth(text), font->height, 0);
    if (CopyTextRun(*font, x, y, text, colour)) return;
    LayOut(*font, text, [&](const Glyph& glyph, int64_t gx, int64_t gy) {
        gx += x;
        gy += y;
        BlendGlyph(WriteCanvasIn(gx, gy, gx + glyph.width - 1, gy + glyph.height - 1), glyph, gx, gy, colour);
    });
}

// fontconfig 2.14 loses a few hundred bytes while parsing the system's
// configuration files at FcInit, and libdbus keeps its 1 KiB of state, which
// SDL leaves alone at SDL_Quit because other code in a process might still use
// D-Bus: out of our reach, so LeakSanitizer builds leave these two libraries
// out and our own leaks still stand out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
