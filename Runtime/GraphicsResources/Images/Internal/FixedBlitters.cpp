// Row routines written for one pair of common layouts, generated from templates: channel positions
// are compile-time constants, so nothing is shifted through masks at run time. Each pair fixes its
// own rules (replicating or shifting narrow channels, what alpha becomes), and the scaled routine
// of a pair does not always follow the unscaled one's.
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/Internal/PixelAccess.h"

#include <array>

namespace
{
// Position of one channel inside the integer that LoadPixel returns: shift is its lowest bit, bits
// its width. ARGB1555 red, {10, 5}, occupies bits 10 to 14.
struct FixedChannel
{
    uint32_t shift;
    uint32_t bits; // 0: the layout has no such channel
};

// Passed as a template argument, so every shift and mask below is a constant in the instantiated
// routine. bytes is also the step from one pixel to the next.
struct FixedLayout
{
    uint32_t bytes;
    FixedChannel red;
    FixedChannel green;
    FixedChannel blue;
    FixedChannel alpha;
};

constexpr FixedLayout kR3G3B2{1, {5, 3}, {2, 3}, {0, 2}, {0, 0}};
constexpr FixedLayout kRGB565{2, {11, 5}, {5, 6}, {0, 5}, {0, 0}};
constexpr FixedLayout kBGR24{3, {16, 8}, {8, 8}, {0, 8}, {0, 0}};
constexpr FixedLayout kARGB1555{2, {10, 5}, {5, 5}, {0, 5}, {15, 1}};
constexpr FixedLayout kARGB4444{2, {8, 4}, {4, 4}, {0, 4}, {12, 4}};
constexpr FixedLayout kBGRA32{4, {16, 8}, {8, 8}, {0, 8}, {24, 8}};
constexpr FixedLayout kRGB24{3, {0, 8}, {8, 8}, {16, 8}, {0, 0}};
constexpr FixedLayout kRGBA32{4, {0, 8}, {8, 8}, {16, 8}, {24, 8}};
// Same channel widths as kARGB4444, but alpha sits in the lowest four bits and red in the highest,
// so the two cannot stand in for each other.
constexpr FixedLayout kRGBA4444{2, {12, 4}, {8, 4}, {4, 4}, {0, 4}};

// Align: narrower keeps the top bits, wider puts the bits at the top with zeros below (truncate,
// shift and copy of the tables). Replicate: wider repeats the bits below (0x1f -> 0xff).
enum class ColourRule
{
    Align,
    Replicate,
};

// Chosen apart from the colour rule, because a pair may truncate its colours and still have to
// invent, drop or spread alpha. Align and Replicate read the source's alpha and so need a source
// layout that has one.
enum class AlphaRule
{
    None,      // the destination has no alpha
    Opaque,    // all ones
    Align,     // top bits (a 1-bit destination takes the top bit)
    Replicate, // repeated (a 1-bit source gives all ones or 0)
};

template <uint32_t SourceBits, uint32_t DestinationBits, bool Replicate>
inline uint32_t ConvertChannel(uint32_t x)
{
    // Equal widths also come here and shift by 0, leaving the value unchanged. Narrowing drops low
    // bits without rounding: 8-bit 0xFF becomes 5-bit 0x1F, and so does 0xF8.
    if constexpr (DestinationBits <= SourceBits)
    {
        return x >> (SourceBits - DestinationBits);
    }
    else
    {
        // Each pass doubles the number of filled bits. One bit widened to eight goes 0x80, 0xC0,
        // 0xF0, 0xFF; five bits need a single pass, 0xF8 to 0xFF. SourceBits must be at least 1
        // with Replicate, as doubling 0 would never end the loop.
        uint32_t result = x << (DestinationBits - SourceBits);
        if constexpr (Replicate)
            for (uint32_t bits = SourceBits; bits < DestinationBits; bits *= 2)
                result |= result >> bits;
        return result;
    }
}

template <FixedChannel C>
inline uint32_t ChannelOf(uint32_t v)
{
    return (v >> C.shift) & ((1u << C.bits) - 1u);
}

// The converted value is never wider than To.bits, so it needs no mask after the shift and cannot
// spill into a neighbouring channel when the results are combined with OR.
template <FixedChannel From, FixedChannel To, bool Replicate>
inline uint32_t MoveChannel(uint32_t v)
{
    return ConvertChannel<From.bits, To.bits, Replicate>(ChannelOf<From>(v)) << To.shift;
}

// RGB565 0xF800 to BGRA32 with Align and Opaque: red 31 becomes 0xF8 at bit 16, green and blue are
// 0, alpha adds 0xFF000000, and the result is 0xFFF80000. With AlphaRule::None nothing is added.
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
inline uint32_t ConvertFixedPixel(uint32_t v)
{
    constexpr bool replicate = Colour == ColourRule::Replicate;
    uint32_t out = MoveChannel<Source.red, Destination.red, replicate>(v) |
                   MoveChannel<Source.green, Destination.green, replicate>(v) |
                   MoveChannel<Source.blue, Destination.blue, replicate>(v);
    if constexpr (Alpha == AlphaRule::Opaque)
        out |= ((1u << Destination.alpha.bits) - 1u) << Destination.alpha.shift;
    else if constexpr (Alpha == AlphaRule::Align || Alpha == AlphaRule::Replicate)
        out |= MoveChannel<Source.alpha, Destination.alpha, Alpha == AlphaRule::Replicate>(v);
    return out;
}

// The blitter state goes unused because the template arguments already hold everything about both
// layouts; the parameter is there to match BlitRowFunction.
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
void FixedConvertRow(const BlitterState&, const BlitRow& row)
{
    // locals throughout: the row writes bytes, which could otherwise alias the row record
    const uint8_t* in = row.source;
    uint8_t* out = row.destination;
    const uint32_t count = row.count;
    for (uint32_t k = 0; k < count; ++k, in += Source.bytes, out += Destination.bytes)
        StorePixel<Destination.bytes>(out, ConvertFixedPixel<Source, Destination, Colour, Alpha>(
                                               LoadPixel<Source.bytes>(in)));
}

// Nearest-neighbour row: x is a 16.16 fixed-point source column whose fraction is dropped. From 0
// with step 0x18000 (1.5) the columns read are 0, 1, 3 and 4. There is no bounds check, so xStart
// and xStep must keep every column inside the source row.
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
void FixedConvertScaledRow(const BlitterState&, const BlitRow& row)
{
    const uint8_t* const source = row.source;
    const uint32_t count = row.count;
    const uint32_t step = row.xStep;
    uint32_t x = row.xStart;
    uint8_t* out = row.destination;
    for (uint32_t k = 0; k < count; ++k, x += step, out += Destination.bytes)
        StorePixel<Destination.bytes>(out, ConvertFixedPixel<Source, Destination, Colour, Alpha>(
                                               LoadPixel<Source.bytes>(source + size_t(x >> 16) * Source.bytes)));
}

// Naming one of these with a set of arguments instantiates the routine and yields its address as a
// constant, which lets the whole table be constexpr.
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
constexpr BlitRowFunction kUnscaled = &FixedConvertRow<Source, Destination, Colour, Alpha>;
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
constexpr BlitRowFunction kScaled = &FixedConvertScaledRow<Source, Destination, Colour, Alpha>;

// The unscaled routine is set in every entry of the table, while the scaled one may be null.
struct FixedPair
{
    KnownLayout source;
    KnownLayout destination;
    BlitRowFunction unscaled;
    BlitRowFunction scaled; // null: the scaled blit takes the generic converter
};

constexpr ColourRule kAlign = ColourRule::Align;
constexpr ColourRule kReplicate = ColourRule::Replicate;

// A pair whose scaled routine follows the unscaled one's rules.
template <FixedLayout Source, FixedLayout Destination, ColourRule Colour, AlphaRule Alpha>
constexpr FixedPair Same(KnownLayout source, KnownLayout destination)
{
    return {source, destination, kUnscaled<Source, Destination, Colour, Alpha>,
            kScaled<Source, Destination, Colour, Alpha>};
}

// Each source and destination pair appears once, so the order of entries does not affect the
// lookup. Entries spelled out as FixedPair are those whose scaled routine differs or is null. Full
// RGB565 red turns into 255 in BGR24 unscaled but 248 scaled; BGRA32 alpha 0x40 gives ARGB1555
// alpha 0 unscaled but 1 scaled. Making such an entry use Same would change the pixels of one of
// the two blits.
constexpr std::array kFixedPairs = {
    Same<kR3G3B2, kRGB565, kAlign, AlphaRule::None>(kKnownLayoutR3G3B2, kKnownLayoutRGB565),
    Same<kR3G3B2, kBGR24, kAlign, AlphaRule::None>(kKnownLayoutR3G3B2, kKnownLayoutBGR24),
    Same<kR3G3B2, kARGB1555, kAlign, AlphaRule::Opaque>(kKnownLayoutR3G3B2, kKnownLayoutARGB1555),
    Same<kR3G3B2, kARGB4444, kAlign, AlphaRule::Opaque>(kKnownLayoutR3G3B2, kKnownLayoutARGB4444),
    Same<kR3G3B2, kBGRA32, kAlign, AlphaRule::Opaque>(kKnownLayoutR3G3B2, kKnownLayoutBGRA32),

    Same<kRGB565, kR3G3B2, kAlign, AlphaRule::None>(kKnownLayoutRGB565, kKnownLayoutR3G3B2),
    FixedPair{kKnownLayoutRGB565, kKnownLayoutBGR24, kUnscaled<kRGB565, kBGR24, kReplicate, AlphaRule::None>,
              kScaled<kRGB565, kBGR24, kAlign, AlphaRule::None>},
    Same<kRGB565, kARGB1555, kAlign, AlphaRule::Opaque>(kKnownLayoutRGB565, kKnownLayoutARGB1555),
    Same<kRGB565, kARGB4444, kAlign, AlphaRule::Opaque>(kKnownLayoutRGB565, kKnownLayoutARGB4444),
    Same<kRGB565, kBGRA32, kAlign, AlphaRule::Opaque>(kKnownLayoutRGB565, kKnownLayoutBGRA32),
    FixedPair{kKnownLayoutRGB565, kKnownLayoutRGB24, kUnscaled<kRGB565, kRGB24, kReplicate, AlphaRule::None>,
              nullptr},

    Same<kBGR24, kR3G3B2, kAlign, AlphaRule::None>(kKnownLayoutBGR24, kKnownLayoutR3G3B2),
    Same<kBGR24, kRGB565, kAlign, AlphaRule::None>(kKnownLayoutBGR24, kKnownLayoutRGB565),
    Same<kBGR24, kARGB1555, kAlign, AlphaRule::Opaque>(kKnownLayoutBGR24, kKnownLayoutARGB1555),
    Same<kBGR24, kARGB4444, kAlign, AlphaRule::Opaque>(kKnownLayoutBGR24, kKnownLayoutARGB4444),
    Same<kBGR24, kBGRA32, kAlign, AlphaRule::Opaque>(kKnownLayoutBGR24, kKnownLayoutBGRA32),

    Same<kARGB1555, kR3G3B2, kAlign, AlphaRule::None>(kKnownLayoutARGB1555, kKnownLayoutR3G3B2),
    Same<kARGB1555, kRGB565, kAlign, AlphaRule::None>(kKnownLayoutARGB1555, kKnownLayoutRGB565),
    Same<kARGB1555, kBGR24, kAlign, AlphaRule::None>(kKnownLayoutARGB1555, kKnownLayoutBGR24),
    Same<kARGB1555, kARGB4444, kAlign, AlphaRule::Replicate>(kKnownLayoutARGB1555, kKnownLayoutARGB4444),
    Same<kARGB1555, kBGRA32, kAlign, AlphaRule::Replicate>(kKnownLayoutARGB1555, kKnownLayoutBGRA32),

    Same<kARGB4444, kR3G3B2, kAlign, AlphaRule::None>(kKnownLayoutARGB4444, kKnownLayoutR3G3B2),
    Same<kARGB4444, kRGB565, kAlign, AlphaRule::None>(kKnownLayoutARGB4444, kKnownLayoutRGB565),
    Same<kARGB4444, kBGR24, kAlign, AlphaRule::None>(kKnownLayoutARGB4444, kKnownLayoutBGR24),
    Same<kARGB4444, kARGB1555, kAlign, AlphaRule::Align>(kKnownLayoutARGB4444, kKnownLayoutARGB1555),
    FixedPair{kKnownLayoutARGB4444, kKnownLayoutBGRA32,
              kUnscaled<kARGB4444, kBGRA32, kReplicate, AlphaRule::Replicate>,
              kScaled<kARGB4444, kBGRA32, kAlign, AlphaRule::Replicate>},
    FixedPair{kKnownLayoutARGB4444, kKnownLayoutRGBA32,
              kUnscaled<kARGB4444, kRGBA32, kReplicate, AlphaRule::Replicate>, nullptr},

    Same<kBGRA32, kR3G3B2, kAlign, AlphaRule::None>(kKnownLayoutBGRA32, kKnownLayoutR3G3B2),
    Same<kBGRA32, kRGB565, kAlign, AlphaRule::None>(kKnownLayoutBGRA32, kKnownLayoutRGB565),
    Same<kBGRA32, kBGR24, kAlign, AlphaRule::None>(kKnownLayoutBGRA32, kKnownLayoutBGR24),
    FixedPair{kKnownLayoutBGRA32, kKnownLayoutARGB1555, kUnscaled<kBGRA32, kARGB1555, kAlign, AlphaRule::Align>,
              kScaled<kBGRA32, kARGB1555, kAlign, AlphaRule::Opaque>},
    FixedPair{kKnownLayoutBGRA32, kKnownLayoutARGB4444, kUnscaled<kBGRA32, kARGB4444, kAlign, AlphaRule::Align>,
              kScaled<kBGRA32, kARGB4444, kAlign, AlphaRule::Opaque>},

    FixedPair{kKnownLayoutRGBA4444, kKnownLayoutBGRA32,
              kUnscaled<kRGBA4444, kBGRA32, kReplicate, AlphaRule::Replicate>, nullptr},
    FixedPair{kKnownLayoutRGBA4444, kKnownLayoutRGBA32,
              kUnscaled<kRGBA4444, kRGBA32, kReplicate, AlphaRule::Replicate>, nullptr},
};

// ---- bilinear filters: weights from the top bits of the fractions ----

template <FixedChannel C, uint32_t WeightBits>
inline uint32_t FilterChannel(uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t wx, uint32_t wy)
{
    // The two weights of each step add up to n, so equal samples come out unchanged. With 5 weight
    // bits, samples 10 and 20 and wx 16 give (160 + 320) >> 5 = 15. Each of the three steps rounds
    // down on its own, so merging them into one sum could change results.
    constexpr uint32_t n = 1u << WeightBits;
    const uint32_t upper = (ChannelOf<C>(ul) * (n - wx) + ChannelOf<C>(ur) * wx) >> WeightBits;
    const uint32_t lower = (ChannelOf<C>(ll) * (n - wx) + ChannelOf<C>(lr) * wx) >> WeightBits;
    return ((upper * (n - wy) + lower * wy) >> WeightBits) << C.shift;
}

// Filtering a 1-bit alpha with truncation would give 1 only if every sample with a non-zero weight
// had it set; UpperLeft takes the bit from one sample instead.
enum class FilterAlpha
{
    None,
    UpperLeft, // the upper-left sample's alpha bit
    Filtered,
};

template <FixedLayout L, uint32_t WeightBits, FilterAlpha Alpha>
void FixedBilinearRow(const BlitterState&, const BlitRow& row)
{
    // Keeps the top WeightBits of a 16-bit fraction: with 5 bits, 0x8000 becomes 16 of 32.
    constexpr uint32_t shift = 16 - WeightBits;
    constexpr uint32_t weightMask = (1u << WeightBits) - 1u;
    // Constant for the whole row. It is not masked, so yFraction must stay below 0x10000, or n -
    // wy would wrap.
    const uint32_t wy = row.yFraction >> shift;
    ForEachBilinearPixel<L.bytes>(row, [wy](uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t x) {
        // x still carries the source column above its fraction, and the mask removes it: 0x2C000
        // >> 11 is 88, and 88 & 31 is 24, three quarters of 32.
        const uint32_t wx = (x >> shift) & weightMask;
        uint32_t result = FilterChannel<L.red, WeightBits>(ul, ur, ll, lr, wx, wy) |
                          FilterChannel<L.green, WeightBits>(ul, ur, ll, lr, wx, wy) |
                          FilterChannel<L.blue, WeightBits>(ul, ur, ll, lr, wx, wy);
        // The bit stays where it is, since the samples and the result share one layout.
        if constexpr (Alpha == FilterAlpha::UpperLeft)
            result |= ul & (((1u << L.alpha.bits) - 1u) << L.alpha.shift);
        else if constexpr (Alpha == FilterAlpha::Filtered)
            result |= FilterChannel<L.alpha, WeightBits>(ul, ur, ll, lr, wx, wy);
        return result;
    });
}

// Whole-byte layouts filter two channels per 32-bit word (bytes 0 and 2, bytes 1 and 3): each lane's
// weighted sum stays below 2^16, so lanes never carry into each other and the results equal the
// per-channel ones.
inline uint32_t LerpLanes(uint32_t a, uint32_t b, uint32_t weight)
{
    // a and b must have bytes 1 and 3 clear. The largest lane sum is 255 * 256 = 65280, so even
    // the upper lane fits in 32 bits. After the shift the upper lane's fraction lies in bits 8 to
    // 15, which the final mask clears.
    return ((a * (256u - weight) + b * weight) >> 8) & 0x00ff00ffu;
}

// Every byte is filtered alike, so the order of the channels does not matter, and in a four-byte
// pixel alpha is filtered along with the colours.
template <uint32_t Bytes>
void PairedByteBilinearRow(const BlitterState&, const BlitRow& row)
{
    const uint32_t wy = row.yFraction >> 8;
    ForEachBilinearPixel<Bytes>(row, [wy](uint32_t ul, uint32_t ur, uint32_t ll, uint32_t lr, uint32_t x) {
        const uint32_t wx = (x >> 8) & 255u;
        // The inner calls blend left with right on the upper and lower rows, and the outer call
        // blends those two results by wy, the same order as FilterChannel.
        const uint32_t even = LerpLanes(LerpLanes(ul & 0x00ff00ffu, ur & 0x00ff00ffu, wx),
                                        LerpLanes(ll & 0x00ff00ffu, lr & 0x00ff00ffu, wx), wy);
        // Moving bytes 1 and 3 down by 8 puts them in the lanes LerpLanes expects; the return line
        // moves them back between the even bytes.
        const uint32_t odd = LerpLanes(LerpLanes((ul >> 8) & 0x00ff00ffu, (ur >> 8) & 0x00ff00ffu, wx),
                                       LerpLanes((ll >> 8) & 0x00ff00ffu, (lr >> 8) & 0x00ff00ffu, wx), wy);
        return even | odd << 8;
    });
}
} // namespace

