/*
 * Computes a blob's CRC-32 through a lookup table and tests boxes for validity and contact.
 */
#include "Platform/OcclusionKit/Internal/OckFormat.h"

#include <array>
#include <cmath>

namespace ock
{
namespace
{
std::array<uint32_t, 256> MakeOckCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
} // namespace

uint32_t BlobChecksum(const uint8_t* bytes, size_t size)
{
    // Built on the first call only; the language makes that initialization safe across threads.
    static const std::array<uint32_t, 256> table = MakeOckCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        // Bytes 8 to 11 count as zero, so the sum comes out the same before and after it is stored
        // there.
        const uint8_t byte = (i >= kChecksumOffset && i < kChecksumOffset + 4) ? 0 : bytes[i];
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

bool BoxIsValid(const OckBox& box)
{
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    // The ordering test alone would let infinite corners through.
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

bool BoxesTouch(const OckBox& a, const OckBox& b)
{
    // Boxes that share just a face, edge or corner touch.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}
} // namespace ock
