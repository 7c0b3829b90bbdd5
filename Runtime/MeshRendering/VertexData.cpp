/*
 * Lays out, allocates, copies, converts and serializes interleaved vertex data.
 * CalculateStreamsLayout is the one place that turns channel masks and formats into offsets,
 * strides and a byte size, and CopyFrom, Resize and loading all go through it before they touch
 * the block. CopyChannels then moves the vertices between two such layouts, one channel at a time.
 * m_OwnsData decides whether a block is freed here or belongs to a caller, so each path that
 * replaces m_Data has to keep the flag in step. Layout and block are separate state: counts and
 * channels can be set while m_Data is null.
 */
#include "Runtime/MeshRendering/VertexData.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

// Indexed by channel, so the order must match the channel numbering. With all eight channels
// present, one vertex takes 12 + 12 + 4 + 4 * 8 + 16 = 76 bytes.
const ChannelFormatDimension kDefaultChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}};
// One channel mask per stream. The masks of a layout must not overlap, since a channel named twice
// would be counted in both strides but remembered only for the later stream.
const uint32_t kDefaultStreamLayout[kMaxVertexStreams] = {0xFF, 0, 0, 0};
// 0x83 puts position, normal and tangent (bits 0, 1 and 7) in stream 0; 0x7C puts colour and the
// four texture coordinates (bits 2 to 6) in stream 1. With the default formats the strides are 40
// and 36.
const uint32_t kSkinnedStreamLayout[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

// The wire record: four bytes, each a "UInt8".
template <> struct SerializeTraits<ChannelInfo> : SerializeTraitsBase<ChannelInfo>
{
    static constexpr size_t kMinStreamSize = 4;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const ChannelInfo* = nullptr) { return "ChannelInfo"; }
    template <class TransferFunction> static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

namespace
{
// Bytes per component, indexed by ChannelFormat. A colour is therefore four one-byte components,
// not one four-byte value.
constexpr uint32_t kVertexFormatSizes[kChannelFormatCount] = {4, 2, 1, 1, 4};
// Blocks carry 16 bytes of slack so that whole-word reads at the end stay inside.
constexpr size_t kVertexDataPadding = 16;
constexpr int kVertexDataAlignment = 32;
constexpr uint32_t kMaxStoredVertexCount = 65536;

// The slack is added here and is not part of m_DataSize, so code that resizes a block by other
// means has to add it again, as Resize does.
uint8_t* AllocateVertexBlock(size_t size)
{
    return static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kMemVertexData, size + kVertexDataPadding, kVertexDataAlignment));
}

void FreeVertexBlock(uint8_t* block)
{
    if (block)
        ORVEX_FREE(kMemVertexData, block);
}

float ColorToFloat(uint8_t v)
{
    return float(v) / 255.0f;
}

// Rounds to the nearest step: 0.5 gives floor(127.5 + 0.5) = 128. The negated comparison also
// sends not-a-number to 0, which keeps the float-to-integer cast in range.
uint8_t FloatToColor(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

// Maps -1..1 to -127..127, rounding to nearest: 0.5 gives 64 and -1 gives floor(-126.5) = -127, so
// -128 is not produced.
int8_t FloatToByte(float v)
{
    if (!(v >= -1.0f))
        v = -1.0f; // not-a-number too
    if (v > 1.0f)
        return 127;
    return int8_t(std::floor(v * 127.0f + 0.5f));
}

} // namespace

uint32_t GetChannelFormatSize(uint32_t format)
{
    return format < kChannelFormatCount ? kVertexFormatSizes[format] : 0;
}

// Offsets of channels outside the mask are set to 0, which is also the offset of the first present
// channel, so callers need the mask to tell them apart. Position and colour in the default formats
// give offsets 0 and 12 and a stride of 16.
uint32_t CalculateVertexStride(uint32_t channelMask, const ChannelFormatDimension* formats, uint8_t* offsets)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (offsets)
            offsets[c] = 0;
        if ((channelMask & (1u << c)) == 0)
            continue;
        if (offsets)
            offsets[c] = uint8_t(stride);
        stride += GetChannelFormatSize(formats[c].format) * formats[c].dimension;
    }
    return stride;
}

