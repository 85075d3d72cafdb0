/*
 * Draws a 12-frame animated banner and encodes it as a looping GIF89a, without any image library.
 * DrawFrame paints one frame as 8192 palette indices. Lzw compresses those indices into GIF's
 * variable-width code stream, and BitWriter packs the codes into bytes. MakeAdvertGif writes the
 * header, the palette and the looping extension, then draws, compresses and splits each frame into
 * sub-blocks in turn. The constants here set the file's header fields as well as the drawing, so
 * the palette size and kMinCodeSize must stay in step.
 */
#include "advert_gif.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace brivana::demo_portal {

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 32;
constexpr int kFrames = 12;
constexpr int kDelayCentiseconds = 15;
// 2^4 = 16 indices. This must match the 16-entry palette and the size field written in the screen
// descriptor.
constexpr int kMinCodeSize = 4; // 16 colours

// Palette indices.
enum : std::uint8_t { kNavy, kBlue, kStripe, kWhite, kYellow, kOrange };

// Only six entries are given. The other ten are zero-initialised, so black is written for them and
// the table keeps the 16 entries the header declares.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0x10, 0x1C, 0x3C}, // navy
    {0x1E, 0x3A, 0x78}, // blue
    {0x35, 0x5F, 0xB5}, // stripe
    {0xFF, 0xFF, 0xFF}, // white
    {0xFF, 0xD7, 0x3A}, // yellow
    {0xF2, 0x8C, 0x28}, // orange
}};

// 5 x 7 glyphs, one row per byte, bit 4 leftmost.
const std::unordered_map<char, std::array<std::uint8_t, 7>>& Glyphs() {
    // A function-local static, so the map is built once, on first use.
    static const std::unordered_map<char, std::array<std::uint8_t, 7>> glyphs = {
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    };
    return glyphs;
}

using Frame = std::vector<std::uint8_t>;

Frame DrawFrame(int f) {
    // Row-major, one palette index per pixel, so pixel (x, y) is at y * kWidth + x.
    Frame px(kWidth * kHeight, kNavy);
    // A lighter band sweeps from left to right.
    const int bandX = f * kWidth / kFrames;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The y / 2 term slants the band and the modulo wraps it round the right edge. Adding
            // kWidth keeps the left operand non-negative: its lowest value is 0 - 234 - 15 = -249.
            const int d = (x - bandX - y / 2 + kWidth) % kWidth;
            px[y * kWidth + x] = d < 24 ? kStripe : (d < 40 ? kBlue : kNavy);
        }
    }
    // The text, scaled 2x, one letter lit per frame.
    const std::string text = "YOUR AD HERE";
    const int scale = 2;
    const int advance = 6 * scale;
    // 12 characters at 12 pixels each take 144 pixels, so textX = (256 - 144) / 2 = 56. textY is
    // (32 - 14) / 2 = 9.
    const int textX = (kWidth - static_cast<int>(text.size()) * advance) / 2;
    const int textY = (kHeight - 7 * scale) / 2;
    int lit = 0;
    // The space has no glyph and is skipped. It still takes its place, because x uses i and not
    // lit.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto g = Glyphs().find(text[i]);
        if (g == Glyphs().end()) {
            continue;
        }
        // lit counts only drawn letters, ten in all. Frames 10 and 11 light letters 0 and 1 again.
        const std::uint8_t colour = (lit++ == f % 10) ? kYellow : kWhite;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!(g->second[row] & (0x10 >> col))) {
                    continue;
                }
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = textX + static_cast<int>(i) * advance + col * scale + sx;
                        const int y = textY + row * scale + sy;
                        px[y * kWidth + x] = colour;
                    }
                }
            }
        }
    }
    // A ticker dot along the bottom edge.
    const int dotX = (f * 21) % (kWidth - 4);
    // Two rows, 29 and 30, one above the bottom edge.
    for (int y = kHeight - 3; y < kHeight - 1; ++y) {
        for (int x = dotX; x < dotX + 4; ++x) {
            px[y * kWidth + x] = kOrange;
        }
    }
    return px;
}

