/*
 * Checks PNG loading with files built in memory. Encode has libpng write a described picture, and
 * Patch then damages chosen bytes where a broken file is wanted. The bytes go to
 * LoadSpriteFromMemory, or through a temporary folder to LoadSpriteFile, and the tests compare the
 * decoded pixels or expect handle 0. PictureWithTrailingZeros assembles its file by hand, because
 * its deflate stream has to go on after the last row. The tests run on the PlatformTest fixture,
 * so a headless backend with an open screen is in place before anything is loaded.
 */
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "platform_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Describes one picture for Encode. Samples may be shorter than the picture needs: Encode fills
// the rest with zeros, so an empty list gives an all-zero image. If both kinds of transparency are
// set, trnsAlpha wins and the colour key is ignored.
struct PngFixture {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    Bytes samples; // packed rows, as libpng expects them
    std::vector<png_color> palette;
    Bytes trnsAlpha;           // palette alpha
    png_color_16 trnsColour{}; // colour key for grey / RGB
    bool hasTrnsColour = false;
    bool interlaced = false;
};

// Write callback for libpng. The io pointer is the vector Encode passed to png_set_write_fn, so
// that vector must outlive the writing.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Append stores the bytes at once, so there is nothing to flush.
void NoFlush(png_structp) {}

// Encodes a fixture with libpng itself.
Bytes Encode(const PngFixture& fixture) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point with a non-zero value. The structs are
    // then released, the test is marked as failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture encoding failed";
        return {};
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.trnsAlpha.empty()) {
        png_set_tRNS(png, info, fixture.trnsAlpha.data(), int(fixture.trnsAlpha.size()), nullptr);
    } else if (fixture.hasTrnsColour) {
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&fixture.trnsColour));
    }
    // Writes the chunks that come before the image data, so the palette and transparency must be
    // set by now.
    png_write_info(png, info);
    // Rows are rounded up to whole bytes: three 1-bit pixels take one byte, three 4-bit pixels
    // take two.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(fixture.height);
    Bytes samples = fixture.samples;
    // Brings the samples to the exact image size so that the row pointers below stay inside the
    // buffer. An 8192 x 1 RGB picture without samples becomes 24576 zero bytes.
    samples.resize(rowBytes * fixture.height);
    for (int y = 0; y < fixture.height; y++) rows[y] = &samples[y * rowBytes];
    // Writes the whole image and makes the Adam7 passes itself when the fixture is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Overwrites a chunk's payload bytes and, unless told otherwise, its CRC.
void Patch(Bytes& file, const char* chunk, size_t offset, const Bytes& with, bool fixCrc = true) {
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the
    // payload and a 4-byte CRC, hence the step of 12 + length; the condition keeps the length and
    // type readable.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = (uint32_t(file[at]) << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::memcmp(&file[at + 4], chunk, 4) == 0) {
            // The offset counts from the start of the payload: in IHDR the width is at 0, the
            // height at 4 and the bit depth at 8. The new bytes must fit inside the payload, since
            // nothing here grows the chunk.
            std::copy(with.begin(), with.end(), file.begin() + at + 8 + offset);
            if (fixCrc) {
                // The CRC covers the type and the payload but not the length field, so it starts
                // at the type and runs over length + 4 bytes.
                const uint32_t crc = uint32_t(crc32(0, &file[at + 4], length + 4));
                for (int i = 0; i < 4; i++) file[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
            }
            // Stops at the first chunk of that type; later ones keep their bytes.
            return;
        }
        at += 12 + length;
    }
    // A mistyped chunk name fails the test, which would otherwise go on with an undamaged file.
    ADD_FAILURE() << "no chunk " << chunk;
}

// PNG and zlib store numbers with the high byte first: 8193 becomes 00 00 20 01.
Bytes BigEndian(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

PngFixture Make(int width, int height, int colourType, int bitDepth, Bytes samples) {
    PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colourType = colourType;
    fixture.bitDepth = bitDepth;
    fixture.samples = std::move(samples);
    return fixture;
}

PngFixture Rgb(int width, int height, Bytes samples) {
    return Make(width, height, PNG_COLOR_TYPE_RGB, 8, std::move(samples));
}

} // namespace

