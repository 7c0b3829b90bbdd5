#include "Runtime/PlatformServices/Hash128.h"

#include "Runtime/PlatformServices/SpookyV2.h"
#include "Runtime/PlatformServices/StringUtility.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";
} // namespace

void HashBytesInto(const void* data, size_t length, Hash128& hash)
{
    SpookyHash::Hash128(data, length, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

std::string Hash128ToString(const Hash128& hash)
{
    // The same text as "%02hhx" per byte, without formatting sixteen times.
    return BytesToHexString(hash.hashData.bytes, sizeof(hash.hashData.bytes));
}

void BytesToHex(const void* data, size_t count, char* out)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t count)
{
    std::string text(2 * count, '\0');
    BytesToHex(data, count, text.data());
    return text;
}

bool HexToBytes(const char* text, size_t count, void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i)
    {
        // A terminator is not a digit, so a short text stops here rather than being read past.
        const int high = HexDigitValue(text[2 * i]);
        if (high < 0)
            return false;
        const int low = HexDigitValue(text[2 * i + 1]);
        if (low < 0)
            return false;
        bytes[i] = uint8_t((high << 4) | low);
    }
    return true;
}
