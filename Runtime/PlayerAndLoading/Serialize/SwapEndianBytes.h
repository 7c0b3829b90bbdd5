#pragma once
// Byte reversal of one value by its width, for the swapped backends (a 64-bit value is each 32-bit
// half swapped and the halves exchanged, which is the full reversal).

#include <cstdint>
#include <cstring>
#include <type_traits>

inline uint16_t SwapEndianBytes16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}
inline uint32_t SwapEndianBytes32(uint32_t v)
{
    return __builtin_bswap32(v);
}
inline uint64_t SwapEndianBytes64(uint64_t v)
{
    return __builtin_bswap64(v);
}

template <typename T> inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are swapped");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t v;
        std::memcpy(&v, &value, 2);
        v = SwapEndianBytes16(v);
        std::memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t v;
        std::memcpy(&v, &value, 4);
        v = SwapEndianBytes32(v);
        std::memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t v;
        std::memcpy(&v, &value, 8);
        v = SwapEndianBytes64(v);
        std::memcpy(&value, &v, 8);
    }
    else
        static_assert(sizeof(T) == 1, "values are 1, 2, 4 or 8 bytes wide");
}
