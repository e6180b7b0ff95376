// Pictures from PNG files. Every asset file is outside input: whatever it
// holds, loading ends with a picture or with handle 0, never with a crash, a
// hang, a leak or an allocation sized by the file's own claims.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/platform_internal.h"

#ifndef SCHLINGORA_DATA_DIR
#define SCHLINGORA_DATA_DIR "/usr/local/share/schlingora"
#endif

namespace {

// Deflate expands at most about 1032:1, so a file can never hold more image
// data than this many times its own size.
constexpr uint64_t MAX_INFLATE_RATIO = 1040;
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 8u << 20;
constexpr size_t IDAT_READ_BYTES = 4096;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
    // Once the last row is being read, the reader hands out at most this far:
    // libpng would otherwise inflate whatever compressed data follows the
    // image, gigabytes of it in a hostile file, before it returns the row.
    size_t stop;
    bool stopped;
};

// Compressed bytes the last row may still need beyond what libpng holds in
// its input buffer: a whole row stored uncompressed, with room for chunk and
// block headers.
size_t LastRowAllowance(size_t rowBytes) { return rowBytes + 1 + (rowBytes + 1) / 64 + (4u << 10); }

uint32_t ReadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The summed length of the IDAT chunks, walking the chunk headers in memory
// (UINT64_MAX when the walk leaves the file before IEND; libpng then reports
// the damage itself).
uint64_t IdatBytes(const uint8_t* data, size_t size) {
    uint64_t total = 0;
    for (size_t at = 8; at + 12 <= size;) {
        const uint64_t length = ReadBigEndian(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) total += length;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return total;
        at += 12 + length;
    }
    return total;
}

// Everything the decoder allocates lives here, outside the frame that calls
// setjmp, so the error path can free it.
struct DecodeJob {
    MemoryReader reader{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool rowsRead = false;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->stop - reader->offset) {
        reader->stopped = reader->stop < reader->size;
        png_error(png, "truncated");
    }
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// No C++ objects with destructors live in this frame: libpng leaves it by
// longjmp on any error.
bool RunDecode(DecodeJob* job) {
    // Stopping the reader during the last row ends the decoding with every
    // row in place.
    if (setjmp(png_jmpbuf(job->png))) return job->reader.stopped && job->pixels != nullptr;
    png_set_read_fn(job->png, &job->reader, ReadFromMemory);
    png_set_user_limits(job->png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    // No chunk can be longer than the file holding it.
    const uint64_t chunkLimit = std::min<uint64_t>(MAX_CHUNK_BYTES, job->reader.size + 64);
    png_set_chunk_malloc_max(job->png, static_cast<png_alloc_size_t>(chunkLimit));
    png_set_chunk_cache_max(job->png, 256);
    // On a read struct this is the most IDAT data libpng takes in at once:
    // small, so that little is held when the reader stops.
    png_set_compression_buffer_size(job->png, IDAT_READ_BYTES);
    // Colour management, text and metadata chunks change nothing the game
    // shows: they are skipped unread, which keeps their parsers and their
    // allocations out of reach of a hostile file.
    static const png_byte IGNORED[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
        "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, IGNORED, static_cast<int>(sizeof(IGNORED) / 5));
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0); // unknown chunks too
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated files nearly always break a checksum; ignoring them lets the
    // fuzzer reach the decoding behind them.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(job->png, job->info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(job->png, job->info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return false;
    if (static_cast<uint64_t>(width) * height > MAX_PICTURE_PIXELS) return false;
    const size_t rowBytes = png_get_rowbytes(job->png, job->info);
    const uint64_t rawBytes = (static_cast<uint64_t>(rowBytes) + 1) * height;
    if (rawBytes > static_cast<uint64_t>(job->reader.size) * MAX_INFLATE_RATIO) return false;
    // Compressed data far beyond what any encoder writes for this picture
    // (empty deflate blocks by the million) would cost time for nothing.
    if (IdatBytes(job->reader.data, job->reader.size) > rawBytes + rawBytes / 8 + (64u << 10)) return false;

    // Every colour type and depth to 8-bit RGBA.
    png_set_expand(job->png); // palette to RGB, grey below 8 bits, tRNS to alpha
    png_set_strip_16(job->png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
    png_set_add_alpha(job->png, 0xFF, PNG_FILLER_AFTER); // only where there is no alpha yet
    const int passes = png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    if (png_get_rowbytes(job->png, job->info) != static_cast<size_t>(width) * 4) return false;

    job->width = width;
    job->height = height;
    // Zeroed: rows a hostile file cuts short stay transparent black.
    job->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, 4));
    if (job->pixels == nullptr) return false;
    for (int pass = 0; pass < passes; pass++) {
        for (png_uint_32 y = 0; y < height; y++) {
            if (pass == passes - 1 && y == height - 1) {
                job->reader.stop = std::min(job->reader.size, job->reader.offset + LastRowAllowance(rowBytes));
            }
            png_read_row(job->png, job->pixels + static_cast<size_t>(y) * width * 4, nullptr);
        }
    }
    // Whatever follows the image (more IDAT data, the closing chunks) is not
    // read at all.
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ExecutableDirectory() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) return "";
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A game path ("items\\dicker.png") as a path relative to the picture root;
// empty for absolute paths and ".." components, which would leave it.
std::string RelativeGamePath(const char* path) {
    if (path == nullptr || path[0] == '\0') return "";
    std::string relative(path);
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    if (relative[0] == '/' || (relative.size() > 1 && relative[1] == ':')) return "";
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return "";
        start = end + 1;
    }
    return relative;
}