// Null has two meanings here: the pair is not in the table, or it is listed without a scaled
// routine. Callers must test the result before calling it.
BlitRowFunction GetFixedConvertRoutine(KnownLayout source, KnownLayout destination, bool scaled)
{
    for (const FixedPair& pair : kFixedPairs)
        if (pair.source == source && pair.destination == destination)
            return scaled ? pair.scaled : pair.unscaled;
    return nullptr;
}

// Takes a single layout because these routines filter without converting: the samples read and the
// pixel written share it.
BlitRowFunction GetFixedBilinearRoutine(KnownLayout layout)
{
    switch (layout)
    {
    case kKnownLayoutRGB565:
        // The 16-bit layouts use coarser weights than the byte layouts: 32 steps between
        // neighbouring pixels here and for ARGB1555, 16 for ARGB4444, against 256 for BGR24 and
        // BGRA32.
        return &FixedBilinearRow<kRGB565, 5, FilterAlpha::None>;
    case kKnownLayoutARGB1555:
        return &FixedBilinearRow<kARGB1555, 5, FilterAlpha::UpperLeft>;
    case kKnownLayoutARGB4444:
        return &FixedBilinearRow<kARGB4444, 4, FilterAlpha::Filtered>;
    case kKnownLayoutBGR24:
        return &PairedByteBilinearRow<3>;
    case kKnownLayoutBGRA32:
        return &PairedByteBilinearRow<4>;
    // Layouts that the conversion table does know, such as RGB24, RGBA32 and R3G3B2, also end
    // here, so a fixed conversion does not imply a fixed filter.
    default:
        return nullptr;
    }
}