// With an empty second mask the second table is not read; the first is passed again just to fill
// the argument.
uint32_t BuildChannelInfoFromMask(uint32_t channelMask, const ChannelFormatDimension* formats, ChannelInfo* out)
{
    return BuildChannelInfoFromMasks(channelMask, formats, 0, formats, out);
}

// Channels are packed in channel order whichever mask they come from, so the two sets interleave
// rather than follow each other. Entries of channels in neither mask are cleared, leaving
// dimension 0, which marks a channel as absent.
uint32_t BuildChannelInfoFromMasks(uint32_t firstMask, const ChannelFormatDimension* firstFormats, uint32_t secondMask,
                                   const ChannelFormatDimension* secondFormats, ChannelInfo* out)
{
    uint32_t stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c] = ChannelInfo{};
        const uint32_t bit = 1u << c;
        const ChannelFormatDimension* pair =
            (firstMask & bit) ? &firstFormats[c] : (secondMask & bit) ? &secondFormats[c] : nullptr;
        if (!pair)
            continue;
        out[c].stream = 0;
        out[c].offset = uint8_t(stride);
        out[c].format = pair->format;
        out[c].dimension = pair->dimension;
        stride += GetChannelFormatSize(pair->format) * pair->dimension;
    }
    return stride;
}

// Each masked channel must be present in both layouts, as the mask is not checked against them
// here; callers intersect the masks first. Both blocks must hold vertexCount vertices and must not
// overlap. Channels are handled one after the other, each walking its own stream's stride on
// either side, so source and destination may differ in stream split, order, format and dimension.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                  const ChannelInfo* sourceChannels, const uint8_t* sourceData, const StreamInfo* destinationStreams,
                  const ChannelInfo* destinationChannels, uint8_t* destinationData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& s = sourceChannels[c];
        const ChannelInfo& d = destinationChannels[c];
        const uint32_t ss = sourceStreams[s.stream].stride;
        const uint32_t sd = destinationStreams[d.stream].stride;
        const uint8_t* from = sourceData + sourceStreams[s.stream].offset + s.offset;
        uint8_t* to = destinationData + destinationStreams[d.stream].offset + d.offset;
        // Only components that both sides have are copied. Extra source components are dropped and
        // extra destination components are set to zero.
        const uint32_t common = std::min(s.dimension, d.dimension);
        const uint32_t destinationComponentSize = GetChannelFormatSize(d.format);
        if (s.format == d.format)
        {
            const uint32_t size = GetChannelFormatSize(s.format);
            const uint32_t copyBytes = common * size;
            // For float data going from dimension 3 to 4, 12 bytes are copied and the last 4
            // zeroed.
            const uint32_t zeroBytes = d.dimension > s.dimension ? (d.dimension - s.dimension) * size : 0;
            for (uint32_t v = 0; v < vertexCount; ++v, from += ss, to += sd)
            {
                std::memcpy(to, from, copyBytes);
                if (zeroBytes)
                    std::memset(to + copyBytes, 0, zeroBytes);
            }
            continue;
        }
        // Conversion goes to or from full floats only. Half floats can be widened but not
        // produced, and two different packed formats do not convert into each other.
        const bool toFloat = d.format == kChannelFormatFloat &&
                             (s.format == kChannelFormatFloat16 || s.format == kChannelFormatColor ||
                              s.format == kChannelFormatByte);
        const bool fromFloat =
            s.format == kChannelFormatFloat && (d.format == kChannelFormatColor || d.format == kChannelFormatByte);
        if (!toFloat && !fromFloat)
        {
            // The destination keeps whatever bytes it held for this channel; the remaining
            // channels are still copied.
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const uint32_t restBytes = d.dimension > common ? (d.dimension - common) * destinationComponentSize : 0;
        for (uint32_t v = 0; v < vertexCount; ++v, from += ss, to += sd)
        {
            for (uint32_t k = 0; k < common; ++k)
            {
                if (toFloat)
                {
                    float value = 0.0f;
                    if (s.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        // Values go through memcpy because a channel may start at any byte offset:
                        // three one-byte components in front of a float channel put it at offset
                        // 3.
                        std::memcpy(&half, from + 2 * k, 2);
                        value = HalfToFloat(half);
                    }
                    else if (s.format == kChannelFormatColor)
                        value = ColorToFloat(from[k]);
                    else
                        value = float(int8_t(from[k])) * (1.0f / 127.0f);
                    std::memcpy(to + 4 * k, &value, 4);
                }
                else
                {
                    float value;
                    std::memcpy(&value, from + 4 * k, 4);
                    if (d.format == kChannelFormatColor)
                        to[k] = FloatToColor(value);
                    else
                        to[k] = uint8_t(FloatToByte(value));
                }
            }
            if (restBytes)
                std::memset(to + common * destinationComponentSize, 0, restBytes);
        }
    }
}