using PngTest = PlatformTest;

TEST_F(PngTest, EveryColourTypeAndDepthDecodesToRgba) {
    PngFixture rgba = Make(2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40, 250, 0, 5, 255});
    PngFixture rgb = Rgb(2, 1, {1, 2, 3, 200, 100, 50});
    PngFixture grey = Make(2, 1, PNG_COLOR_TYPE_GRAY, 8, {77, 255});
    // Pixels are packed from the highest bit down: 1, 0, 1 are white, black, white, and the
    // remaining bits are padding.
    PngFixture grey1 = Make(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000});
    PngFixture grey4 = Make(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F}); // 3 -> 0x33, 15 -> 0xFF
    PngFixture greyAlpha = Make(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100});
    // 16-bit samples have the high byte first, and the expected pixel keeps just that byte: grey
    // 0x4000 becomes 0x40 and alpha 0x8000 becomes 0x80.
    PngFixture greyAlpha16 = Make(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x00, 0x80, 0x00});
    PngFixture rgb16 = Make(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    PngFixture rgba16 = Make(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0x00, 0x00, 0x7F, 0x00, 0x20, 0x00});
    // Two 4-bit indices share a byte, high half first, so these bytes hold the indices 0, 1, 2 and
    // a padding half.
    PngFixture palette = Make(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20});
    palette.palette = {{9, 8, 7}, {100, 110, 120}, {1, 2, 255}};
    palette.trnsAlpha = {0, 128}; // index 2 stays opaque
    // The pixel that equals the key gets alpha 0 but keeps its colour, so 1, 2, 3 is expected as
    // 0x00030201.
    PngFixture keyed = Rgb(2, 1, {1, 2, 3, 4, 5, 6});
    keyed.hasTrnsColour = true;
    keyed.trnsColour.red = 1;
    keyed.trnsColour.green = 2;
    keyed.trnsColour.blue = 3;
    PngFixture greyKeyed = Make(2, 1, PNG_COLOR_TYPE_GRAY, 8, {9, 10});
    greyKeyed.hasTrnsColour = true;
    greyKeyed.trnsColour.gray = 10;
    PngFixture interlaced = Rgb(3, 3, {});
    // 3 x 3 pixels of three samples each; the largest value, 26 x 9 = 234, still fits a byte.
    for (int i = 0; i < 27; i++) interlaced.samples.push_back(uint8_t(i * 9));
    interlaced.interlaced = true;

    // Pixels have alpha in the top byte and red in the lowest: 10, 20, 30, 40 reads 0x281E140A.
    const struct {
        const char* name;
        PngFixture fixture;
        std::vector<uint32_t> pixels; // as option 12 gives them
    } cases[] = {
        {"rgba", rgba, {0x281E140A, 0xFF0500FA}},
        {"rgb", rgb, {0xFF030201, 0xFF3264C8}},
        {"grey", grey, {0xFF4D4D4D, 0xFFFFFFFF}},
        {"grey 1-bit", grey1, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"grey 4-bit", grey4, {0xFF333333, 0xFFFFFFFF}},
        {"grey alpha", greyAlpha, {0x64C8C8C8}},
        {"grey alpha 16-bit", greyAlpha16, {0x80404040}},
        {"rgb 16-bit", rgb16, {0xFF00FF12}},
        {"rgba 16-bit", rgba16, {0x207F00FF}},
        {"palette with tRNS", palette, {0x00070809, 0x80786E64, 0xFFFF0201}},
        {"rgb colour key", keyed, {0x00030201, 0xFF060504}},
        {"grey colour key", greyKeyed, {0xFF090909, 0x000A0A0A}},
        {"interlaced", interlaced, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Encode(c.fixture);
        std::vector<uint32_t> want = c.pixels;
        // Only the interlaced case leaves its pixels empty. They are computed with the formula
        // that filled its samples: the first pixel 0, 9, 18 becomes 0xFF120900.
        if (want.empty()) {
            for (int i = 0; i < 27; i += 3) {
                want.push_back(0xFF000000u | uint32_t(i * 9) | uint32_t((i + 1) * 9) << 8 |
                               uint32_t((i + 2) * 9) << 16);
            }
        }
        const SpriteHandle withAlpha = LoadSpriteFromMemory(file.data(), file.size(), SPRITE_QUAD_ALPHA);
        ASSERT_NE(withAlpha, 0);
        EXPECT_EQ(SpriteWidth(withAlpha), c.fixture.width);
        EXPECT_EQ(SpriteHeight(withAlpha), c.fixture.height);
        EXPECT_EQ(SpriteImage(withAlpha)->pixels, want);
        for (int option : {SPRITE_PLAIN, SPRITE_QUAD}) {
            const SpriteHandle opaque = LoadSpriteFromMemory(file.data(), file.size(), option);
            ASSERT_NE(opaque, 0);
            std::vector<uint32_t> masked = want;
            // The other two options give a zero top byte and leave the colour alone, even where
            // alpha was 0; nothing is blended.
            for (uint32_t& p : masked) p &= 0xFFFFFFu;
            EXPECT_EQ(SpriteImage(opaque)->pixels, masked) << "option " << option;
            FreeSprite(opaque);
        }
        FreeSprite(withAlpha);
    }
}

