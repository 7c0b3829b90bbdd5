/*
 * Makes random 128-bit identifiers and writes them as text. GenerateGUID takes its bytes from the
 * system and falls back to a per-thread generator when that fails.
 */
#include "Runtime/PlatformServices/GUID.h"

#include <cstddef>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace
{
bool FillFromSystem(unsigned char* out, size_t size)
{
    size_t filled = 0;
    while (filled < size)
    {
        // getrandom may deliver fewer bytes than asked, so the loop continues behind those already
        // filled.
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got <= 0)
            return false;
        filled += size_t(got);
    }
    return true;
}
} // namespace

void GenerateGUID(GUID& guid)
{
    unsigned char bytes[16];
    if (!FillFromSystem(bytes, sizeof(bytes)))
    {
        // Without the system's generator the identifiers only need to differ from each other.
        thread_local std::mt19937_64 fallback{std::random_device{}()};
        const uint64_t a = fallback();
        const uint64_t b = fallback();
        std::memcpy(bytes, &a, 8);
        std::memcpy(bytes + 8, &b, 8);
    }
    // Version 4 and the RFC 4122 variant, as a system UUID carries them.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    std::memcpy(guid.data, bytes, sizeof(bytes));
}

std::string GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int word = 0; word < 4; ++word)
    {
        uint32_t value = guid.data[word];
        for (int nibble = 0; nibble < 8; ++nibble)
        {
            // Lowest nibble first, so the word 0x41 becomes "14000000".
            text[size_t(word * 8 + nibble)] = kDigits[value & 0xF];
            value >>= 4;
        }
    }
    return text;
}
