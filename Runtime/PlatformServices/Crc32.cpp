#include "Runtime/PlatformServices/Crc32.h"

#include <climits>
#include <zlib.h>

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length)
{
    // zlib keeps the value pre- and post-inverted; the engine's running value is the raw register.
    // zlib's own tables are static, so there is no first-use race to guard.
    uLong value = ~crc & 0xFFFFFFFFu;
    const Bytef* bytes = static_cast<const Bytef*>(data);
    while (length > 0)
    {
        const uInt chunk = length > UINT_MAX ? UINT_MAX : uInt(length);
        value = crc32(value, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    return ~uint32_t(value);
}

uint32_t Crc32Compute(const void* data, size_t length)
{
    return Crc32End(Crc32Update(Crc32Begin(), data, length));
}
