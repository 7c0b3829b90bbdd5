#include "Runtime/PlatformServices/Math/Gradient.h"

#include <algorithm>
#include <utility>

Gradient::Gradient()
{
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    for (int i = 2; i < kMaxKeys; ++i)
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::RepairAfterRead()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
    // A stored count is a byte: anything past the eight keys would be read from the time arrays.
    m_NumColorKeys = std::min<uint8_t>(m_NumColorKeys, kMaxKeys);
    m_NumAlphaKeys = std::min<uint8_t>(m_NumAlphaKeys, kMaxKeys);
}

namespace
{
// The blend fraction 0..256 of time t between key times t0 and t1.
uint32_t BlendFraction(uint32_t t, uint32_t t0, uint32_t t1)
{
    uint32_t span = t1 - t0;
    if (span == 0)
        span = 1;
    const uint32_t f = (((t - t0) * 65536u) / span) / 256u;
    // Sorted keys stay within 0..256; unsorted ones (stored data) must not overflow the blend.
    return std::min(f, 256u);
}

int BlendByte(int c0, int c1, uint32_t f)
{
    // Non-negative for f in 0..256, so the division is the floor.
    return (c0 * 256 + (c1 - c0) * int(f)) / 256;
}

// The first key j with t <= times[j + 1] after clamping t to [times[0], times[count - 1]]; -1 when
// none fits (only with unsorted keys).
int FindKey(const uint16_t* times, int count, uint32_t& t)
{
    t = std::min<uint32_t>(std::max<uint32_t>(t, times[0]), times[count - 1]);
    for (int j = 0; j + 1 < count; ++j)
        if (t <= times[j + 1])
            return j;
    return -1;
}
} // namespace

void OptimizedGradient::Build(const Gradient& gradient)
{
    // Counts past eight only come from unrepaired data; never read beyond the keys.
    const int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);

    uint32_t n = 0;
    for (int i = 0; i < colorCount; ++i)
        m_Times[n++] = gradient.m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        m_Times[n++] = gradient.m_AlphaTimes[i];

    // Duplicates: the first occurrence survives; the last live entry fills the gap.
    for (uint32_t i = 0; i + 1 < n; ++i)
    {
        uint32_t j = i + 1;
        while (j < n)
        {
            if (m_Times[i] == m_Times[j])
            {
                --n;
                std::swap(m_Times[j], m_Times[n]);
            }
            else
                ++j;
        }
    }

    // Gnome sort: at most sixteen entries.
    uint32_t i = 0;
    while (i + 1 < n)
    {
        if (m_Times[i] > m_Times[i + 1])
        {
            std::swap(m_Times[i], m_Times[i + 1]);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }

    for (uint32_t k = 0; k < n; ++k)
    {
        ColorRGBA32 color(255, 255, 255, 255);
        if (colorCount >= 2)
        {
            uint32_t t = m_Times[k];
            const int j = FindKey(gradient.m_ColorTimes, colorCount, t);
            if (j >= 0)
            {
                const uint32_t f = BlendFraction(t, gradient.m_ColorTimes[j], gradient.m_ColorTimes[j + 1]);
                const ColorRGBA32& c0 = gradient.m_Keys[j];
                const ColorRGBA32& c1 = gradient.m_Keys[j + 1];
                color = ColorRGBA32(uint8_t(BlendByte(c0.r, c1.r, f)), uint8_t(BlendByte(c0.g, c1.g, f)),
                                    uint8_t(BlendByte(c0.b, c1.b, f)), uint8_t(BlendByte(c0.a, c1.a, f)));
            }
        }
        if (alphaCount >= 2)
        {
            uint32_t t = m_Times[k];
            const int j = FindKey(gradient.m_AlphaTimes, alphaCount, t);
            if (j >= 0)
            {
                const uint32_t f = BlendFraction(t, gradient.m_AlphaTimes[j], gradient.m_AlphaTimes[j + 1]);
                color.a = uint8_t(BlendByte(gradient.m_Keys[j].a, gradient.m_Keys[j + 1].a, f));
            }
        }
        m_Colors[k] = color;
    }

    m_Count = n;
    for (uint32_t k = 1; k < n; ++k)
    {
        uint32_t span = m_Times[k] - m_Times[k - 1];
        if (span == 0)
            span = 1;
        m_Reciprocals[k] = 16777216u / span + 1u;
    }
}
