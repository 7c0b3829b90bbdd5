/*
 * Runs the engine's begin, update and end CRC steps over a whole buffer in one call, and offers
 * the result as a number, as bytes or as list text.
 */
#include "Game/Services/Crc32.h"

#include "Runtime/PlatformServices/Crc32.h"

uint32_t Crc32::ComputeChecksum(const uint8_t* bytes, size_t length) const
{
    return Crc32End(Crc32Update(Crc32Begin(), bytes, length));
}

uint32_t Crc32::ComputeChecksum(std::string_view bytes) const
{
    return ComputeChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::array<uint8_t, 4> Crc32::ComputeChecksumBytes(const uint8_t* bytes, size_t length) const
{
    const uint32_t crc = ComputeChecksum(bytes, length);
    return {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
            static_cast<uint8_t>(crc >> 24)};
}

std::string Crc32::ToListText(uint32_t crc)
{
    // 0xFFFFFFFF comes out as "-1" and 0x7FFFFFFF as "2147483647".
    return std::to_string(static_cast<int32_t>(crc));
}
