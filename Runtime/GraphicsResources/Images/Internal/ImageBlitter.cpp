/*
 * Copies, converts and scales integer images by choosing one row function per blit and calling it
 * row by row. BlitImageBuffer turns layouts, sizes and mode into kind bits, does plain copies
 * itself and passes the remaining half or float blits to BlitFloatImage. PrepareBlitter then picks
 * a fixed routine if there is one, or else a generic one, most of which are driven by
 * shift-and-mask maps, and RunBlitter steps through the rows. A state must be run on buffers with
 * the layouts it was prepared for, since the chosen function has the pixel sizes built in.
 */
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"

#include "Runtime/GraphicsResources/Images/Internal/PixelAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

// ---- records ----

ImageBuffer::ImageBuffer(uint32_t w, uint32_t h, const PixelFormatDescription& layout)
    : width(w), height(h), description(layout)
{
    const uint64_t row = uint64_t(w) * layout.BytesPerPixel();
    // a row the record cannot describe gets no pixels; callers test data
    if (row == 0 || row > uint64_t(INT32_MAX) || h == 0)
        return;
    rowBytes = int32_t(row);
    data = static_cast<uint8_t*>(GlobalOperatorNewArray(layout.BytesPerPixel() + size_t(row) * h));
    // Stays false for views and for buffers that got no pixels, so the destructor releases just
    // what this constructor allocated.
    m_Owned = data != nullptr;
}

ImageBuffer::~ImageBuffer()
{
    if (m_Owned)
        GlobalOperatorDeleteArray(data);
}

// Call this on a buffer that owns no pixels: it replaces data but not m_Owned, so an owning
// buffer's destructor would release the referenced image's memory.
void ImageBuffer::InitFromReference(const ImageReference& reference)
{
    width = uint32_t(std::max(reference.GetWidth(), 0));
    height = uint32_t(std::max(reference.GetHeight(), 0));
    rowBytes = reference.GetRowBytes();
    description = PixelFormatDescription::FromTextureFormat(reference.GetFormat());
    data = reference.GetImageData();
}

// ---- shared tables ----

const LuminanceTable& GetLuminanceTable()
{
    static const LuminanceTable table = []
    {
        LuminanceTable t{};
        for (int i = 0; i < 256; ++i)
        {
            const float v = float(i);
            // Each product is truncated on its own. For 255 they are 29, 149 and 76, so the sum of
            // three entries is at most 254 and fits a byte without clamping.
            t.entry[i][0] = uint8_t(v * 0.114f);
            t.entry[i][1] = uint8_t(v * 0.587f);
            t.entry[i][2] = uint8_t(v * 0.299f);
            t.entry[i][3] = 0;
        }
        return t;
    }();
    return table;
}

