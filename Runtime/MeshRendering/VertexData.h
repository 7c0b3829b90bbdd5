#pragma once
// A mesh's vertex store: up to eight channels (position, normal, colour, four texture coordinates,
// tangent) in up to four streams of one data block, with the layout rule, resizing with format
// conversion, strided access to one channel and the serialized form ("m_VertexData" of a mesh).

#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Channel component types.
enum ChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // unsigned byte read as 0..1
    kChannelFormatByte = 3,  // signed byte read as -1..1
    kChannelFormatCount = 5, // value 4: a 4-byte component, copied between equal formats only
};

enum : uint32_t
{
    kShaderChannelVertexBit = 1u << kShaderChannelVertex,
    kShaderChannelNormalBit = 1u << kShaderChannelNormal,
    kShaderChannelColorBit = 1u << kShaderChannelColor,
    kShaderChannelTexCoord0Bit = 1u << kShaderChannelTexCoord0,
    kShaderChannelTexCoord1Bit = 1u << kShaderChannelTexCoord1,
    kShaderChannelTangentBit = 1u << kShaderChannelTangent,
    kShaderChannelsAll = 0xFFu,
};

enum
{
    kMaxVertexStreams = 4
};

// One channel's {format, dimension}.
struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

extern const ChannelFormatDimension kDefaultChannelFormats[kShaderChannelCount];
extern const uint32_t kDefaultStreamLayout[kMaxVertexStreams];
extern const uint32_t kSkinnedStreamLayout[kMaxVertexStreams];

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;
    uint8_t reserved[3] = {0, 0, 0};
};

template <class T> struct StrideIterator
{
    void* pointer = nullptr;
    int stride = 0;

    StrideIterator() = default;
    StrideIterator(void* p, int s) : pointer(p), stride(s) {}
    T& operator*() const { return *static_cast<T*>(pointer); }
    T* operator->() const { return static_cast<T*>(pointer); }
    StrideIterator& operator++()
    {
        pointer = static_cast<uint8_t*>(pointer) + stride;
        return *this;
    }
    bool operator==(const StrideIterator& other) const { return pointer == other.pointer; }
    bool operator!=(const StrideIterator& other) const { return pointer != other.pointer; }
};

// Bytes per component of a format; 0 for a value outside the table.
uint32_t GetChannelFormatSize(uint32_t format);
// Stride of one interleaved vertex of the masked channels in channel order; fills the offsets.
uint32_t CalculateVertexStride(uint32_t channelMask, const ChannelFormatDimension* formats, uint8_t* offsets = nullptr);
// A one-stream layout of the masked channels; returns the stride.
uint32_t BuildChannelInfoFromMask(uint32_t channelMask, const ChannelFormatDimension* formats, ChannelInfo* out);
// The union of two masks, each channel taking its pair from its mask's table (the first wins).
uint32_t BuildChannelInfoFromMasks(uint32_t firstMask, const ChannelFormatDimension* firstFormats, uint32_t secondMask,
                                   const ChannelFormatDimension* secondFormats, ChannelInfo* out);
// Per-channel copy with format conversion; unsupported pairs log "Unsupported conversion of
// vertex formats" and skip the channel.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams,
                  const ChannelInfo* sourceChannels, const uint8_t* sourceData, const StreamInfo* destinationStreams,
                  const ChannelInfo* destinationChannels, uint8_t* destinationData);

class VertexData
{
public:
    VertexData() = default;
    // A copy holding the source's vertices for the masked channels (see CopyFrom).
    VertexData(const VertexData& source, uint32_t channelMask);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void CopyFrom(const VertexData& source, uint32_t channelMask);
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const uint32_t* streamMasks,
                const ChannelFormatDimension* formats);
    // Frees the block; layout and counts stay.
    void Deallocate();
    void Swap(VertexData& other);
    void GetChannelFormats(ChannelFormatDimension* out) const;
    void GetStreamMasks(uint32_t* out) const;
    void InitializeChannels(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Describes a caller's packed array as a one-channel vertex data (it owns nothing).
    void MakeSingleChannelView(void* array, uint32_t vertexCount, int channel, ChannelFormatDimension format);
    static void CopyChannelsInto(uint32_t vertexCount, uint32_t channelMask, const VertexData& source,
                                 VertexData& destination);
    void SwapEndianness();

    bool HasChannel(int channel) const
    {
        return (m_CurrentChannels & (1u << channel)) != 0 && m_Channels[channel].dimension != 0;
    }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // Address of the channel's first vertex, or null.
    uint8_t* GetChannelPointer(int channel) const;

    // Transient: the object whose load reports name (the owning mesh's instance ID).
    void SetContextInstanceID(int32_t instanceID) { m_ContextInstanceID = instanceID; }

private:
    void CalculateStreamsLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                const uint32_t* streamMasks, const ChannelFormatDimension* formats);
    // The read half of Transfer after the fields: checks the channels against their tables.
    bool ApplyStoredChannels(const ChannelInfo* stored, size_t storedCount, uint32_t storedMask);
    void Free();

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_OwnsData = true;
    int32_t m_ContextInstanceID = 0;
};
