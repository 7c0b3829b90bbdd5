#pragma once
// Little-endian pixels of 1 to 4 bytes, sized at compile time so the row loops unroll.

#include <cstddef>
#include <cstdint>
#include <cstring>

template <uint32_t Bytes>
inline uint32_t LoadPixel(const uint8_t* p)
{
    if constexpr (Bytes == 1)
        return p[0];
    else if constexpr (Bytes == 2)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    else if constexpr (Bytes == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <uint32_t Bytes>
inline void StorePixel(uint8_t* p, uint32_t v)
{
    if constexpr (Bytes == 4)
    {
        std::memcpy(p, &v, 4);
    }
    else
    {
        p[0] = uint8_t(v);
        if constexpr (Bytes > 1)
            p[1] = uint8_t(v >> 8);
        if constexpr (Bytes > 2)
            p[2] = uint8_t(v >> 16);
    }
}

// The same with the size known only at run time.
inline uint32_t LoadPixelBytes(const uint8_t* p, uint32_t bytes)
{
    switch (bytes)
    {
    case 1: return LoadPixel<1>(p);
    case 2: return LoadPixel<2>(p);
    case 3: return LoadPixel<3>(p);
    default: return LoadPixel<4>(p);
    }
}

inline void StorePixelBytes(uint8_t* p, uint32_t bytes, uint32_t v)
{
    switch (bytes)
    {
    case 1: StorePixel<1>(p, v); break;
    case 2: StorePixel<2>(p, v); break;
    case 3: StorePixel<3>(p, v); break;
    default: StorePixel<4>(p, v); break;
    }
}

// The walk every bilinear row filter shares: for each destination pixel, the four source
// neighbours (the right-hand ones repeat the last column) and the 16.16 position, handed to the
// filter, whose result is stored.
template <uint32_t Bytes, class Row, class Filter>
inline void ForEachBilinearPixel(const Row& row, Filter&& filter)
{
    const uint32_t columns = row.sourceColumns;
    const uint8_t* const upperRow = row.source;
    const uint8_t* const lowerRow = row.sourceLower;
    const uint32_t count = row.count;
    const uint32_t step = row.xStep;
    uint32_t x = row.xStart;
    uint8_t* out = row.destination;
    for (uint32_t k = 0; k < count; ++k, x += step, out += Bytes)
    {
        const uint32_t x0 = x >> 16;
        const uint32_t x1 = x0 + 1 < columns ? x0 + 1 : x0;
        const uint32_t ul = LoadPixel<Bytes>(upperRow + size_t(x0) * Bytes);
        const uint32_t ur = LoadPixel<Bytes>(upperRow + size_t(x1) * Bytes);
        const uint32_t ll = LoadPixel<Bytes>(lowerRow + size_t(x0) * Bytes);
        const uint32_t lr = LoadPixel<Bytes>(lowerRow + size_t(x1) * Bytes);
        StorePixel<Bytes>(out, filter(ul, ur, ll, lr, x));
    }
}