namespace
{
using KnownLayoutTable = std::array<PixelFormatDescription, kKnownLayoutCount>;

// A layout's position here is its KnownLayout value: FindKnownLayout casts the index and
// GetKnownLayoutDescription indexes with the enum, so both lists must keep the same order.
const KnownLayoutTable& KnownLayouts()
{
    static const KnownLayoutTable layouts = {
        PixelFormatDescription::Luminance(0xff, 0),
        PixelFormatDescription(8, 0xe0, 0x1c, 0x03, 0, kPixelFormatInteger),
        PixelFormatDescription(16, 0xf800, 0x07e0, 0x001f, 0, kPixelFormatInteger),
        PixelFormatDescription(24, 0xff0000, 0x00ff00, 0x0000ff, 0, kPixelFormatInteger),
        PixelFormatDescription(16, 0x7c00, 0x03e0, 0x001f, 0x8000, kPixelFormatInteger),
        PixelFormatDescription(16, 0x0f00, 0x00f0, 0x000f, 0xf000, kPixelFormatInteger),
        PixelFormatDescription(32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, kPixelFormatInteger),
        PixelFormatDescription(24, 0x0000ff, 0x00ff00, 0xff0000, 0, kPixelFormatInteger),
        PixelFormatDescription(32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, kPixelFormatInteger),
        PixelFormatDescription(16, 0xf000, 0x0f00, 0x00f0, 0x000f, kPixelFormatInteger),
    };
    return layouts;
}

// Channels aligned at their most significant bits; no bit replication.
ChannelMap AlignedChannelMap(uint32_t sourceMask, uint32_t destinationMask)
{
    ChannelMap map;
    if (sourceMask == 0 || destinationMask == 0)
        return map;
    // From 0xf800 to 0x00ff0000 the top bits are 15 and 23, so the shift is 8 to the left and the
    // mask 0xf80000: a full 31 becomes 0xf8. The other way the shift is 8 to the right and the low
    // three bits are dropped.
    const int shift = int(MaskTopBit(destinationMask)) - int(MaskTopBit(sourceMask));
    map.leftShift = shift >= 1 ? uint32_t(shift) : 0;
    map.rightShift = shift >= 1 ? 0 : uint32_t(-shift);
    map.mask = destinationMask & ((sourceMask >> map.rightShift) << map.leftShift);
    return map;
}

// The channel placed at the top of a byte; the mask is the read side (grey) or, for the bilinear
// filter, the channel's bits on the way back into the pixel.
ChannelMap ExtractionMap(uint32_t sourceMask, bool forFilter)
{
    ChannelMap map;
    if (sourceMask == 0)
        return map;
    // The mask 0x07e0 has top bit 10, giving a right shift of 3. The read mask is then 0xfc, the
    // channel within the byte, while the filter's mask is 0x07e0, its place in the pixel.
    const int shift = 7 - int(MaskTopBit(sourceMask));
    map.leftShift = shift >= 1 ? uint32_t(shift) : 0;
    map.rightShift = shift >= 1 ? 0 : uint32_t(-shift);
    map.mask = forFilter ? sourceMask & ((0xffu >> map.leftShift) << map.rightShift)
                         : 0xffu & ((sourceMask >> map.rightShift) << map.leftShift);
    return map;
}

ChannelMap GreyDestinationMap(uint32_t greyMask)
{
    ChannelMap map;
    if (greyMask == 0)
        return map;
    // The input is a grey byte rather than a pixel, so no source mask is involved. With a mask of
    // 0x0f, t is 4 and the byte moves right by 4, turning 254 into 15.
    const uint32_t t = uint32_t(MaskTopBit(greyMask)) + 1;
    map.leftShift = t > 8 ? t - 8 : 0;
    map.rightShift = t > 8 ? 0 : 8 - t;
    map.mask = greyMask & ((0xffu >> map.rightShift) << map.leftShift);
    return map;
}

// ---- nearest-neighbour copier (kind 1) ----

template <uint32_t Bytes>
void NearestCopyRow(const BlitterState&, const BlitRow& row)
{
    const uint8_t* const source = row.source;
    const uint32_t count = row.count;
    const uint32_t step = row.xStep;
    uint32_t x = row.xStart;
    uint8_t* out = row.destination;
    for (uint32_t k = 0; k < count; ++k, x += step, out += Bytes)
        std::memcpy(out, source + size_t(x >> 16) * Bytes, Bytes);
}

// ---- generic converters (kinds 2 and 3) ----

template <uint32_t SourceBytes, uint32_t DestinationBytes, bool Grey, bool Scaled>
void GenericConvertRow(const BlitterState& state, const BlitRow& row)
{
    // locals: the row writes bytes, which could otherwise alias the state
    const ChannelMap red = state.red, green = state.green, blue = state.blue, alpha = state.alpha, grey = state.grey;
    const uint32_t fillBits = state.fillBits;
    const LuminanceTable& luminance = GetLuminanceTable();
    const uint8_t* const source = row.source;
    uint8_t* out = row.destination;
    const uint32_t count = row.count;
    const uint32_t step = row.xStep;
    uint32_t x = row.xStart;
    for (uint32_t k = 0; k < count; ++k, out += DestinationBytes)
    {
        const uint8_t* in;
        if constexpr (Scaled)
        {
            in = source + size_t(x >> 16) * SourceBytes;
            x += step;
        }
        else
        {
            in = source + size_t(k) * SourceBytes;
        }
        const uint32_t v = LoadPixel<SourceBytes>(in);
        uint32_t result;
        if constexpr (Grey)
        {
            // The colour maps leave each channel at the top of a byte, so the results are valid
            // table indices. A grey source feeds the same byte to all three columns: 128 gives 14
            // + 75 + 38 = 127.
            const uint32_t value = uint32_t(luminance.entry[blue.Apply(v)][0]) + luminance.entry[green.Apply(v)][1] +
                                   luminance.entry[red.Apply(v)][2];
            result = grey.Apply(value) | alpha.Apply(v) | fillBits;
        }
        else
        {
            result = fillBits | red.Apply(v) | green.Apply(v) | blue.Apply(v) | alpha.Apply(v);
        }
        StorePixel<DestinationBytes>(out, result);
    }
}

template <uint32_t SourceBytes, bool Grey, bool Scaled>
constexpr std::array<BlitRowFunction, 4> GenericConvertersFrom()
{
    return {&GenericConvertRow<SourceBytes, 1, Grey, Scaled>, &GenericConvertRow<SourceBytes, 2, Grey, Scaled>,
            &GenericConvertRow<SourceBytes, 3, Grey, Scaled>, &GenericConvertRow<SourceBytes, 4, Grey, Scaled>};
}

template <bool Grey, bool Scaled>
constexpr std::array<std::array<BlitRowFunction, 4>, 4> GenericConverters()
{
    return {GenericConvertersFrom<1, Grey, Scaled>(), GenericConvertersFrom<2, Grey, Scaled>(),
            GenericConvertersFrom<3, Grey, Scaled>(), GenericConvertersFrom<4, Grey, Scaled>()};
}

// [grey][scaled][source bytes - 1][destination bytes - 1]
constexpr std::array<std::array<std::array<BlitRowFunction, 4>, 4>, 4> kGenericConverters = {
    GenericConverters<false, false>(), GenericConverters<false, true>(), GenericConverters<true, false>(),
    GenericConverters<true, true>()};

// ---- generic bilinear filter (kind 5) ----

uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t fraction)
{
    // With byte inputs and a fraction of at most 0xffff the sum fits in 24 bits. The weights add
    // up to 0x10000, so equal inputs come back unchanged; otherwise the result is rounded down, 0
    // and 255 at half way giving 127.
    return (a * (0x10000u - fraction) + b * fraction) >> 16;
}

