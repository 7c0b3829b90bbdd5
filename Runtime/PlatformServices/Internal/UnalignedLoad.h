#pragma once
// Loads of words from unaligned bytes in host order, for the hash functions: memcpy keeps them
// defined (the sanitizers reject cast-and-load) and the compiler turns it into one load.

#include <cstdint>
#include <cstring>

inline uint32_t LoadUnaligned32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t LoadUnaligned64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
