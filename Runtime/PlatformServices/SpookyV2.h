#pragma once
// SpookyHash version 2, the 128-bit form. The two 64-bit values are seeds on the way in and the
// hash on the way out, so that calls chain: hashing a sequence of values into one zeroed pair
// hashes the whole sequence (lighting and GI data keys are built this way).

#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    // Reads from any alignment. Messages below 192 bytes take the short form.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    static uint64_t Hash64(const void* message, size_t length, uint64_t seed);
    static uint32_t Hash32(const void* message, size_t length, uint32_t seed);

private:
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};