template <uint32_t Bytes, int Channels>
void GenericBilinearRow(const BlitterState& state, const BlitRow& row)
{
    // the present channels, copied out of the state (the row writes bytes)
    ChannelMap channels[4];
    // Absent channels are dropped once per row, so the pixel loop tests no masks. Pixel bits that
    // belong to no channel are written as 0.
    int present = 0;
    const ChannelMap* candidates[4] = {&state.grey, &state.alpha, nullptr, nullptr};
    if constexpr (Channels == 4)
    {
        candidates[0] = &state.red;
        candidates[1] = &state.green;
        candidates[2] = &state.blue;
        candidates[3] = &state.alpha;
    }
    for (int c = 0; c < Channels; ++c)
        if (candidates[c]->mask != 0)
            channels[present++] = *candidates[c];

    const uint32_t fy = row.yFraction;
    ForEachBilinearPixel<Bytes>(row, [&](uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t x) {
        const uint32_t fx = x & 0xffffu;
        uint32_t result = 0;
        for (int c = 0; c < present; ++c)
        {
            const ChannelMap& map = channels[c];
            // Extract8 does not apply the mask, so bits of a lower neighbour can sit below the
            // channel in the byte; the final masking drops them.
            const uint32_t upper = Lerp16(map.Extract8(ul), map.Extract8(ur), fx);
            const uint32_t lower = Lerp16(map.Extract8(ll), map.Extract8(lr), fx);
            const uint32_t value = Lerp16(upper, lower, fy);
            // The shifts swap roles to undo Extract8. A channel with mask 0x1f was moved left by 3
            // for the blend, so its value moves right by 3 here.
            result |= map.mask & ((value >> map.leftShift) << map.rightShift);
        }
        return result;
    });
}

// The generic filter for layouts whose channels fill every byte of the pixel (RGBA32, ARGB32, RGB24
// and the like): the same 16-bit weights, two bytes per 64-bit word in 32-bit lanes, which a weighted
// sum (below 2^24) never overflows, so the result equals the per-channel one.
inline uint64_t Lerp16Lanes(uint64_t a, uint64_t b, uint64_t fraction)
{
    // After the shift, the upper lane's 16 fraction bits lie in bits 16 to 31, just above the
    // lower lane's result. The mask clears them and leaves one byte per lane.
    return ((a * (0x10000u - fraction) + b * fraction) >> 16) & 0x000000ff000000ffull;
}

inline uint64_t EvenBytes(uint32_t v)
{
    // 0xAABBCCDD gives 0xDD in the low lane and 0xBB in the high one; OddBytes takes 0xCC and
    // 0xAA. The empty bits above each byte are the room the weighted sums need.
    return (v & 0xffu) | uint64_t((v >> 16) & 0xffu) << 32;
}

