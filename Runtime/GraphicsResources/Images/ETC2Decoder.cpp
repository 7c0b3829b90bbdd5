/*
 * Decodes an image block by block: each block is read as one or two 64-bit big-endian words,
 * expanded into a 4x4 RGBA tile, and the part of the tile inside the destination is copied out.
 * The three public functions differ only in the EtcKind they pass to DecodeEtcImage, which sets
 * the block size and how bit 33 is read. DecodeColorBlock picks the block's mode, and the T and H
 * modes share DecodeTH for painting. For the 16-byte blocks DecodeEacAlpha runs afterwards and
 * replaces the alpha that the colour step wrote.
 */
#include "Runtime/GraphicsResources/Images/ETC2Decoder.h"

#include <algorithm>
#include <cstring>

namespace
{
// The row comes from a 3-bit table number in the block and the column from the low bit of the
// texel index; the high bit negates the value. Row 0 thus gives +2, +8, -2 and -8 for indices 0 to
// 3.
const int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Offsets of the T and H modes, picked by a 3-bit index that each mode assembles differently.
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row is chosen once for a block, the column by each texel's 3-bit code; DecodeEacAlpha scales
// the entry by the block's multiplier.
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// A 4x4 tile, RGBA, row-major.
struct EtcTile
{
    uint8_t texel[16][4];
};

// Reads the 64-bit big-endian half at `offset`; bytes past the source read as zero.
uint64_t EtcReadBlock(const uint8_t* source, size_t sourceSize, size_t offset)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        const size_t at = offset + i;
        // The bounds test is made for each byte, so a block cut off by the end of the source keeps
        // the bytes it has.
        value = (value << 8) | (at < sourceSize ? source[at] : 0u);
    }
    return value;
}