// Packs codes least-significant bit first, which is the bit order GIF requires.
class BitWriter {
  public:
    void put(unsigned code, int bits) {
        // used_ stays below 8 between calls, so a 12-bit code needs at most 19 bits of the 32-bit
        // accumulator.
        acc_ |= static_cast<std::uint32_t>(code) << used_;
        used_ += bits;
        while (used_ >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    void flush() {
        // Any partial last byte goes out with its high bits zero.
        if (used_ > 0) {
            bytes.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        }
        acc_ = 0;
        used_ = 0;
    }
    std::vector<std::uint8_t> bytes;

  private:
    std::uint32_t acc_ = 0;
    int used_ = 0;
};

// Variable-width LZW as GIF decoders expect it.
std::vector<std::uint8_t> Lzw(const Frame& px) {
    // With 4 as the minimum code size, clear is 16, end is 17, and the first new string gets code
    // 18.
    const unsigned clear = 1u << kMinCodeSize;
    const unsigned end = clear + 1;
    int codeSize = kMinCodeSize + 1;
    unsigned next = end + 1;
    // Each key is (prefix code << 8) | next pixel. Single pixels need no entry, because a pixel
    // index is its own code.
    std::unordered_map<std::uint32_t, unsigned> table;
    BitWriter out;
    // Decoders expect a clear code before the first data code.
    out.put(clear, codeSize);
    // px must not be empty. DrawFrame always returns 8192 pixels.
    unsigned prefix = px[0];
    for (size_t i = 1; i < px.size(); ++i) {
        const std::uint32_t key = (prefix << 8) | px[i];
        if (const auto it = table.find(key); it != table.end()) {
            prefix = it->second;
            continue;
        }
        out.put(prefix, codeSize);
        if (next < 4096) {
            table.emplace(key, next++);
            // After code 32 is added, next is 33, which is over 1 << 5, so the codes grow to 6
            // bits. Codes never grow past 12 bits.
            if (next > (1u << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        } else {
            // When the 4096-code table is full, the encoder sends a clear at the current width and
            // starts again from 5-bit codes. The string that missed is not added.
            out.put(clear, codeSize);
            table.clear();
            codeSize = kMinCodeSize + 1;
            next = end + 1;
        }
        prefix = px[i];
    }
    out.put(prefix, codeSize);
    // The last prefix goes out before the end code, and flush then pads the last byte.
    out.put(end, codeSize);
    out.flush();
    return out.bytes;
}

// Writes low byte first, as GIF's 16-bit fields require.
void Put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

} // namespace

std::string MakeAdvertGif() {
    std::string gif = "GIF89a";
    Put16(gif, kWidth);
    Put16(gif, kHeight);
    // 0xF3 sets the global-table flag, full colour resolution and size field 3, which means
    // 2^(3+1) = 16 entries.
    gif += static_cast<char>(0xF0 | (kMinCodeSize - 1)); // global table, 16 entries
    gif += '\0';                                         // background index
    gif += '\0';                                         // aspect ratio
    for (const auto& rgb : kPalette) {
        for (std::uint8_t c : rgb) {
            gif += static_cast<char>(c);
        }
    }
    // Loop forever.
    gif += "\x21\xFF\x0B"
           "NETSCAPE2.0"
           "\x03\x01";
    // A loop count of 0 means the animation repeats without end.
    Put16(gif, 0);
    gif += '\0';

    for (int f = 0; f < kFrames; ++f) {
        // Graphic control extension, with a 4-byte block.
        gif += "\x21\xF9\x04";
        gif += static_cast<char>(0x04); // dispose: leave in place
        // Delay per frame, in hundredths of a second: 12 × 0.15 s is a 1.8-second loop.
        Put16(gif, kDelayCentiseconds);
        gif += '\0'; // transparent index (unused)
        gif += '\0';

        // The image descriptor covers the full 256 × 32 screen from the origin.
        gif += '\x2C';
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, kWidth);
        Put16(gif, kHeight);
        gif += '\0'; // no local table, not interlaced

        gif += static_cast<char>(kMinCodeSize);
        const std::vector<std::uint8_t> data = Lzw(DrawFrame(f));
        // Data goes in sub-blocks of at most 255 bytes, each after its length byte. 600 bytes, for
        // example, become blocks of 255, 255 and 90.
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            gif += static_cast<char>(n);
            gif.append(reinterpret_cast<const char*>(data.data() + at), n);
        }
        // A zero-length block ends the frame's data. The 0x3B after the loop ends the file.
        gif += '\0';
    }
    gif += '\x3B';
    return gif;
}

} // namespace brivana::demo_portal
