#pragma once
// The two Murmur hashes the engine keys its tables with. Both read the data a word at a time from
// any alignment and give the same values on every platform of the engine (little-endian).

#include <cstddef>
#include <cstdint>

// 32-bit MurmurHash2A, the incremental variant: the tail bytes and then the length are mixed in like
// whole blocks. The seed is the initial hash.
uint32_t MurmurHash2(const void* data, size_t length, uint32_t seed);

// 64-bit MurmurHash64A with the seed ((seedHigh << 32) | seedLow).
uint64_t MurmurHash64(const void* data, size_t length, uint32_t seedLow, uint32_t seedHigh);

// Seeds the engine's callers use.
constexpr uint32_t kMurmurSeedPropertyValues = 0x9747B28Cu;
constexpr uint32_t kMurmurSeedScriptMethods = 0xD00DD00Du;
