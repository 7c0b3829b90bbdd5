#pragma once
// A 128-bit content hash: 16 bytes, also read as two 64-bit halves. Its text form is 32 lower-case
// hexadecimal characters in memory order. Ordering compares the first half, then the second, each
// as an unsigned little-endian number (the order the build settings store their hash maps in).

#include <cstddef>
#include <cstdint>
#include <string>

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint64_t u64[2];
        uint32_t u32[4];
    } hashData;

    Hash128() { hashData.u64[0] = hashData.u64[1] = 0; }
    Hash128(uint64_t first, uint64_t second)
    {
        hashData.u64[0] = first;
        hashData.u64[1] = second;
    }

    // False only for the all-zero hash.
    bool IsValid() const { return (hashData.u64[0] | hashData.u64[1]) != 0; }

    bool operator==(const Hash128& other) const
    {
        return hashData.u64[0] == other.hashData.u64[0] && hashData.u64[1] == other.hashData.u64[1];
    }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
    bool operator<(const Hash128& other) const
    {
        if (hashData.u64[0] != other.hashData.u64[0])
            return hashData.u64[0] < other.hashData.u64[0];
        return hashData.u64[1] < other.hashData.u64[1];
    }
};

static_assert(sizeof(Hash128) == 16);

// Chains a value into the hash: its two halves are the SpookyHash seeds and receive the result.
void HashBytesInto(const void* data, size_t length, Hash128& hash);

std::string Hash128ToString(const Hash128& hash);

// Two lower-case characters per byte, high nibble first; `out` takes 2 * count characters and no
// terminator.
void BytesToHex(const void* data, size_t count, char* out);
std::string BytesToHexString(const void* data, size_t count);
// Reads count bytes from 2 * count hexadecimal characters of either case. False, with `out` filled
// only up to the fault, when the text ends early or holds a character that is not a hex digit.
bool HexToBytes(const char* text, size_t count, void* out);
