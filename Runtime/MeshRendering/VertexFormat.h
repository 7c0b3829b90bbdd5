#pragma once
// Vertex formats: one registry entry per distinct channel layout, each with its cache of device
// vertex declarations per (requested channels, additional-streams format). Formats live until
// shutdown; their cached declarations belong to one device and are dropped when another device
// becomes active.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <vector>

class GfxDevice;

class VertexFormat
{
public:
    VertexFormat(const VertexChannelLayout& layout, uint32_t id, bool useRealDevice = false);

    // A {mask, cached format} pair: the format of the mask's default layout, found once.
    struct Lazy
    {
        uint32_t mask = 0;
        VertexFormat* format = nullptr;
    };
    static VertexFormat* GetLazy(Lazy& lazy);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

    // The declaration feeding the requested channels (after the device's required ones and the
    // texture coordinates are kept); made once per (mask, additional format).
    VertexDeclaration* GetVertexDeclaration(uint32_t requestedChannels, const VertexFormat* additional);
    // 1 + the largest stream among present channels; 1 for an empty layout.
    static int CountStreams(const VertexChannelLayout& layout);
    int CountStreams() const { return CountStreams(m_Layout); }
    size_t GetCachedDeclarationCount() const { return m_DeclarationCache.size(); }

    // The 8 elements CreateVertexDeclaration hands the device (tests read the layout).
    VertexChannelLayout BuildDeclarationLayout(uint32_t mask, const VertexFormat* additional,
                                               uint32_t requiredChannels) const;

private:
    struct CacheEntry
    {
        uint32_t mask;
        uint32_t additionalID;
        VertexDeclaration* declaration;
    };
    GfxDevice& DeclarationDevice() const;

    uint32_t m_ID;
    uint32_t m_AvailableChannels = 0;
    VertexChannelLayout m_Layout;
    std::vector<CacheEntry> m_DeclarationCache; // by additional ID, then mask
    uint32_t m_CacheDeviceSerial = 0;           // the device the cached declarations came from
    bool m_UseRealDevice;
};

struct VertexFormatKeyLess
{
    bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const;
};

class VertexFormatRegistry
{
public:
    VertexFormatRegistry() = default;
    ~VertexFormatRegistry();
    VertexFormatRegistry(const VertexFormatRegistry&) = delete;
    VertexFormatRegistry& operator=(const VertexFormatRegistry&) = delete;

    VertexFormat* GetOrCreate(const VertexChannelLayout& layout);
    // The format of the mask's one-stream layout in the default channel formats.
    VertexFormat* GetOrCreateForMask(uint32_t channelMask);
    uint32_t GetCreatedCount() const { return m_Created; }

private:
    std::map<VertexChannelLayout, VertexFormat*, VertexFormatKeyLess> m_Formats;
    uint32_t m_Created = 0;
};

// The one registry, made on first use and destroyed at exit.
VertexFormatRegistry& GetVertexFormatRegistry();