inline uint64_t OddBytes(uint32_t v)
{
    return ((v >> 8) & 0xffu) | uint64_t(v >> 24) << 32;
}

template <uint32_t Bytes>
void WholeByteBilinearRow(const BlitterState&, const BlitRow& row)
{
    const uint64_t fy = row.yFraction;
    ForEachBilinearPixel<Bytes>(row, [fy](uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t x) {
        const uint64_t fx = x & 0xffffu;
        const uint64_t even = Lerp16Lanes(Lerp16Lanes(EvenBytes(ul), EvenBytes(ur), fx),
                                          Lerp16Lanes(EvenBytes(ll), EvenBytes(lr), fx), fy);
        const uint64_t odd = Lerp16Lanes(Lerp16Lanes(OddBytes(ul), OddBytes(ur), fx),
                                         Lerp16Lanes(OddBytes(ll), OddBytes(lr), fx), fy);
        return uint32_t(even & 0xffu) | uint32_t(odd & 0xffu) << 8 | uint32_t(even >> 32) << 16 |
               uint32_t(odd >> 32) << 24;
    });
}

// Colour layouts of 3 or 4 bytes whose channels are whole bytes covering the pixel.
bool FillsWholeBytes(const PixelFormatDescription& layout)
{
    const uint32_t bytes = layout.BytesPerPixel();
    if (layout.IsLuminance() || (bytes != 3 && bytes != 4))
        return false;
    uint32_t covered = 0;
    for (const uint32_t mask : {layout.redMask, layout.greenMask, layout.blueMask, layout.alphaMask})
    {
        if (mask == 0)
            continue;
        // The zero test above must come first, since __builtin_ctz is undefined for 0.
        const uint32_t low = uint32_t(__builtin_ctz(mask));
        if (low % 8 != 0 || mask != 0xffu << low || (covered & mask) != 0)
            return false;
        covered |= mask;
    }
    // An uncovered byte, such as the spare one of a 32-bit layout without alpha, rules the layout
    // out: GenericBilinearRow writes 0 there, while WholeByteBilinearRow would blend its contents.
    return covered == (bytes == 4 ? 0xffffffffu : 0x00ffffffu);
}

// colour layouts filter red, green, blue and alpha; luminance layouts grey and alpha
constexpr std::array<BlitRowFunction, 4> kGenericBilinear = {
    &GenericBilinearRow<1, 4>, &GenericBilinearRow<2, 4>, &GenericBilinearRow<3, 4>, &GenericBilinearRow<4, 4>};
constexpr std::array<BlitRowFunction, 4> kGenericBilinearGrey = {
    &GenericBilinearRow<1, 2>, &GenericBilinearRow<2, 2>, &GenericBilinearRow<3, 2>, &GenericBilinearRow<4, 2>};
constexpr std::array<BlitRowFunction, 4> kNearestCopiers = {&NearestCopyRow<1>, &NearestCopyRow<2>,
                                                            &NearestCopyRow<3>, &NearestCopyRow<4>};

void BuildConvertMaps(BlitterState& state, const PixelFormatDescription& destination,
                      const PixelFormatDescription& source)
{
    // a luminance source supplies its grey for all three colours
    const uint32_t sourceRed = source.IsLuminance() ? source.GreyMask() : source.redMask;
    const uint32_t sourceGreen = source.IsLuminance() ? source.GreyMask() : source.greenMask;
    const uint32_t sourceBlue = source.IsLuminance() ? source.GreyMask() : source.blueMask;
    if (destination.IsLuminance())
    {
        state.red = ExtractionMap(sourceRed, false);
        state.green = ExtractionMap(sourceGreen, false);
        state.blue = ExtractionMap(sourceBlue, false);
        state.grey = GreyDestinationMap(destination.GreyMask());
    }
    else
    {
        state.red = AlignedChannelMap(sourceRed, destination.redMask);
        state.green = AlignedChannelMap(sourceGreen, destination.greenMask);
        state.blue = AlignedChannelMap(sourceBlue, destination.blueMask);
    }
    state.alpha = AlignedChannelMap(source.alphaMask, destination.alphaMask);
    // Alpha that the source lacks is filled with ones, 0xf000 for an ARGB4444 destination. The
    // alpha map is empty in that case, so the converters can OR both into the pixel.
    state.fillBits = source.alphaMask == 0 ? destination.alphaMask : 0;
}

