#pragma once
// The blitter's working records: ImageBuffer (a record with its layout described), the per-blit
// state and the row routines chosen for it. Inner loops work on whole rows through one function
// pointer, in integer arithmetic with 16.16 fixed-point positions.

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/PixelFormatDescription.h"

#include <cstdint>

struct ImageBuffer
{
    ImageBuffer() = default;
    // A temporary image that owns bytesPerPixel + width x bytesPerPixel x height bytes (array
    // allocation), released by the destructor.
    ImageBuffer(uint32_t width, uint32_t height, const PixelFormatDescription& description);
    // A view of pixels owned elsewhere.
    ImageBuffer(uint32_t width, uint32_t height, int32_t rowBytes, const PixelFormatDescription& description,
                uint8_t* data)
        : width(width), height(height), rowBytes(rowBytes), description(description), data(data)
    {
    }
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    void InitFromReference(const ImageReference& reference);
    uint8_t* Row(uint32_t y) const { return data + ptrdiff_t(y) * rowBytes; }

    uint32_t width = 0;
    uint32_t height = 0;
    int32_t rowBytes = 0;
    PixelFormatDescription description;
    uint8_t* data = nullptr;

private:
    bool m_Owned = false;
};

// Blit kind bits.
enum BlitKindBits : int
{
    kBlitKindScale = 1,
    kBlitKindConvert = 2,
    kBlitKindBilinear = 4,
};

// mask & ((v >> rightShift) << leftShift). An absent channel has mask 0 (and no shift), so it gives
// 0 without a test in the inner loops; present channels always shift by less than 32.
struct ChannelMap
{
    uint32_t leftShift = 0;
    uint32_t rightShift = 0;
    uint32_t mask = 0;

    uint32_t Apply(uint32_t v) const { return mask & ((v >> rightShift) << leftShift); }
    // The channel placed at the top of a byte (the bilinear filter's read side).
    uint32_t Extract8(uint32_t v) const { return ((v >> rightShift) << leftShift) & 0xffu; }
};

struct BlitterState;

struct BlitRow
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;      // the upper source row when scaling
    const uint8_t* sourceLower = nullptr; // bilinear only
    uint32_t count = 0;
    uint32_t xStart = 0; // 16.16
    uint32_t xStep = 0;  // 16.16
    uint32_t yFraction = 0;
    uint32_t sourceColumns = 0; // where the bilinear filters stop taking a right-hand neighbour
};

using BlitRowFunction = void (*)(const BlitterState& state, const BlitRow& row);

struct BlitterState
{
    ChannelMap red;
    ChannelMap green;
    ChannelMap blue;
    ChannelMap alpha;
    ChannelMap grey; // luminance destinations only
    uint32_t fillBits = 0;
    PixelFormatDescription destination;
    PixelFormatDescription source;
    int kind = 0;
    BlitRowFunction row = nullptr;
};

// Grey of an 8-bit colour: entry[b][0] + entry[g][1] + entry[r][2] (white gives 254).
struct LuminanceTable
{
    uint8_t entry[256][4];
};
const LuminanceTable& GetLuminanceTable();

// The layouts that fixed routines exist for, in the order they are matched.
enum KnownLayout : int
{
    kKnownLayoutGrey8,
    kKnownLayoutR3G3B2,
    kKnownLayoutRGB565,
    kKnownLayoutBGR24,
    kKnownLayoutARGB1555,
    kKnownLayoutARGB4444,
    kKnownLayoutBGRA32,
    kKnownLayoutRGB24,
    kKnownLayoutRGBA32,
    kKnownLayoutRGBA4444,
    kKnownLayoutCount,
    kKnownLayoutNone = -1,
};
KnownLayout FindKnownLayout(const PixelFormatDescription& description);
const PixelFormatDescription& GetKnownLayoutDescription(KnownLayout layout);

// Fixed routines of one (source, destination) pair; null when the pair has none.
BlitRowFunction GetFixedConvertRoutine(KnownLayout source, KnownLayout destination, bool scaled);
BlitRowFunction GetFixedBilinearRoutine(KnownLayout layout);

// Any two records, any mode: the dispatch of the blitter.
void BlitImageBuffer(const ImageBuffer& destination, const ImageBuffer& source, int mode);
// Fills state for a kind; state.row stays null when nothing can do it. useFixedRoutines false keeps
// to the generic converters (for measuring them against the fixed ones).
void PrepareBlitter(BlitterState& state, const PixelFormatDescription& destination,
                    const PixelFormatDescription& source, int kind, bool useFixedRoutines = true);
// Runs a prepared blit over the rows of two buffers (the geometry of BlitImageBuffer).
void RunBlitter(const BlitterState& state, const ImageBuffer& destination, const ImageBuffer& source);

// Half and float images (either side): conversions and the RGBA float bilinear filter.
void BlitFloatImage(const ImageBuffer& destination, const ImageBuffer& source, int mode);
// Conversions without scaling over min(widths) x min(heights) pixels.
void ConvertIntegerToFloatImage(const ImageBuffer& destination, const ImageBuffer& source);
void ConvertFloatToIntegerImage(const ImageBuffer& destination, const ImageBuffer& source);
void ConvertFloatChannels(const ImageBuffer& destination, const ImageBuffer& source);
// False (with the error logged) when the two cannot be filtered.
bool BilinearBlitFloat(const ImageBuffer& destination, const ImageBuffer& source);

void FlipImageRows(const ImageBuffer& buffer);
// color is the BGRA32 word a << 24 | r << 16 | g << 8 | b.
void ClearImageBuffer(const ImageBuffer& buffer, uint32_t color, int flags);

// Sampling geometry along one axis (16.16): bilinear edge-aligned when enlarging, pixel centres
// when shrinking; nearest at pixel centres.
void ComputeBlitAxis(uint32_t sourceSize, uint32_t destinationSize, bool bilinear, uint32_t& start,
                     uint32_t& step);