size_t lastBytesRead = 0;

// A folder merely named like a picture folder (an empty images/ in someone's
// home) is no picture root: only picture files count.
bool HoldsAnyPicture(const std::string& root, const char* const pictures[], int count) {
    for (int i = 0; i < count; i++) {
        const std::string relative = RelativeGamePath(pictures[i]);
        if (!relative.empty() && IsRegularFile(root + relative)) return true;
    }
    return false;
}

std::string assetRoot; // "" is the working directory

// Reads a whole regular file of at most MAX_PICTURE_FILE_BYTES. Opening
// without blocking and checking the type first keeps a FIFO or a device in
// the picture folders from hanging the game.
bool ReadSmallFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<uint64_t>(info.st_size) <= MAX_PICTURE_FILE_BYTES;
    if (ok) {
        try {
            out.resize(static_cast<size_t>(info.st_size));
        } catch (const std::bad_alloc&) {
            close(fd);
            return false;
        }
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(got); // a file that shrank meanwhile decodes as truncated
    }
    close(fd);
    return ok;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, Image& out) {
    out = Image{};
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    DecodeJob job;
    job.reader = MemoryReader{data, size, 0, size, false};
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (job.png == nullptr) return false;
    job.info = png_create_info_struct(job.png);
    bool ok = job.info != nullptr && RunDecode(&job);
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    lastBytesRead = job.reader.offset;
    if (ok) {
        try {
            out.pixels.resize(static_cast<size_t>(job.width) * job.height);
            std::memcpy(out.pixels.data(), job.pixels, out.pixels.size() * 4);
            out.width = static_cast<int>(job.width);
            out.height = static_cast<int>(job.height);
            out.hasAlpha = true;
        } catch (const std::bad_alloc&) {
            out = Image{};
            ok = false;
        }
    }
    std::free(job.pixels);
    return ok;
}

size_t LastPngBytesRead() { return lastBytesRead; }

SpriteHandle LoadSpriteFromMemory(const uint8_t* data, size_t size, int option) {
    Image image;
    if (!DecodePng(data, size, image)) return 0;
    // RGBA bytes are 0xAABBGGRR words on little-endian machines.
    if (option != SPRITE_QUAD_ALPHA) {
        for (uint32_t& p : image.pixels) p &= 0xFFFFFFu;
        image.hasAlpha = false;
    }
    try {
        return AddSprite(std::move(image));
    } catch (const std::bad_alloc&) {
        return 0; // out of memory: the picture is left out, like a missing file
    }
}

std::string ResolveAssetPath(const char* path) {
    const std::string relative = RelativeGamePath(path);
    return relative.empty() ? "" : assetRoot + relative;
}

void SetAssetRoot(const std::string& root) { assetRoot = root.empty() || root.back() == '/' ? root : root + "/"; }

const std::string& AssetRoot() { return assetRoot; }

// The working directory first, so a game unpacked anywhere runs from its own
// folder; then the folder beside the program (a build tree); then the data
// directory of an installation, found relative to the program (any prefix)
// or where it was configured to go.
void ChoosePictureRoot(const char* const pictures[], int count) {
    const std::string exe = ExecutableDirectory();
    std::vector<std::string> candidates = {""};
    if (!exe.empty()) {
        candidates.push_back(exe + "assets/");
        candidates.push_back(exe + "../share/schlingora/");
    }
    candidates.push_back(SCHLINGORA_DATA_DIR "/");
    for (const std::string& root : candidates) {
        if (HoldsAnyPicture(root, pictures, count)) {
            SetAssetRoot(root);
            return;
        }
    }
    SetAssetRoot("");
}

SpriteHandle LoadSpriteFile(const char* path, int option) {
    const std::string file = ResolveAssetPath(path);
    if (file.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(file, bytes)) return 0;
    return LoadSpriteFromMemory(bytes.data(), bytes.size(), option);
}