VertexData::VertexData(const VertexData& source, uint32_t channelMask)
{
    CopyFrom(source, channelMask);
}

VertexData::~VertexData()
{
    Free();
}

// Drops the block, leaving a caller's array alone. The flag returns to true so that a block
// allocated next counts as owned; a view must therefore clear it after this call, not before.
void VertexData::Free()
{
    if (m_OwnsData)
        FreeVertexBlock(m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

// The source must be a different object, because this one's block is released before the source is
// read. Channels stay in the stream and format they had in the source, and those outside the mask
// are left out, which makes the remaining ones move up within their vertex.
void VertexData::CopyFrom(const VertexData& source, uint32_t channelMask)
{
    Free();
    uint32_t masks[kMaxVertexStreams];
    source.GetStreamMasks(masks);
    ChannelFormatDimension formats[kShaderChannelCount];
    source.GetChannelFormats(formats);
    // Old channels are cleared first, otherwise the layout step could carry over channels that the
    // source does not have.
    m_CurrentChannels = 0;
    for (ChannelInfo& c : m_Channels)
        c = ChannelInfo{};
    const uint32_t channels = source.m_CurrentChannels & channelMask;
    CalculateStreamsLayout(source.m_VertexCount, channels, ~channels, masks, formats);
    // The layout and vertex count are already in place here, so copying a source without a block
    // still gives its description.
    if (m_VertexCount == 0 || source.m_Data == nullptr)
        return;
    m_Data = AllocateVertexBlock(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data, m_Streams,
                     m_Channels, m_Data);
}

// Computes the layout only; m_Data is not touched, so callers must save the old layout first if
// they still need to read the old block. A channel that is both added and removed stays, and one
// that no stream mask names is dropped. Three vertices of position, normal, tangent and first
// texture coordinate in the skinned layout give stream 0 a stride of 40 (120 bytes) and stream 1 a
// stride of 8 at offset 128, for 152 bytes in total.
void VertexData::CalculateStreamsLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                        const uint32_t* streamMasks, const ChannelFormatDimension* formats)
{
    const uint32_t oldChannels = m_CurrentChannels;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t position = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo{};
        const uint32_t mask = (addChannels | (oldChannels & ~removeChannels)) & streamMasks[s] & kShaderChannelsAll;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& info = m_Channels[c];
            info.stream = uint8_t(s);
            info.offset = uint8_t(stride);
            // Only added channels take their format from the table; a surviving channel keeps its
            // own, so m_Channels must already describe it.
            if (addChannels & (1u << c))
            {
                info.format = formats[c].format;
                info.dimension = formats[c].dimension;
            }
            stride += GetChannelFormatSize(info.format) * info.dimension;
        }
        // Each stream starts on a multiple of 16: 120 becomes 135 & ~15 = 128. RequiredVertexBytes
        // repeats this rule and must change together with it.
        position = (position + 15) & ~uint64_t(15);
        stream.channelMask = mask;
        stream.offset = uint32_t(position);
        stream.stride = uint8_t(stride);
        m_VertexSize += stride;
        position += uint64_t(vertexCount) * stride;
    }
    // Absent channels are cleared so that two equal layouts are also equal byte for byte, which
    // the comparison in Resize relies on.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo{};
    m_DataSize = uint32_t(position);
}

