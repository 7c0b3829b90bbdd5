/*
 * Computes a 32-bit and a 64-bit hash over raw bytes. Both consume whole words first, then the
 * leftover bytes, and end with shifts and multiplications that spread the last changes over the
 * whole result. Any change to a constant or to the order of steps changes the values.
 */
#include "Runtime/PlatformServices/MurmurHash.h"

#include "Runtime/PlatformServices/Internal/UnalignedLoad.h"

#include <cstring>

namespace
{
constexpr uint32_t kM32 = 0x5BD1E995u;
constexpr int kR32 = 24;

inline void Mix32(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2(const void* data, size_t length, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The length enters the hash as a 32-bit word, as it always has.
    const uint32_t lengthWord = uint32_t(length);
    uint32_t h = seed;

    while (length >= 4)
    {
        Mix32(h, LoadUnaligned32(bytes));
        bytes += 4;
        length -= 4;
    }

    // Byte 0 goes lowest, as in a little-endian load. Seven bytes make one whole word and a
    // three-byte tail. With no bytes left, the zero tail is still mixed in.
    uint32_t tail = 0;
    switch (length)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= uint32_t(bytes[0]);
        break;
    default:
        break;
    }
    Mix32(h, tail);
    Mix32(h, lengthWord);

    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64(const void* data, size_t length, uint32_t seedLow, uint32_t seedHigh)
{
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    constexpr int r = 47;

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const uint64_t seed = (uint64_t(seedHigh) << 32) | seedLow;
    // Here the length enters at the start, not at the end as in the 32-bit hash.
    uint64_t h = seed ^ (uint64_t(length) * m);

    // Rounds down to whole words: of 21 bytes the loop takes 16 and the switch the last 5.
    const unsigned char* end = bytes + (length & ~size_t(7));
    for (; bytes != end; bytes += 8)
    {
        uint64_t k = LoadUnaligned64(bytes);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    switch (length & 7)
    {
    case 7:
        h ^= uint64_t(bytes[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(bytes[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(bytes[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(bytes[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(bytes[0]);
        // Reached through the fallthrough for any tail, and skipped when the length is a multiple
        // of 8.
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
