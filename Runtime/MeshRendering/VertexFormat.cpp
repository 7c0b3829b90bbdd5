/*
 * Builds device vertex declarations from channel layouts and shares one format object per distinct
 * layout. A layout, or a channel mask expanded into a default layout, goes to the registry, which
 * returns the existing format or creates and owns a new one. A draw then asks that format for a
 * declaration: the requested channels are cut to a mask, the format's sorted cache is searched,
 * and on a miss a full layout is built and handed to the device. The cache is tied to one device
 * serial, so it has to be checked against the current device before every lookup.
 */
#include "Runtime/MeshRendering/VertexFormat.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/MeshRendering/VertexData.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Texture coordinates stay requested whatever the layout holds: a missing set reads a lower one.
constexpr uint32_t kTexCoordChannels = 0x78u;

bool IsTexCoord(int channel) { return channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord3; }

// Channels are scanned while their bit is not above the mask.
bool WithinMask(int channel, uint32_t mask) { return (1u << channel) <= mask; }
} // namespace

VertexFormat::VertexFormat(const VertexChannelLayout& layout, uint32_t id, bool useRealDevice)
    : m_ID(id), m_Layout(layout), m_UseRealDevice(useRealDevice)
{
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (layout.channels[i].dimension != 0)
            m_AvailableChannels |= 1u << i;
}

// The format is looked up on the first call and kept, so changing the mask afterwards has no
// effect unless the pointer is also reset to null.
VertexFormat* VertexFormat::GetLazy(Lazy& lazy)
{
    if (!lazy.format)
        lazy.format = GetVertexFormatRegistry().GetOrCreateForMask(lazy.mask);
    return lazy.format;
}

int VertexFormat::CountStreams(const VertexChannelLayout& layout)
{
    int largest = 0;
    for (const ChannelInfo& info : layout.channels)
        if (info.dimension != 0)
            largest = std::max(largest, int(info.stream));
    return largest + 1;
}

GfxDevice& VertexFormat::DeclarationDevice() const { return m_UseRealDevice ? RealGfxDevice() : GetGfxDevice(); }

VertexChannelLayout VertexFormat::BuildDeclarationLayout(uint32_t mask, const VertexFormat* additional,
                                                         uint32_t requiredChannels) const
{
    int streamCount = CountStreams();
    VertexChannelLayout extra = {};
    if (additional)
    {
        // Additional streams are numbered after this format's own. With own streams 0 and 1 the
        // count is 2, so additional stream 0 becomes 2; without the shift both would claim the
        // same slot.
        extra = additional->m_Layout;
        for (ChannelInfo& info : extra.channels)
            if (info.dimension != 0)
                info.stream = uint8_t(info.stream + streamCount);
        streamCount += additional->CountStreams();
    }
    VertexChannelLayout out = {};
    int lastTexCoord = -1;
    int normalTangentStream = -1, otherStream = -1;
    for (int i = 0; i < kShaderChannelCount && WithinMask(i, mask); ++i)
    {
        // An additional channel takes precedence over this format's channel of the same index.
        const ChannelInfo& info =
            (additional && extra.channels[i].dimension != 0) ? extra.channels[i] : m_Layout.channels[i];
        const bool present = info.dimension != 0;
        // Recorded before the mask test, so a set that is present but not requested can still
        // stand in for a higher one. With only the first set present, a request for the second
        // alone reads the first.
        if (present && IsTexCoord(i))
            lastTexCoord = i;
        if (!(mask & (1u << i)))
            continue;
        if (present)
            out.channels[i] = info;
        else if (IsTexCoord(i) && lastTexCoord >= 0)
        {
            const ChannelInfo& lower = (additional && extra.channels[lastTexCoord].dimension != 0)
                                           ? extra.channels[lastTexCoord]
                                           : m_Layout.channels[lastTexCoord];
            out.channels[i] = lower;
        }
        else if (requiredChannels & (1u << i))
        {
            const bool normalKind = i == kShaderChannelNormal || i == kShaderChannelTangent;
            int& stream = normalKind ? normalTangentStream : otherStream;
            // Streams for required but absent channels are numbered past all real ones and claimed
            // on first need. Normal and tangent share one, the rest share another.
            if (stream < 0)
                stream = streamCount++;
            out.channels[i].stream = uint8_t(stream);
            out.channels[i].offset = (i == kShaderChannelNormal || i == kShaderChannelColor) ? 4 : 0;
            out.channels[i].format = kChannelFormatColor;
            out.channels[i].dimension = 4;
        }
    }
    return out;
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* additional)
{
    GfxDevice& device = DeclarationDevice();
    // Declarations belong to the device that made them.
    if (m_CacheDeviceSerial != device.GetDeviceSerial())
    {
        m_DeclarationCache.clear();
        m_CacheDeviceSerial = device.GetDeviceSerial();
    }
    const uint32_t required = GetGraphicsCaps().requiredVertexChannels;
    // Cutting the mask lets equivalent requests share an entry. With available channels 0x3 and
    // nothing required, requests 0x3 and 0x7 both become 0x3.
    const uint32_t mask = requestedChannels & (m_AvailableChannels | required | kTexCoordChannels);
    // Zero stands for no additional format; the registry numbers its formats from 1, so the two
    // keys stay distinct.
    const uint32_t additionalID = additional ? additional->m_ID : 0;
    auto less = [](const CacheEntry& e, std::pair<uint32_t, uint32_t> key) {
        return e.additionalID != key.first ? e.additionalID < key.first : e.mask < key.second;
    };
    // The position found here is also where a miss is inserted, which keeps the cache sorted for
    // the next search.
    auto it = std::lower_bound(m_DeclarationCache.begin(), m_DeclarationCache.end(),
                               std::make_pair(additionalID, mask), less);
    if (it != m_DeclarationCache.end() && it->additionalID == additionalID && it->mask == mask)
        return it->declaration;
    VertexDeclaration* declaration = device.GetVertexDeclaration(BuildDeclarationLayout(mask, additional, required));
    m_DeclarationCache.insert(it, CacheEntry{mask, additionalID, declaration});
    return declaration;
}

bool VertexFormatKeyLess::operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const
{
    // The order is over raw bytes, so even the stream or offset of an absent channel tells two
    // layouts apart. Zero a layout before filling it if it is meant to match another.
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
}

// The registry owns the formats, so pointers it has handed out, including those kept in Lazy, end
// with it.
VertexFormatRegistry::~VertexFormatRegistry()
{
    for (auto& entry : m_Formats)
        delete entry.second;
}

VertexFormat* VertexFormatRegistry::GetOrCreate(const VertexChannelLayout& layout)
{
    auto it = m_Formats.find(layout);
    if (it != m_Formats.end())
        return it->second;
    VertexFormat* format = new VertexFormat(layout, ++m_Created);
    m_Formats.emplace(layout, format);
    return format;
}

VertexFormat* VertexFormatRegistry::GetOrCreateForMask(uint32_t channelMask)
{
    VertexChannelLayout layout = {};
    BuildChannelInfoFromMask(channelMask, kDefaultChannelFormats, layout.channels);
    return GetOrCreate(layout);
}

VertexFormatRegistry& GetVertexFormatRegistry()
{
    // Formats hold no device objects of their own, so destroying them at exit is safe in any order.
    static std::unique_ptr<VertexFormatRegistry> s_Registry = std::make_unique<VertexFormatRegistry>();
    return *s_Registry;
}