// Keeps the contents of channels that exist before and after, converting them when the format
// changes. New vertices and newly added channels are left unset; InitializeChannels can fill them.
void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const uint32_t* streamMasks, const ChannelFormatDimension* formats)
{
    // The layout step overwrites these members, and the old block can only be read with the old
    // description.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;

    CalculateStreamsLayout(vertexCount, addChannels, removeChannels, streamMasks, formats);
    if (vertexCount == 0)
    {
        Free();
        return;
    }
    // With an unchanged layout the bytes can stay where they are and the block just grows or
    // shrinks. This is typical of a single stream, whose offset is 0 for any count; with two
    // streams a new count usually moves the second one, so the slower copy is taken. A caller's
    // array is not reallocated, since it does not belong to this object.
    if (oldData && ownedOld && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        m_Data = static_cast<uint8_t*>(ReallocWithLabel(oldData, m_DataSize + kVertexDataPadding, kVertexDataAlignment,
                                                        kMemVertexData, 0, __FILE__, __LINE__));
        return;
    }
    m_Data = AllocateVertexBlock(m_DataSize);
    m_OwnsData = true;
    if (oldData)
    {
        // The smaller count keeps reads inside the old block and writes inside the new one, and
        // the mask leaves out channels that just one side has.
        CopyChannels(std::min(vertexCount, oldCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData,
                     m_Streams, m_Channels, m_Data);
        // A view's array stays with its caller; from here on this object owns a copy of it.
        if (ownedOld)
            FreeVertexBlock(oldData);
    }
}

void VertexData::Deallocate()
{
    Free();
}

// Exchanges blocks along with their ownership, without copying vertices. m_ContextInstanceID stays
// put, since it names the object that holds this data rather than the data itself.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_OwnsData, other.m_OwnsData);
}

// Absent channels come out as format 0, dimension 0. Together with GetStreamMasks this yields the
// tables that the layout step and Resize take, so a layout can be reproduced elsewhere.
void VertexData::GetChannelFormats(ChannelFormatDimension* out) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        out[c] = ChannelFormatDimension{m_Channels[c].format, m_Channels[c].dimension};
}

void VertexData::GetStreamMasks(uint32_t* out) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out[s] = m_Streams[s].channelMask;
}

// Further vertices follow at GetChannelStride, not at the channel's own size, because channels are
// interleaved.
uint8_t* VertexData::GetChannelPointer(int channel) const
{
    if (!m_Data || !HasChannel(channel))
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

// The range is not checked: firstVertex + count must not exceed the vertex count. Masked channels
// that are absent are skipped.
void VertexData::InitializeChannels(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (!m_Data)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0 || !HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels[c];
        const uint32_t stride = m_Streams[info.stream].stride;
        const uint32_t size = GetChannelFormatSize(info.format) * info.dimension;
        uint8_t* at = m_Data + m_Streams[info.stream].offset + info.offset + size_t(firstVertex) * stride;
        // 0xFF in each byte reads as 1.0 per component in the unsigned byte format, so vertices
        // start out white and opaque. Other channels start at zero.
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v, at += stride)
            std::memset(at, value, size);
    }
}

// The array must outlive the view and be tightly packed, as the stride is just the element size:
// ten vertices of three floats give stride 12 and 120 bytes. The view can serve as source or
// destination of CopyChannelsInto, which is how a plain array is converted into or out of a mesh's
// format.
void VertexData::MakeSingleChannelView(void* array, uint32_t vertexCount, int channel, ChannelFormatDimension format)
{
    Free();
    for (ChannelInfo& c : m_Channels)
        c = ChannelInfo{};
    for (StreamInfo& s : m_Streams)
        s = StreamInfo{};
    const uint32_t stride = GetChannelFormatSize(format.format) * format.dimension;
    m_Channels[channel] = ChannelInfo{0, 0, format.format, format.dimension};
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = uint8_t(stride);
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_VertexSize = stride;
    m_DataSize = vertexCount * stride;
    m_Data = static_cast<uint8_t*>(array);
    // Set last, because Free above turned the flag back on; otherwise the caller's array would be
    // freed along with this object.
    m_OwnsData = false;
}

// Reducing the mask to channels present on both sides gives CopyChannels what it requires. The
// count is passed on unchecked, so it must fit both blocks.
void VertexData::CopyChannelsInto(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                                  VertexData& destination)
{
    if (!source.m_Data || !destination.m_Data)
        return;
    CopyChannels(vertexCount, channelMask & source.m_CurrentChannels & destination.m_CurrentChannels, source.m_Streams,
                 source.m_Channels, source.m_Data, destination.m_Streams, destination.m_Channels, destination.m_Data);
}

