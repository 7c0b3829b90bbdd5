/*
 * Decodes PVRTC blocks to RGBA bytes in two main passes. The first unpacks each 8-byte block into
 * two low-resolution colours and a blend weight per pixel; 2 bpp images then get their missing
 * checkerboard weights filled in from neighbours. The second interpolates both colours between the
 * four nearest blocks for each output pixel and mixes them by that pixel's weight. Unpacking has
 * to finish first, because a pixel can need blocks to the right, below or, by wrapping, at the
 * opposite edge.
 */
#include "Runtime/GraphicsResources/Images/Internal/PVRTCDecoder.h"

#include <algorithm>
#include <vector>

namespace
{
struct PvrColor
{
    int r, g, b, a; // 5-bit colour channels, 4-bit alpha
};

// Builds the word from single bytes, lowest first, so neither source alignment nor host byte order
// matters. The bound is tested per byte, so a word that straddles the end keeps the bytes that
// exist.
uint32_t PvrReadWord(const uint8_t* source, size_t sourceSize, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const size_t at = offset + i;
        value |= uint32_t(at < sourceSize ? source[at] : 0u) << (8 * i);
    }
    return value;
}

// Takes the low half of the colour word. The top bit selects an opaque form, otherwise there are 3
// bits of alpha and fewer colour bits. Short fields repeat their high bits at the bottom to fill 5
// bits: a full 3-bit blue, 0xe, gives 0x1c | 3 = 31. Blue is one bit shorter than in colour B
// because bit 0 is the block's mode bit. Translucent alpha is doubled, so it reaches at most 14.
PvrColor PvrColorA(uint32_t colorData)
{
    if (colorData & 0x8000u)
        return {int((colorData & 0x7c00u) >> 10), int((colorData & 0x3e0u) >> 5),
                int((colorData & 0x1eu) | ((colorData & 0x1eu) >> 4)), 0xf};
    return {int(((colorData & 0xf00u) >> 7) | ((colorData & 0xf00u) >> 11)),
            int(((colorData & 0xf0u) >> 3) | ((colorData & 0xf0u) >> 7)),
            int(((colorData & 0xeu) << 1) | ((colorData & 0xeu) >> 2)), int((colorData & 0x7000u) >> 11)};
}

// Takes the high half of the colour word, with an opaque bit of its own, so one colour of a block
// can be opaque while the other is translucent.
PvrColor PvrColorB(uint32_t colorData)
{
    if (colorData & 0x80000000u)
        return {int((colorData & 0x7c000000u) >> 26), int((colorData & 0x3e00000u) >> 21),
                int((colorData & 0x1f0000u) >> 16), 0xf};
    return {int(((colorData & 0xf000000u) >> 23) | ((colorData & 0xf000000u) >> 27)),
            int(((colorData & 0xf00000u) >> 19) | ((colorData & 0xf00000u) >> 23)),
            int(((colorData & 0xf0000u) >> 15) | ((colorData & 0xf0000u) >> 19)),
            int((colorData & 0x70000000u) >> 27)};
}

// The % operator keeps the sign of the dividend, so the count is added to wrap negatives: -1 with
// 4 blocks gives 3.
inline int PositiveModulo(int value, int count) { return ((value % count) + count) % count; }
} // namespace

// The division truncates, so a width that is not a multiple of the block leaves pixels past the
// grid, and those wrap around. A 10-pixel row at 4 bpp has 2 blocks, and pixel 8 reads grid column
// 0.
int PVRTCBlocksAcross(int width, bool twoBitsPerPixel)
{
    return std::max(width / (twoBitsPerPixel ? 8 : 4), 2);
}

int PVRTCBlocksDown(int height) { return std::max(height / 4, 2); }

// Interleaves the bits of y (even positions) and x (odd positions) for as many bits as the shorter
// side has, then puts the longer side's remaining bits on top. In an 8 x 4 grid, block (5, 2)
// gives 2 + 4 from the interleaved bits and 1 << 4 from the rest of x, which is 22.
uint32_t PVRTCTwiddle(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t result = 0;
    uint32_t bit = 0;
    uint32_t shift = 0;
    for (uint32_t mask = 1; mask < smaller; mask <<= 1, ++bit)
    {
        result |= ((y >> bit) & 1u) << shift++;
        result |= ((x >> bit) & 1u) << shift++;
    }
    const uint32_t rest = blocksX > blocksY ? (x >> bit) : (y >> bit);
    return result | (rest << shift);
}