// One layout serves for reading and writing, because the filter runs between equal layouts. For
// luminance the colour maps stay empty, and its row function looks at grey and alpha alone.
void BuildFilterMaps(BlitterState& state, const PixelFormatDescription& layout)
{
    if (layout.IsLuminance())
    {
        state.grey = ExtractionMap(layout.GreyMask(), true);
    }
    else
    {
        state.red = ExtractionMap(layout.redMask, true);
        state.green = ExtractionMap(layout.greenMask, true);
        state.blue = ExtractionMap(layout.blueMask, true);
    }
    state.alpha = ExtractionMap(layout.alphaMask, true);
}
} // namespace

KnownLayout FindKnownLayout(const PixelFormatDescription& description)
{
    const KnownLayoutTable& layouts = KnownLayouts();
    for (int i = 0; i < kKnownLayoutCount; ++i)
        if (layouts[size_t(i)] == description)
            return KnownLayout(i);
    return kKnownLayoutNone;
}

// kKnownLayoutNone is -1 and must be ruled out before the call, because it would index outside the
// table.
const PixelFormatDescription& GetKnownLayoutDescription(KnownLayout layout)
{
    return KnownLayouts()[size_t(layout)];
}

// Both sizes must be non-zero, as BlitImageBuffer checks before any blit: destinationSize is a
// divisor, and sourceSize - 1 would wrap.
void ComputeBlitAxis(uint32_t sourceSize, uint32_t destinationSize, bool bilinear, uint32_t& start, uint32_t& step)
{
    if (bilinear && destinationSize >= sourceSize)
    {
        // Enlarging 2 pixels to 4 gives 0x10000 / 3 = 0x5555, so the last sample sits at 0xffff;
        // rounding down keeps it from passing the last source pixel. For one pixel to one, the
        // divisor is 1 instead of 0 and the step is 0.
        step = ((sourceSize - 1) << 16) / (destinationSize > 1 ? destinationSize - 1 : 1);
        start = 0;
    }
    else if (bilinear)
    {
        step = (sourceSize << 16) / destinationSize;
        // Shrinking 4 pixels to 2 gives step 0x20000 and start 0x8000, an equal blend of pixels 0
        // and 1, then of 2 and 3. The step is at least 0x10000 in this branch, so the subtraction
        // cannot wrap.
        start = step / 2 - 0x8000u;
    }
    else
    {
        step = (sourceSize << 16) / destinationSize;
        // 4 pixels to 2 start at 0x10000 and pick 1 and 3; 2 to 4 start at 0x4000 with step 0x8000
        // and pick 0, 0, 1, 1.
        start = step / 2;
    }
}

void PrepareBlitter(BlitterState& state, const PixelFormatDescription& destination,
                    const PixelFormatDescription& source, int kind, bool useFixedRoutines)
{
    state = BlitterState();
    // The row functions handle a pixel as one 32-bit word, so wider ones are turned away. The
    // reset state has a null row, which RunBlitter takes as nothing to do.
    if (destination.BitsPerPixel() > 32 || source.BitsPerPixel() > 32)
        return;
    state.kind = kind;
    state.destination = destination;
    state.source = source;
    const KnownLayout sourceLayout = useFixedRoutines ? FindKnownLayout(source) : kKnownLayoutNone;
    const KnownLayout destinationLayout = useFixedRoutines ? FindKnownLayout(destination) : kKnownLayoutNone;
    const uint32_t sourceBytes = source.BytesPerPixel();
    const uint32_t destinationBytes = destination.BytesPerPixel();
    const bool bytesInRange = sourceBytes >= 1 && sourceBytes <= 4 && destinationBytes >= 1 && destinationBytes <= 4;
    switch (kind)
    {
    case kBlitKindScale:
        if (bytesInRange)
            state.row = kNearestCopiers[sourceBytes - 1];
        break;
    case kBlitKindConvert:
    case kBlitKindConvert | kBlitKindScale:
    {
        const bool scaled = (kind & kBlitKindScale) != 0;
        if (sourceLayout != kKnownLayoutNone && destinationLayout != kKnownLayoutNone)
            state.row = GetFixedConvertRoutine(sourceLayout, destinationLayout, scaled);
        if (state.row || !bytesInRange)
            break;
        BuildConvertMaps(state, destination, source);
        // Must match the order of kGenericConverters: colour, colour scaled, grey, grey scaled.
        const size_t table = (destination.IsLuminance() ? 2 : 0) + (scaled ? 1 : 0);
        state.row = kGenericConverters[table][sourceBytes - 1][destinationBytes - 1];
        break;
    }
    // This filter works within one layout. A kind that also has the convert bit matches no case
    // and leaves row null.
    case kBlitKindScale | kBlitKindBilinear:
        if (sourceLayout != kKnownLayoutNone)
            state.row = GetFixedBilinearRoutine(sourceLayout);
        if (state.row || !bytesInRange)
            break;
        BuildFilterMaps(state, source);
        if (FillsWholeBytes(source))
            state.row = sourceBytes == 4 ? &WholeByteBilinearRow<4> : &WholeByteBilinearRow<3>;
        else
            state.row = source.IsLuminance() ? kGenericBilinearGrey[sourceBytes - 1] : kGenericBilinear[sourceBytes - 1];
        break;
    default:
        break;
    }
}