TEST_F(PngTest, BrokenOrHostileFilesGiveHandleZero) {
    const Bytes good = Encode(Rgb(4, 4, Bytes(48, 0x55)));
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes signatureOnly(good.begin(), good.begin() + 8);
    Bytes badCrc = good;
    // Changes the first byte of the compressed data and leaves the old CRC, so the checksum no
    // longer matches.
    Patch(badCrc, "IDAT", 0, {0x00}, false);
    Bytes badHeaderCrc = good;
    Patch(badHeaderCrc, "IHDR", 8, {9}, false); // bit depth 9 unreported by the CRC
    Bytes tooWide = good;
    // From here on Patch renews the CRC, so the refusal has to come from the value itself and not
    // from a checksum error.
    Patch(tooWide, "IHDR", 0, BigEndian(8193));
    Bytes tooHigh = good;
    Patch(tooHigh, "IHDR", 4, BigEndian(100000));
    // Decoded at four bytes per pixel this would take 256 MiB, although each side alone is within
    // its limit.
    Bytes huge = good; // 8192 x 8192 claimed by a file of a few dozen bytes
    Patch(huge, "IHDR", 0, BigEndian(8192));
    Patch(huge, "IHDR", 4, BigEndian(8192));
    Bytes badDepth = good;
    Patch(badDepth, "IHDR", 8, {7});
    Bytes noData = good;
    Patch(noData, "IDAT", 0, Bytes(4, 0xAA)); // not a zlib stream
    Bytes notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    // Differs from the good file in the first signature byte only.
    Bytes text(good.begin(), good.end());
    text[0] = 'P';

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"truncated", truncated},
        {"signature only", signatureOnly},
        {"bad IDAT crc", badCrc},
        {"bad IHDR crc", badHeaderCrc},
        {"8193 wide", tooWide},
        {"100000 high", tooHigh},
        {"8192 squared in a tiny file", huge},
        {"bit depth 7", badDepth},
        {"corrupt zlib", noData},
        {"GIF", notPng},
        {"bad signature", text},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadSpriteFromMemory(c.file.data(), c.file.size(), SPRITE_QUAD_ALPHA), 0) << c.name;
    }
    // A refused file must not leave a sprite behind in the registry.
    EXPECT_EQ(LiveSpriteCount(), 0);
    // The bounds themselves are allowed; one row more than the pixel bound is not.
    const Bytes widest = Encode(Rgb(8192, 1, {}));
    const SpriteHandle sprite = LoadSpriteFromMemory(widest.data(), widest.size(), SPRITE_PLAIN);
    EXPECT_EQ(SpriteWidth(sprite), 8192);
    // 2048 x 1024 is 2097152 pixels, the most that is accepted; one more row makes 2099200 and is
    // refused although both sides are well below 8192.
    const Bytes most = Encode(Rgb(2048, 1024, {}));
    EXPECT_EQ(SpriteHeight(LoadSpriteFromMemory(most.data(), most.size(), SPRITE_PLAIN)), 1024);
    const Bytes tooMany = Encode(Rgb(2048, 1025, {}));
    EXPECT_EQ(LoadSpriteFromMemory(tooMany.data(), tooMany.size(), SPRITE_PLAIN), 0);
}