// Takes bits high down to low, both included. The range must be narrower than 64 bits, or the
// mask's shift would be undefined.
inline int EtcBits(uint64_t block, int high, int low)
{
    return int((block >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}
// Needed because a base plus a modifier can leave the byte range: 250 + 183 gives 255, not a
// wrapped value.
inline uint8_t EtcClamp(int value) { return uint8_t(std::clamp(value, 0, 255)); }
// The Extend functions repeat the top bits in the freed low bits, so zero stays 0 and the largest
// value becomes 255: 4-bit 10 gives 170, and 5-bit 31 gives 248 | 7 = 255.
inline int Extend4(int v) { return (v << 4) | v; }
inline int Extend5(int v) { return (v << 3) | (v >> 2); }
inline int Extend6(int v) { return (v << 2) | (v >> 4); }
inline int Extend7(int v) { return (v << 1) | (v >> 6); }
// Reads three bits as -4 to 3, so 5 becomes -3.
inline int SignExtend3(int v) { return (v & 4) ? v - 8 : v; }

// The 2-bit index of texel (x, y); texels are numbered down the columns.
inline int EtcTexelIndex(uint64_t block, int x, int y)
{
    // Texel (2, 1) has number 9: its low index bit is bit 9 of the block and its high one bit 25.
    const int bit = x * 4 + y;
    return int(((block >> (bit + 16)) & 1) << 1 | ((block >> bit) & 1));
}

void SetTexel(EtcTile& tile, int x, int y, int r, int g, int b, int a)
{
    uint8_t* t = tile.texel[y * 4 + x];
    t[0] = EtcClamp(r);
    t[1] = EtcClamp(g);
    t[2] = EtcClamp(b);
    t[3] = EtcClamp(a);
}

// Paints all 16 texels straight from the four colours. With punchThrough set, index 2 is a
// transparent black hole and paint[2] goes unused.
void DecodeTH(EtcTile& tile, uint64_t block, const int paint[4][3], bool punchThrough)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = EtcTexelIndex(block, x, y);
            if (punchThrough && index == 2)
                SetTexel(tile, x, y, 0, 0, 0, 0);
            else
                SetTexel(tile, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

// Decodes one colour block. `punchThrough` is the RGBA1 form: bit 33 is the opaque flag and there is
// no individual mode.
void DecodeColorBlock(EtcTile& tile, uint64_t block, bool punchThroughFormat)
{
    const bool flagBit = (block >> 33) & 1;
    // The punch-through form takes this path whatever bit 33 says, since there the bit only
    // decides whether index 2 is transparent.
    const bool differential = punchThroughFormat || flagBit;
    const bool transparentTexels = punchThroughFormat && !flagBit;
    int base[2][3];
    // Individual mode: each half of the block has its own 4-bit colour, packed as two nibbles per
    // channel.
    if (!differential)
    {
        for (int c = 0; c < 3; ++c)
        {
            base[0][c] = Extend4(EtcBits(block, 63 - c * 8, 60 - c * 8));
            base[1][c] = Extend4(EtcBits(block, 59 - c * 8, 56 - c * 8));
        }
    }
    else
    {
        int five[3], sum[3];
        for (int c = 0; c < 3; ++c)
        {
            five[c] = EtcBits(block, 63 - c * 8, 59 - c * 8);
            // A sum outside 0 to 31 is no colour but the sign of another mode: 30 + 3 = 33 in red
            // selects T mode, as does 2 - 3 = -1. Red is tested first, then green, then blue, so
            // the first channel out of range decides.
            sum[c] = five[c] + SignExtend3(EtcBits(block, 58 - c * 8, 56 - c * 8));
        }
        if (sum[0] < 0 || sum[0] > 31)
        {
            // T mode
            int c1[3], c2[3];
            // Red is split around bit 58, because bits 63 to 61 and 58 are spent on forcing the
            // overflow.
            c1[0] = Extend4((EtcBits(block, 60, 59) << 2) | EtcBits(block, 57, 56));
            c1[1] = Extend4(EtcBits(block, 55, 52));
            c1[2] = Extend4(EtcBits(block, 51, 48));
            c2[0] = Extend4(EtcBits(block, 47, 44));
            c2[1] = Extend4(EtcBits(block, 43, 40));
            c2[2] = Extend4(EtcBits(block, 39, 36));
            // Bit 33 is skipped, as it is the differential or opaque flag; bits 35, 34 and 32 form
            // the index.
            const int d = kEtcDistances[(EtcBits(block, 35, 34) << 1) | EtcBits(block, 32, 32)];
            int paint[4][3];
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = c1[c];
                paint[1][c] = std::clamp(c2[c] + d, 0, 255);
                paint[2][c] = c2[c];
                paint[3][c] = std::clamp(c2[c] - d, 0, 255);
            }
            DecodeTH(tile, block, paint, transparentTexels);
            return;
        }
        if (sum[1] < 0 || sum[1] > 31)
        {
            // H mode
            int f1[3], f2[3];
            f1[0] = EtcBits(block, 62, 59);
            f1[1] = (EtcBits(block, 58, 56) << 1) | EtcBits(block, 52, 52);
            f1[2] = (EtcBits(block, 51, 51) << 3) | EtcBits(block, 49, 47);
            f2[0] = EtcBits(block, 46, 43);
            f2[1] = EtcBits(block, 42, 39);
            f2[2] = EtcBits(block, 38, 35);
            // The order of the two colours carries the lowest bit of the distance index. Colours
            // (1, 2, 3) and (1, 2, 4) pack to 291 and 292, so v1 >= v2 fails and the bit is 0.
            const int v1 = (f1[0] << 8) | (f1[1] << 4) | f1[2];
            const int v2 = (f2[0] << 8) | (f2[1] << 4) | f2[2];
            const int d = kEtcDistances[(EtcBits(block, 34, 34) << 2) | (EtcBits(block, 32, 32) << 1) | (v1 >= v2 ? 1 : 0)];
            int paint[4][3];
            for (int c = 0; c < 3; ++c)
            {
                paint[0][c] = std::clamp(Extend4(f1[c]) + d, 0, 255);
                paint[1][c] = std::clamp(Extend4(f1[c]) - d, 0, 255);
                paint[2][c] = std::clamp(Extend4(f2[c]) + d, 0, 255);
                paint[3][c] = std::clamp(Extend4(f2[c]) - d, 0, 255);
            }
            DecodeTH(tile, block, paint, transparentTexels);
            return;
        }
        if (sum[2] < 0 || sum[2] > 31)
        {
            // Planar mode: always opaque
            const int ro = Extend6(EtcBits(block, 62, 57));
            const int go = Extend7((EtcBits(block, 56, 56) << 6) | EtcBits(block, 54, 49));
            const int bo = Extend6((EtcBits(block, 48, 48) << 5) | (EtcBits(block, 44, 43) << 3) | EtcBits(block, 41, 39));
            const int rh = Extend6((EtcBits(block, 38, 34) << 1) | EtcBits(block, 32, 32));
            const int gh = Extend7(EtcBits(block, 31, 25));
            const int bh = Extend6(EtcBits(block, 24, 19));
            const int rv = Extend6(EtcBits(block, 18, 13));
            const int gv = Extend7(EtcBits(block, 12, 6));
            const int bv = Extend6(EtcBits(block, 5, 0));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    SetTexel(tile, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                             (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                             (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
            return;
        }
        for (int c = 0; c < 3; ++c)
        {
            // Every sum is now known to lie in 0 to 31, which Extend5 needs to stay within a byte.
            base[0][c] = Extend5(five[c]);
            base[1][c] = Extend5(sum[c]);
        }
    }
    const int table[2] = {EtcBits(block, 39, 37), EtcBits(block, 36, 34)};
    // Set, the two halves lie one above the other; clear, they lie side by side. Each half uses
    // its own base colour and modifier table.
    const bool flip = block & (uint64_t(1) << 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = EtcTexelIndex(block, x, y);
            if (transparentTexels && index == 2)
            {
                SetTexel(tile, x, y, 0, 0, 0, 0);
                continue;
            }
            // Without the opaque flag, the small modifiers of the punch-through form are zero.
            int modifier = (transparentTexels && (index & 1) == 0) ? 0 : kEtcModifiers[table[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            SetTexel(tile, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

// Writes only the alpha bytes, so it must run after DecodeColorBlock, which sets them to 255. Base
// 128, multiplier 2, row 0 and code 3 give 128 + 2 * -15 = 98.
void DecodeEacAlpha(EtcTile& tile, uint64_t block)
{
    const int base = EtcBits(block, 63, 56);
    const int multiplier = EtcBits(block, 55, 52);
    const int* row = kEacModifiers[EtcBits(block, 51, 48)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            // Codes run down the columns from the top: texel (0, 0) takes bits 47 to 45 and texel
            // (3, 3) bits 2 to 0.
            const int shift = 45 - 3 * (x * 4 + y);
            tile.texel[y * 4 + x][3] = EtcClamp(base + multiplier * row[(block >> shift) & 7]);
        }
}

// Decides both the block size and the meaning of bit 33; only kRGBA8 has a second word, for alpha.
enum class EtcKind
{
    kRGB,
    kRGBA1,
    kRGBA8
};

void DecodeEtcImage(EtcKind kind, uint8_t* destination, const uint8_t* source, size_t sourceSize, int width,
                    int height, int destinationWidth, int destinationHeight)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    // Rounded up, so a width of 6 takes two blocks, the second one partly outside the image.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    const size_t blockBytes = kind == EtcKind::kRGBA8 ? 16 : 8;
    // One tile serves the whole image, as every mode overwrites all 16 texels.
    EtcTile tile;
    for (int by = 0; by < blocksY; ++by)
    {
        if (by * 4 >= destinationHeight)
            break;
        for (int bx = 0; bx < blocksX; ++bx)
        {
            if (bx * 4 >= destinationWidth)
                break;
            // The stride comes from the source width, so blocks skipped on the right of a narrower
            // destination still count.
            const size_t offset = (size_t(by) * size_t(blocksX) + size_t(bx)) * blockBytes;
            if (kind == EtcKind::kRGBA8)
            {
                // The alpha word comes first in the 16 bytes and the colour word second.
                DecodeColorBlock(tile, EtcReadBlock(source, sourceSize, offset + 8), false);
                DecodeEacAlpha(tile, EtcReadBlock(source, sourceSize, offset));
            }
            else
                DecodeColorBlock(tile, EtcReadBlock(source, sourceSize, offset), kind == EtcKind::kRGBA1);
            // Trims the tile at the right and lower edges: a destination 6 pixels wide takes 2
            // columns of its second block.
            const int columns = std::min(4, destinationWidth - bx * 4);
            const int rows = std::min(4, destinationHeight - by * 4);
            for (int y = 0; y < rows; ++y)
            {
                uint8_t* out = destination + (size_t(by * 4 + y) * size_t(destinationWidth) + size_t(bx * 4)) * 4;
                std::memcpy(out, tile.texel[y * 4], size_t(columns) * 4);
            }
        }
    }
}
} // namespace

void DecodeETC2RGB(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                   int destinationWidth, int destinationHeight)
{
    DecodeEtcImage(EtcKind::kRGB, destination, source, sourceSize, width, height, destinationWidth, destinationHeight);
}

void DecodeETC2RGBA1(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                     int destinationWidth, int destinationHeight)
{
    DecodeEtcImage(EtcKind::kRGBA1, destination, source, sourceSize, width, height, destinationWidth,
                   destinationHeight);
}

void DecodeETC2RGBA8(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                     int destinationWidth, int destinationHeight)
{
    DecodeEtcImage(EtcKind::kRGBA8, destination, source, sourceSize, width, height, destinationWidth,
                   destinationHeight);
}
