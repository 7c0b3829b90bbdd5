/*
 * Implements the helpers of the plain device records: layout comparison, channel binding, semantic
 * name lookup and the search for a surface in a target setup.
 */
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstring>

bool operator<(const VertexChannelLayout& a, const VertexChannelLayout& b)
{
    // The layout consists of single bytes without padding, so equal fields mean equal bytes, and
    // both operators agree as an ordered cache needs.
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
}

bool operator==(const VertexChannelLayout& a, const VertexChannelLayout& b)
{
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) == 0;
}

void VertexChannelBindings::Clear()
{
    inputMask = 0;
    channelMask = 0;
    std::memset(slots, kNone, sizeof(slots));
}

// Bind(3, 1) stores 3 in slots[1], sets bit 1 of inputMask and bit 3 of channelMask. Apart from
// -1, slot must lie in 0 to 27.
void VertexChannelBindings::Bind(int channel, int slot)
{
    if (slot != -1)
    {
        slots[slot] = static_cast<uint8_t>(channel);
        if (slot >= 0 && slot < 32)
            inputMask |= 1u << slot;
    }
    if (channel >= 0 && channel < 32)
        channelMask |= 1u << channel;
}

// Leaves channelMask alone, since the channel may still feed another slot.
void VertexChannelBindings::Unbind(int slot)
{
    if (slot >= 0 && slot < 32)
        inputMask &= ~(1u << slot);
    slots[slot] = kNone;
}

int VertexChannelIndexFromName(const char* name)
{
    // The order must match ShaderChannel, because the index found is returned as the channel:
    // "TexCoord1" gives 4.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                            "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    if (!name)
        return -1;
    char upper[32];
    size_t length = std::strlen(name);
    if (length >= sizeof(upper))
        return -1; // longer than any semantic name
    for (size_t i = 0; i <= length; ++i)
    {
        const char c = name[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (std::strcmp(upper, kNames[i]) == 0)
            return i;
    return -1;
}

bool RenderTargetSetupUses(const RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    if (setup.depth == surface)
        return true;
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (setup.color[i] == surface)
            return true;
    return false;
}