// Works in place, so a second call restores the original bytes. Within a vertex it adds up
// component sizes in channel order, the same way the layout assigned the offsets.
void VertexData::SwapEndianness()
{
    if (!m_Data)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0 || m_VertexCount == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            uint32_t offset = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& info = m_Channels[c];
                const uint32_t size = GetChannelFormatSize(info.format);
                for (uint32_t k = 0; k < info.dimension; ++k, offset += size)
                {
                    uint8_t* at = vertex + offset;
                    // Words and halves are reversed one component at a time. Single-byte formats
                    // have no byte order, and all formats but these two pass through unchanged.
                    if (info.format == kChannelFormatFloat)
                    {
                        uint32_t word;
                        std::memcpy(&word, at, 4);
                        word = SwapEndianBytes32(word);
                        std::memcpy(at, &word, 4);
                    }
                    else if (info.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        std::memcpy(&half, at, 2);
                        half = SwapEndianBytes16(half);
                        std::memcpy(at, &half, 2);
                    }
                }
            }
        }
    }
}

// Uses m_VertexCount, which must be set before the call. Accepts three stored shapes (no entries,
// six or eight) and brings them to the eight-channel form. On refusal it returns false before
// changing a member; the caller then does the clearing.
bool VertexData::ApplyStoredChannels(const ChannelInfo* stored, size_t storedCount, uint32_t storedMask)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    uint32_t mask = storedMask;
    // Without entries only the mask describes the channels. Bits 0 to 4 keep their place and bit 5
    // becomes the tangent's bit 7: 0x23 turns into 0x03 | 0x80 = 0x83.
    if (storedCount == 0)
        mask = (storedMask & 0x1Fu) | ((storedMask << 2) & 0x80u);
    else if (storedCount == 6)
    {
        // In the six-entry shape the first five channels sit where they do now and the sixth is
        // the tangent; the third and fourth texture coordinates stay absent.
        for (int c = 0; c < 5; ++c)
            channels[c] = stored[c];
        channels[kShaderChannelTangent] = stored[5];
        if (channels[kShaderChannelColor].format == kChannelFormatColor)
            channels[kShaderChannelColor].dimension = 4;
    }
    else if (storedCount == kShaderChannelCount)
        std::memcpy(channels, stored, sizeof(channels));
    else
    {
        // An unknown count is not a refusal: with no entries and an empty mask, the default branch
        // below produces a layout without channels and the result is true.
        ErrorString("Unknown shader channel count");
        mask = 0;
    }

    // Stored entries index the format and stream tables: refuse what lies outside them (the
    // dimension bound also keeps every stride within its byte).
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = channels[c];
        if (info.dimension == 0)
            continue;
        // At most, eight channels of four 4-byte components make a stride of 128. Entries with
        // dimension 0 are absent channels, so their other fields are not checked.
        if (info.stream >= kMaxVertexStreams || info.format >= kChannelFormatCount || info.dimension > 4)
        {
            char text[256];
            std::snprintf(text, sizeof(text),
                          "Corrupt vertex data: channel %d names stream %d, format %d, dimension %d", c, info.stream,
                          info.format, info.dimension);
            ErrorStringObject(text, m_ContextInstanceID);
            return false;
        }
    }

    for (ChannelInfo& c : m_Channels)
        c = ChannelInfo{};
    m_CurrentChannels = mask;
    uint32_t masks[kMaxVertexStreams] = {0, 0, 0, 0};
    uint32_t withDimension = 0;
    ChannelFormatDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        formats[c] = ChannelFormatDimension{channels[c].format, channels[c].dimension};
        if (channels[c].dimension != 0)
        {
            masks[channels[c].stream] |= 1u << c;
            withDimension |= 1u << c;
        }
    }
    const uint32_t vertexCount = m_VertexCount;
    // When entries exist they alone decide which channels are present, and the stored mask has no
    // effect. Stored offsets are not used either: they are computed anew from stream and channel
    // order. Without any entry that has a dimension, the mask selects channels from the default
    // formats in a single stream.
    if (withDimension != 0)
        CalculateStreamsLayout(vertexCount, withDimension, ~withDimension, masks, formats);
    else
        CalculateStreamsLayout(vertexCount, m_CurrentChannels, ~m_CurrentChannels, kDefaultStreamLayout,
                               kDefaultChannelFormats);
    return true;
}