void DecodePVRTC(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                 int destinationWidth, bool twoBitsPerPixel)
{
    // Rejects non-positive sizes before they are cast to size_t for the allocations and offsets
    // below.
    if (width <= 0 || height <= 0 || destinationWidth <= 0)
        return;
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const int blockHeight = 4;
    const int blocksX = PVRTCBlocksAcross(width, twoBitsPerPixel);
    const int blocksY = PVRTCBlocksDown(height);
    const int gridWidth = blocksX * blockWidth;
    const int gridHeight = blocksY * blockHeight;

    // Colours and modulation of every block, in grid order.
    std::vector<PvrColor> colorA(size_t(blocksX) * size_t(blocksY));
    std::vector<PvrColor> colorB(colorA.size());
    // Per pixel of the grid: weight 0-8, or -1 where a 2 bpp checkerboard value is still missing;
    // `fill` holds how a missing one is filled (1 all four, 2 horizontal, 3 vertical); `punch`
    // marks the transparent punch-through texels.
    std::vector<int8_t> weight(size_t(gridWidth) * size_t(gridHeight));
    std::vector<uint8_t> fill(weight.size());
    std::vector<uint8_t> punch(weight.size());
    // Weights count eighths of colour B: 0 is pure A and 8 is pure B.
    static const int8_t kRepresentable[4] = {0, 3, 5, 8};

    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const size_t offset = size_t(PVRTCTwiddle(uint32_t(bx), uint32_t(by), uint32_t(blocksX), uint32_t(blocksY))) * 8;
            // The block's first four bytes hold the modulation bits and the last four the colours.
            uint32_t modulation = PvrReadWord(source, sourceSize, offset);
            const uint32_t colorData = PvrReadWord(source, sourceSize, offset + 4);
            const size_t blockIndex = size_t(by) * size_t(blocksX) + size_t(bx);
            colorA[blockIndex] = PvrColorA(colorData & 0xffffu);
            colorB[blockIndex] = PvrColorB(colorData);
            const bool modeBit = colorData & 1u;
            int fillMode = 0;
            if (twoBitsPerPixel && modeBit)
            {
                if (modulation & 1u)
                {
                    // The fill mode has to be read before bit 20 is overwritten. Bits 0 and 20 are
                    // flags sitting in the low bits of two 2-bit weights, so each is replaced by a
                    // copy of the bit above it, and those weights become 0 or 8. When bit 0 is
                    // clear, bit 20 is ordinary weight data and stays.
                    fillMode = (modulation & (1u << 20)) ? 3 : 2;
                    if (modulation & (1u << 21))
                        modulation |= (1u << 20);
                    else
                        modulation &= ~(1u << 20);
                }
                else
                    fillMode = 1;
                if (modulation & 2u)
                    modulation |= 1u;
                else
                    modulation &= ~1u;
            }
            // Modulation is consumed from the low end, so the loops must run row by row with x
            // innermost. Each mode uses exactly 32 bits: 16 pixels of 2 bits, 32 of 1 bit, or 16
            // stored checkerboard values of 2 bits.
            for (int y = 0; y < blockHeight; ++y)
                for (int x = 0; x < blockWidth; ++x)
                {
                    const size_t at = size_t(by * blockHeight + y) * size_t(gridWidth) + size_t(bx * blockWidth + x);
                    fill[at] = uint8_t(fillMode);
                    if (!twoBitsPerPixel)
                    {
                        const int bits = int(modulation & 3u);
                        modulation >>= 2;
                        if (modeBit)
                        {
                            // Codes 1 and 2 both give the halfway mix; code 2 also marks the texel
                            // as transparent.
                            weight[at] = int8_t(bits == 0 ? 0 : bits == 3 ? 8 : 4);
                            punch[at] = bits == 2;
                        }
                        else
                            weight[at] = kRepresentable[bits];
                    }
                    else if (!modeBit)
                    {
                        weight[at] = int8_t((modulation & 1u) ? 8 : 0);
                        modulation >>= 1;
                    }
                    else if (((x ^ y) & 1) == 0)
                    {
                        weight[at] = kRepresentable[modulation & 3u];
                        modulation >>= 2;
                    }
                    else
                        weight[at] = -1;
                }
        }

    if (twoBitsPerPixel)
    {
        // Wrapping matches the colour lookup. Block edges are even, so the checkerboard keeps its
        // phase across blocks and around the grid's edges.
        auto stored = [&](int x, int y) {
            return int(weight[size_t(PositiveModulo(y, gridHeight)) * size_t(gridWidth) + size_t(PositiveModulo(x, gridWidth))]);
        };
        std::vector<int8_t> filled = weight;
        for (int y = 0; y < gridHeight; ++y)
            for (int x = 0; x < gridWidth; ++x)
            {
                const size_t at = size_t(y) * size_t(gridWidth) + size_t(x);
                if (weight[at] >= 0)
                    continue;
                // The neighbours of a missing value are on the stored half of the checkerboard.
                const int left = stored(x - 1, y), right = stored(x + 1, y);
                const int up = stored(x, y - 1), down = stored(x, y + 1);
                int value;
                // The added 2 or 1 rounds to nearest: neighbours 8, 8, 5 and 0 give 23 / 4 = 5.
                if (fill[at] == 1)
                    value = (left + right + up + down + 2) / 4;
                else if (fill[at] == 2)
                    value = (left + right + 1) / 2;
                else
                    value = (up + down + 1) / 2;
                filled[at] = int8_t(value);
            }
        weight.swap(filled);
    }

    // Sums are in units of blockWidth x blockHeight (32 or 16): shifts bring 5-bit colour and
    // 4-bit alpha to 8 bits.
    const int weightShift = twoBitsPerPixel ? 5 : 4;
    // Places a pixel along one axis: the two blocks it lies between, its distance from the first
    // one's centre, and its position in the wrapped grid.
    struct Axis
    {
        int first, second, fraction, gridIndex;
    };
    auto axisOf = [](int pixel, int blockEdge, int blocks, int gridEdge) {
        // Block colours belong to block centres, hence the half-block offset. With four blocks of
        // 4 pixels, pixel 1 becomes -1, which lies in block -1: it wraps to block 3 followed by
        // block 0, with fraction 3.
        const int shifted = pixel - blockEdge / 2;
        // Rounds down for negatives, where plain division would round towards zero and make the
        // fraction negative.
        const int block = shifted >= 0 ? shifted / blockEdge : (shifted - blockEdge + 1) / blockEdge;
        return Axis{PositiveModulo(block, blocks), PositiveModulo(block + 1, blocks), shifted - block * blockEdge,
                    PositiveModulo(pixel, gridEdge)};
    };
    std::vector<Axis> columns(static_cast<size_t>(width));
    for (int px = 0; px < width; ++px)
        columns[size_t(px)] = axisOf(px, blockWidth, blocksX, gridWidth);
    for (int py = 0; py < height; ++py)
    {
        const Axis row = axisOf(py, blockHeight, blocksY, gridHeight);
        const size_t rowBase0 = size_t(row.first) * size_t(blocksX);
        const size_t rowBase1 = size_t(row.second) * size_t(blocksX);
        const int fy = row.fraction;
        // Weights belong to the pixel itself, so they use the unshifted grid position, unlike the
        // colours.
        const int8_t* weightRow = weight.data() + size_t(row.gridIndex) * size_t(gridWidth);
        const uint8_t* punchRow = punch.data() + size_t(row.gridIndex) * size_t(gridWidth);
        uint8_t* out = destination + size_t(py) * size_t(destinationWidth) * 4;
        for (int px = 0; px < width; ++px, out += 4)
        {
            const Axis& column = columns[size_t(px)];
            const int fx = column.fraction;
            const PvrColor* corners[2][4] = {
                {&colorA[rowBase0 + size_t(column.first)], &colorA[rowBase0 + size_t(column.second)],
                 &colorA[rowBase1 + size_t(column.first)], &colorA[rowBase1 + size_t(column.second)]},
                {&colorB[rowBase0 + size_t(column.first)], &colorB[rowBase0 + size_t(column.second)],
                 &colorB[rowBase1 + size_t(column.first)], &colorB[rowBase1 + size_t(column.second)]}};
            // The four weights add up to the block's area. At 4 bpp, fx = 1 and fy = 2 give 6, 2,
            // 6 and 2, which is 16.
            const int wp = (blockWidth - fx) * (blockHeight - fy), wq = fx * (blockHeight - fy);
            const int wr = (blockWidth - fx) * fy, ws = fx * fy;
            int ends[2][4];
            for (int e = 0; e < 2; ++e)
            {
                const PvrColor& p = *corners[e][0];
                const PvrColor& q = *corners[e][1];
                const PvrColor& r = *corners[e][2];
                const PvrColor& t = *corners[e][3];
                const int red = ((wp * p.r + wq * q.r + wr * r.r + ws * t.r) << 3) >> weightShift;
                const int green = ((wp * p.g + wq * q.g + wr * r.g + ws * t.g) << 3) >> weightShift;
                const int blue = ((wp * p.b + wq * q.b + wr * r.b + ws * t.b) << 3) >> weightShift;
                const int alpha = ((wp * p.a + wq * q.a + wr * r.a + ws * t.a) << 4) >> weightShift;
                // Repeating the high bits makes full values reach 255: a colour of 31 arrives here
                // as 248 and gains 7, an alpha of 15 arrives as 240 and gains 15.
                ends[e][0] = red + (red >> 5);
                ends[e][1] = green + (green >> 5);
                ends[e][2] = blue + (blue >> 5);
                ends[e][3] = alpha + (alpha >> 4);
            }
            const int w = weightRow[column.gridIndex];
            // Blends from A to B in eighths, dropping the remainder: 100 and 200 at weight 3 give
            // 1100 >> 3 = 137.
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(std::clamp((w * (ends[1][c] - ends[0][c]) + 8 * ends[0][c]) >> 3, 0, 255));
            // Must follow the blend, which writes alpha too; the mixed colour is kept.
            if (punchRow[column.gridIndex])
                out[3] = 0;
        }
    }
}