TEST_F(PngTest, GamePathsResolveUnderTheAssetRootAndStayInside) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("schlingora-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "levels" / "blank");
    const Bytes file = Encode(Rgb(2, 1, {1, 2, 3, 4, 5, 6}));
    // The stream is a temporary, so the file is closed, and with that fully written, at the end of
    // this statement.
    std::ofstream(root / "levels" / "blank" / "floor1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::ofstream(root / "garbage.png", std::ios::binary) << "not a picture at all";
    ASSERT_EQ(mkfifo((root / "fifo.png").c_str(), 0600), 0); // opening must not wait for a writer
    std::filesystem::create_directories(root / "folder.png");
    SetAssetRoot(root.string());

    // Backslashes and slashes both work as separators, so both spellings must find the same file.
    const SpriteHandle floor = LoadSpriteFile("levels\\blank\\floor1.png", SPRITE_PLAIN);
    ASSERT_NE(floor, 0);
    EXPECT_EQ(SpriteImage(floor)->pixels, (std::vector<uint32_t>{0x030201, 0x060504}));
    EXPECT_NE(LoadSpriteFile("levels/blank/floor1.png", SPRITE_PLAIN), 0);
    const std::string absolute = (root / "levels" / "blank" / "floor1.png").string();
    // Some of these names lead to the existing floor1.png, such as the one that goes through
    // \"..\" and back and the absolute one. They are refused for their form, not because the file
    // is absent.
    for (const char* refused : {"levels\\blank\\missing.png", "garbage.png", "fifo.png", "folder.png", "",
                                "levels\\blank\\..\\blank\\floor1.png", "..\\floor1.png", "/etc/passwd",
                                "\\levels\\blank\\floor1.png", absolute.c_str()}) {
        EXPECT_EQ(LoadSpriteFile(refused, SPRITE_PLAIN), 0) << refused;
    }
    EXPECT_EQ(LoadSpriteFile(nullptr, SPRITE_PLAIN), 0);
    // The asset root outlives this test's sprites and paths, so it is reset before the folder it
    // names is removed.
    SetAssetRoot("");
    std::filesystem::remove_all(root);
}

namespace {

// A 256 x 256 grey picture whose deflate stream goes on after the image with
// `zeroMiB` MiB of compressed zeros (about 1 KiB of file each).
Bytes PictureWithTrailingZeros(int zeroMiB) {
    const int side = 256;
    Bytes raw;
    for (int y = 0; y < side; y++) {
        // Every PNG row starts with a filter byte; 0 means the samples follow unfiltered. The
        // image is thus 256 x 1025 = 262400 bytes before compression.
        raw.push_back(0);
        for (int x = 0; x < side; x++) raw.insert(raw.end(), {0x80, 0x40, 0x20, 0xFF});
    }
    // Raw deflate between a zlib header and trailer of our own: the zeros,
    // each MiB compressed after a full flush, are the same bytes every time,
    // so they are compressed once and repeated.
    z_stream z{};
    // Negative window bits make zlib write raw deflate without its own header and trailer, which
    // are added by hand below.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes stream(1 << 20);
    size_t used = 0;
    // Compresses one input onto the end of the stream and moves used along. It repeats while input
    // is left or the output space was filled, since zlib may then hold more.
    auto run = [&](const Bytes& in, int flush) {
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        do {
            if (stream.size() - used < (1 << 16)) stream.resize(stream.size() * 2);
            // Set anew in each pass, because the resize above may have moved the buffer.
            z.next_out = &stream[used];
            z.avail_out = static_cast<uInt>(stream.size() - used);
            deflate(&z, flush);
            used = stream.size() - z.avail_out;
        } while (z.avail_out == 0 || z.avail_in > 0);
    };
    // A full flush ends on a byte boundary and forgets earlier data, so the segment that follows
    // does not refer back to the picture and can be repeated.
    run(raw, Z_FULL_FLUSH);
    const size_t imageEnd = used;
    const Bytes zeros(1 << 20, 0);
    run(zeros, Z_FULL_FLUSH);
    const Bytes segment(stream.begin() + imageEnd, stream.begin() + used);
    stream.resize(used);
    // Adler-32 runs over the uncompressed bytes: the picture first, then the first MiB of zeros.
    uLong check = adler32(adler32(1, raw.data(), uInt(raw.size())), zeros.data(), uInt(zeros.size()));
    const uLong zerosCheck = adler32(1, zeros.data(), uInt(zeros.size()));
    // Starts at 1 because the first MiB is already in the stream. Combining the checksums gives
    // that of the joined data without reading the zeros again.
    for (int i = 1; i < zeroMiB; i++) {
        stream.insert(stream.end(), segment.begin(), segment.end());
        check = adler32_combine(check, zerosCheck, zeros.size());
    }
    used = stream.size();
    stream.resize(used + (1 << 16));
    // Empty input with Z_FINISH adds the closing deflate block; used then marks the true end, and
    // the spare room is cut off.
    run({}, Z_FINISH);
    deflateEnd(&z);
    stream.resize(used);
    stream.insert(stream.begin(), {0x78, 0xDA});
    const Bytes trailer = BigEndian(uint32_t(check));
    stream.insert(stream.end(), trailer.begin(), trailer.end());
    auto chunk = [](Bytes& out, const char* type, const uint8_t* data, size_t n) {
        const Bytes length = BigEndian(static_cast<uint32_t>(n));
        out.insert(out.end(), length.begin(), length.end());
        // Remembers where the type begins, because the CRC below covers the type and the data but
        // not the length.
        const size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data, data + n);
        const Bytes crc = BigEndian(uint32_t(crc32(0, &out[typeAt], static_cast<uInt>(n + 4))));
        out.insert(out.end(), crc.begin(), crc.end());
    };
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header = BigEndian(side);
    const Bytes height = BigEndian(side);
    header.insert(header.end(), height.begin(), height.end());
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
    chunk(file, "IHDR", header.data(), header.size());
    // Splits the stream into IDAT chunks of at most 64 KiB; a decoder reads consecutive IDAT
    // chunks as one zlib stream.
    for (size_t from = 0; from < stream.size(); from += 1 << 16) {
        chunk(file, "IDAT", &stream[from], std::min<size_t>(1 << 16, stream.size() - from));
    }
    chunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace

// A picture followed by a zip bomb in its own deflate stream: decoding stops
// with the last row, reading (and so inflating) only a small margin of what
// follows; far more compressed data than any encoder writes for the picture
// is refused before inflating any of it.
TEST_F(PngTest, DataAfterTheImageIsNeitherReadNorInflated) {
    const Bytes bomb = PictureWithTrailingZeros(280); // 280 MiB of zeros after the picture
    // Makes sure the file is much larger than the 64000 bytes allowed below; otherwise that limit
    // would prove nothing.
    ASSERT_GT(bomb.size(), 250000u);
    const SpriteHandle sprite = LoadSpriteFromMemory(bomb.data(), bomb.size(), SPRITE_QUAD_ALPHA);
    ASSERT_NE(sprite, 0);
    EXPECT_EQ(SpriteWidth(sprite), 256);
    const Image* image = SpriteImage(sprite);
    // The sample bytes 80 40 20 FF read as one pixel with red lowest and alpha on top.
    EXPECT_EQ(image->pixels.front(), 0xFF204080u);
    EXPECT_EQ(image->pixels.back(), 0xFF204080u) << "the last row is complete";
    EXPECT_LT(LastPngBytesRead(), 64000u) << "the decoder went on into the data after the image";

    const Bytes padded = PictureWithTrailingZeros(1000); // more than 1 MB of IDAT for 256 KiB of pixels
    EXPECT_EQ(LoadSpriteFromMemory(padded.data(), padded.size(), SPRITE_QUAD_ALPHA), 0);
    // Fewer than 1000 bytes means that not even the first 64 KiB IDAT chunk was read through
    // before the refusal.
    EXPECT_LT(LastPngBytesRead(), 1000u);
}