namespace
{
// The byte size the layout needs, computed wide: a stored vertex count may not fit 32 bits of it.
uint64_t RequiredVertexBytes(const StreamInfo* streams, uint32_t vertexCount)
{
    uint64_t end = 0;
    uint64_t position = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (streams[s].channelMask == 0)
            continue;
        position = (position + 15) & ~uint64_t(15);
        // The multiplication must be done in 64 bits: 0x10000000 vertices of stride 16 need 2^32
        // bytes, which would wrap to 0 in 32 bits and pass the size check.
        position += uint64_t(vertexCount) * streams[s].stride;
        end = position;
    }
    return end;
}
} // namespace

// The fields pass through locals so that a stored channel list of another length can be read and
// judged before it reaches the members. Writing puts out all eight entries.
template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // no references
    else
    {
        UInt32 currentChannels = m_CurrentChannels;
        UInt32 vertexCount = m_VertexCount;
        std::vector<ChannelInfo> channels(m_Channels, m_Channels + kShaderChannelCount);
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(channels, "m_Channels");
        // After Deallocate m_DataSize still holds the old size, so a missing block has to be
        // written as size 0.
        UInt32 size = m_Data != nullptr ? m_DataSize : 0;
        if (transfer.IsReading())
        {
            transfer.TransferTypeless(&size, "m_DataSize");
            Free();
            // Must come before ApplyStoredChannels, which computes the layout for this count.
            m_VertexCount = vertexCount;
            const bool layoutAccepted = ApplyStoredChannels(channels.data(), channels.size(), currentChannels);
            // The payload is read even when the layout was refused, so that the stream moves past
            // it and whatever follows is read from the right place.
            uint8_t* block = AllocateVertexBlock(size);
            // Clears the slack as well, which the payload does not cover.
            std::memset(block, 0, size + kVertexDataPadding);
            transfer.TransferTypelessData(size, block);
            const uint64_t required = layoutAccepted ? RequiredVertexBytes(m_Streams, m_VertexCount) : 0;
            // 16-bit indices reach 65536 vertices at most; a larger count is no mesh's.
            const bool countAccepted = m_VertexCount <= kMaxStoredVertexCount;
            if (layoutAccepted && !countAccepted)
            {
                char text[128];
                std::snprintf(text, sizeof(text), "Corrupt vertex data: %u vertices", unsigned(m_VertexCount));
                ErrorStringObject(text, m_ContextInstanceID);
            }
            // A stored size larger than needed is accepted; only a smaller one is refused, since
            // reading the last vertices would leave the block.
            if (!layoutAccepted || !countAccepted || required > size)
            {
                // The other two failures have already been reported, so each refusal logs one
                // message.
                if (layoutAccepted && countAccepted)
                {
                    char text[256];
                    std::snprintf(text, sizeof(text),
                                  "Corrupt vertex data: %u bytes stored where %u vertices need %llu", unsigned(size),
                                  unsigned(m_VertexCount), static_cast<unsigned long long>(required));
                    ErrorStringObject(text, m_ContextInstanceID);
                }
                FreeVertexBlock(block);
                // A refused load ends as an empty vertex data with no channels, no vertices and no
                // block, so later code finds nothing to read instead of half a description.
                for (ChannelInfo& c : m_Channels)
                    c = ChannelInfo{};
                for (StreamInfo& s : m_Streams)
                    s = StreamInfo{};
                m_CurrentChannels = 0;
                m_VertexCount = 0;
                m_VertexSize = 0;
                m_DataSize = 0;
                return;
            }
            // Even size 0 allocates the slack, so the block is given back and m_Data stays null,
            // the mark for no data.
            if (size == 0)
                FreeVertexBlock(block);
            else
                m_Data = block;
            m_OwnsData = true;
            // Replaces the computed size with the stored one, which may be larger, so that writing
            // again puts out the same number of bytes.
            m_DataSize = size;
        }
        else
        {
            transfer.TransferTypeless(&size, "m_DataSize");
            transfer.TransferTypelessData(size, m_Data);
        }
    }
}

INSTANTIATE_TEMPLATE_TRANSFER(VertexData)
