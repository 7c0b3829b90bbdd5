#pragma once
// 32-bit float to 16-bit half float by table lookup (truncating, not rounding); the Metal device
// writes half-precision shader constants with it.

#include <cstddef>
#include <cstdint>

class FloatToHalfConverter
{
public:
    // The tables are filled here, so a converter is never seen half built. The shared instance is
    // filled at compile time: converting from any thread needs no lock.
    constexpr FloatToHalfConverter() { Build(); }

    // sign | base[E] | (M >> shift[E]) for biased exponent E and 23-bit mantissa M.
    uint16_t Convert(float value) const;
    void Convert(const float* source, uint16_t* destination) const { *destination = Convert(*source); }
    void ConvertArray(size_t count, const float* source, uint16_t* destination);

    uint16_t m_Base[256] = {};
    uint8_t m_Shift[256] = {};
    bool m_Initialized = false;

private:
    friend void BuildFloatToHalfTables(FloatToHalfConverter& converter);

    constexpr void Build()
    {
        for (int biased = 0; biased < 256; ++biased)
        {
            const int e = biased - 127;
            uint16_t base;
            uint8_t shift;
            if (e < -24)
            {
                base = 0;
                shift = 24;
            }
            else if (e <= -15)
            {
                // Subnormal half: the implicit bit sits in the base.
                base = uint16_t(0x0400 >> (-e - 14));
                shift = uint8_t(-e - 1);
            }
            else if (e <= 15)
            {
                base = uint16_t((e + 15) << 10);
                shift = 13;
            }
            else if (e <= 127)
            {
                base = 0x7C00;
                shift = 24;
            }
            else
            {
                // Infinity, or NaN with the top ten mantissa bits.
                base = 0x7C00;
                shift = 13;
            }
            m_Base[biased] = base;
            m_Shift[biased] = shift;
        }
        m_Initialized = true;
    }
};

// Fills both tables and sets the initialized flag.
void BuildFloatToHalfTables(FloatToHalfConverter& converter);

// The engine's shared converter.
FloatToHalfConverter& GetFloatToHalfConverter();
