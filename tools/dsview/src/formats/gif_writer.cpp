/*
 * Encodes a sequence of Raster frames as a looping GIF animation held in memory, using giflib.
 * Every frame shares one global 256-entry palette: white, black, then 254 viridis levels.
 * PaletteIndexer turns each pixel's colour into an entry, exactly for the colours the pictures are
 * drawn with and by the nearest RGB entry otherwise. The GifAnimation constructor writes the
 * screen, the palette and the loop extension. addFrame writes the first frame whole and each later
 * one as the changed rectangle over the picture before it. finish closes the stream and hands back
 * the bytes.
 */
#include "src/formats/gif_writer.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include <gif_lib.h>

namespace dsview {

namespace {

// Entries 0 and 1 are set aside for white and black, and the 254 levels fill entries 2 to 255.
constexpr int White = 0;
constexpr int Black = 1;
constexpr int FirstLevel = 2;
constexpr int Levels = 254;

// The viridis level of palette entry FirstLevel + k, as a fraction that
// Viridis() maps to table entry round(255 k / 253).
double LevelFraction(int k) { return static_cast<double>(k) / (Levels - 1); }

// Packs the three channels into one integer, so a colour can be looked up in an ordered map.
std::uint32_t Key(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// Every colour the pictures are drawn with, mapped to its entry.
const std::map<std::uint32_t, std::uint8_t>& ExactEntries() {
    // Built once, on first use, as a function-local static.
    static const std::map<std::uint32_t, std::uint8_t> entries = [] {
        std::map<std::uint32_t, std::uint8_t> m;
        // White and black go in before the levels, and emplace never replaces an existing key, so
        // a level that yields one of them (or a colour seen twice) keeps its first entry.
        m[Key(Rgb{255, 255, 255})] = White;
        m[Key(Rgb{0, 0, 0})] = Black;
        // Each of the 256 table levels goes to the nearest of the 254.
        for (int level = 0; level < 256; ++level) {
            // Integer rounding of level × 253 / 255. Level 1 gives 380 / 255 = 1, so entry 3;
            // level 255 gives 64642 / 255 = 253, so entry 255.
            const int k = (level * (Levels - 1) + 127) / 255;
            m.emplace(Key(Viridis(level / 255.0)), static_cast<std::uint8_t>(FirstLevel + k));
        }
        return m;
    }();
    return entries;
}

// Searches all 256 entries by squared RGB distance. A strict < keeps the lowest index among equal
// distances.
std::uint8_t NearestEntry(Rgb colour) {
    const auto& palette = GifPalette();
    int best = 0;
    long bestDistance = -1;
    for (int k = 0; k < 256; ++k) {
        const long dr = long{colour.r} - palette[k].r, dg = long{colour.g} - palette[k].g,
                   db = long{colour.b} - palette[k].b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// When giflib gives no text for the code, the message says "unknown error".
[[noreturn]] void Fail(const char* what, int error) {
    const char* reason = GifErrorString(error);
    throw std::runtime_error(std::string("GIF encoding failed: ") + what + ": " + (reason ? reason : "unknown error"));
}

// giflib's output callback: UserData is the std::string given to EGifOpen, and returning the full
// length reports every byte as written.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

}  // namespace

// LevelFraction runs from 0 at entry 2 to 1 at entry 255, so the palette covers the whole viridis
// scale.
const std::array<Rgb, 256>& GifPalette() {
    static const std::array<Rgb, 256> palette = [] {
        std::array<Rgb, 256> p{};
        p[White] = Rgb{255, 255, 255};
        p[Black] = Rgb{0, 0, 0};
        for (int k = 0; k < Levels; ++k) p[FirstLevel + k] = Viridis(LevelFraction(k));
        return p;
    }();
    return palette;
}

// A miss in the exact table costs a 256-entry search, and the cache of one colour saves both
// lookups along runs.
std::uint8_t PaletteIndexer::operator()(Rgb colour) {
    // Pictures are mostly runs of one colour: remember the last one.
    const std::uint32_t key = Key(colour);
    if (key == lastKey_) return lastIndex_;
    const auto& exact = ExactEntries();
    const auto found = exact.find(key);
    lastKey_ = key;
    // A colour the pictures are not drawn with gets the nearest entry; it is remembered only as
    // the last colour.
    lastIndex_ = found != exact.end() ? found->second : NearestEntry(colour);
    return lastIndex_;
}

// shown and next hold palette indices, width × height, row by row. Each frame is compared with the
// picture it replaces.
struct GifAnimation::Encoder {
    int width = 0;
    int height = 0;
    int delay = 0;
    int frames = 0;
    std::string bytes;
    GifFileType* gif = nullptr;
    PaletteIndexer indexer;
    std::vector<std::uint8_t> shown;  // the picture as it stands after the last frame
    std::vector<std::uint8_t> next;
    std::vector<GifByteType> line;

    // Each image is preceded by its graphics control block, which carries the delay and the index
    // standing for "as before".
    void putControl(int transparent) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;  // each frame builds on the one before
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
            Fail("graphics control", gif->Error);
    }

    // Inside the rectangle, a pixel whose index equals the one already shown is written as the
    // transparent index. Since frames are not disposed, the old pixel shows through, and long runs
    // of one index compress better.
    void putImage(int left, int top, int w, int h, int transparent) {
        putControl(transparent);
        if (EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_ERROR) Fail("image descriptor", gif->Error);
        line.resize(w);
        for (int y = top; y < top + h; ++y) {
            for (int x = left; x < left + w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                // The first frame and frames with no free entry are written opaque, with every
                // index as it is.
                const bool same = frames > 0 && transparent != NO_TRANSPARENT_COLOR && next[at] == shown[at];
                line[x - left] = same ? static_cast<GifByteType>(transparent) : next[at];
            }
            if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) Fail("image data", gif->Error);
        }
    }
};

// The picture starts all White, which is also the background entry given to the screen descriptor.
GifAnimation::GifAnimation(int width, int height, int delayCentiseconds) : encoder_(std::make_unique<Encoder>()) {
    Encoder& e = *encoder_;
    e.width = width;
    e.height = height;
    e.delay = delayCentiseconds;
    e.shown.assign(static_cast<std::size_t>(width) * height, White);
    e.next.resize(e.shown.size());

    int error = 0;
    // Encoded bytes are not written to a file; AppendBytes adds them to e.bytes as giflib produces
    // them.
    e.gif = EGifOpen(&e.bytes, AppendBytes, &error);
    if (e.gif == nullptr) Fail("open", error);
    // Selects GIF89a, which the graphics control and application extensions require.
    EGifSetGifVersion(e.gif, true);

    GifColorType colours[256];
    const auto& palette = GifPalette();
    for (int k = 0; k < 256; ++k) colours[k] = GifColorType{palette[k].r, palette[k].g, palette[k].b};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (map == nullptr) throw std::runtime_error("GIF encoding failed: no memory for the palette");
    // 8 bits of colour resolution and White as the background entry, with the 256-entry map as the
    // global palette.
    const int status = EGifPutScreenDesc(e.gif, width, height, 8, White, map);
    GifFreeMapObject(map);
    if (status == GIF_ERROR) Fail("screen descriptor", e.gif->Error);

    // NETSCAPE2.0 application extension: loop count 0, for ever.
    const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The NETSCAPE2.0 sub-block: id 1, then the loop count as two little-endian bytes.
    const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(e.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(e.gif, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(e.gif, sizeof loop, loop) == GIF_ERROR || EGifPutExtensionTrailer(e.gif) == GIF_ERROR)
        Fail("loop extension", e.gif->Error);
}

// If finish has already closed the stream, gif is null and nothing is closed twice; the error of a
// close here is dropped.
GifAnimation::~GifAnimation() {
    if (encoder_ && encoder_->gif != nullptr) {
        int error = 0;
        EGifCloseFile(encoder_->gif, &error);
    }
}

void GifAnimation::addFrame(const Raster& frame) {
    Encoder& e = *encoder_;
    // The size is checked before any buffer is written, so a rejected frame leaves the animation
    // as it was.
    if (frame.width() != e.width || frame.height() != e.height)
        throw std::logic_error("GIF frame of a different size");
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x)
            e.next[static_cast<std::size_t>(y) * e.width + x] = e.indexer(frame.at(x, y));

    // The first frame is written whole and opaque over the white screen.
    if (e.frames == 0) {
        e.putImage(0, 0, e.width, e.height, NO_TRANSPARENT_COLOR);
    } else {
        // The rectangle that changed, and an entry none of its changed pixels
        // uses to stand for "as before".
        int left = e.width, right = -1, top = e.height, bottom = -1;
        // Marks the entries the changed pixels need. Any entry left unmarked can stand for
        // "unchanged" inside the rectangle without hiding a real change.
        bool used[256] = {};
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * e.width + x;
                if (e.next[at] == e.shown[at]) continue;
                used[e.next[at]] = true;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // right stays -1 only if no pixel changed. A 1×1 image of the pixel already shown still
        // carries the frame's delay.
        if (right < 0) {
            // Nothing changed: one pixel redrawn as it is keeps the frame.
            e.putImage(0, 0, 1, 1, NO_TRANSPARENT_COLOR);
        } else {
            // The lowest unmarked entry becomes transparent. If all 256 are used, the rectangle is
            // written opaque in full.
            const auto unused = std::find(std::begin(used), std::end(used), false);
            const int transparent =
                unused == std::end(used) ? NO_TRANSPARENT_COLOR : static_cast<int>(unused - std::begin(used));
            // Only pixel (5,3) changed gives left = right = 5 and top = bottom = 3, so a 1×1 image
            // at (5,3).
            e.putImage(left, top, right - left + 1, bottom - top + 1, transparent);
        }
    }
    // next becomes the picture shown. The old buffer is reused as next and is overwritten whole by
    // the next addFrame.
    std::swap(e.shown, e.next);
    ++e.frames;
}

std::string GifAnimation::finish() {
    Encoder& e = *encoder_;
    int error = 0;
    // gif is cleared whatever the status, so the destructor does not close it again.
    const int status = EGifCloseFile(e.gif, &error);
    e.gif = nullptr;
    if (status == GIF_ERROR) Fail("close", error);
    // The bytes are moved out to the caller.
    return std::move(e.bytes);
}

}  // namespace dsview