void RunBlitter(const BlitterState& state, const ImageBuffer& destination, const ImageBuffer& source)
{
    if (!state.row)
        return;
    BlitRow row;
    row.sourceColumns = source.width;
    if ((state.kind & kBlitKindScale) == 0)
    {
        const uint32_t rows = std::min(destination.height, source.height);
        row.count = std::min(destination.width, source.width);
        for (uint32_t y = 0; y < rows; ++y)
        {
            row.destination = destination.Row(y);
            row.source = source.Row(y);
            row.sourceLower = row.source;
            state.row(state, row);
        }
        return;
    }
    const bool bilinear = (state.kind & kBlitKindBilinear) != 0;
    uint32_t yStart = 0;
    uint32_t yStep = 0;
    ComputeBlitAxis(source.width, destination.width, bilinear, row.xStart, row.xStep);
    ComputeBlitAxis(source.height, destination.height, bilinear, yStart, yStep);
    row.count = destination.width;
    const uint8_t* lastSourceRow = source.Row(source.height - 1);
    for (uint32_t i = 0; i < destination.height; ++i)
    {
        // The high half of this 16.16 position selects the source row, and the low half becomes
        // yFraction, the weight of the row below.
        const uint32_t y = yStart + i * yStep;
        row.destination = destination.Row(i);
        row.source = source.Row(y >> 16);
        row.sourceLower = row.source + source.rowBytes;
        if (row.sourceLower > lastSourceRow)
            row.sourceLower = row.source;
        row.yFraction = y & 0xffffu;
        state.row(state, row);
    }
}

void BlitImageBuffer(const ImageBuffer& destination, const ImageBuffer& source, int mode)
{
    GetLuminanceTable();
    if (!destination.width || !destination.height || !destination.data || !source.width || !source.height ||
        !source.data)
        return;
    // The kind bits are disjoint, so adding them sets them. In copy mode no scaling bit is added
    // even when the sizes differ, and the blit then covers the area both images share.
    int kind = destination.description == source.description ? 0 : kBlitKindConvert;
    if (destination.width != source.width || destination.height != source.height)
    {
        if (mode == kImageBlitBilinear)
            kind += kBlitKindScale | kBlitKindBilinear;
        else if (mode == kImageBlitNearest)
            kind += kBlitKindScale;
    }
    if (kind == 0)
    {
        // Equal layouts need no work per pixel, and half or float images are copied here too
        // because this test precedes theirs. memmove permits a source row to overlap its
        // destination row.
        const uint32_t rows = std::min(destination.height, source.height);
        const size_t bytes = size_t(std::min(destination.width, source.width)) * destination.description.BytesPerPixel();
        for (uint32_t y = 0; y < rows; ++y)
            std::memmove(destination.Row(y), source.Row(y), bytes);
        return;
    }
    if (!destination.description.IsInteger() || !source.description.IsInteger())
    {
        BlitFloatImage(destination, source, mode);
        return;
    }
    // No row function both converts and filters, so a converting blit that asked for bilinear
    // scales by nearest neighbour instead: kind 7 becomes 3.
    if (kind & kBlitKindConvert)
        kind &= ~kBlitKindBilinear;
    BlitterState state;
    PrepareBlitter(state, destination.description, source.description, kind);
    RunBlitter(state, destination, source);
}
