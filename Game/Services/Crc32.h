#pragma once
// Crc32: the checksum that decides whether a downloaded remote data set is taken: the standard
// CRC-32 (reflected 0xEDB88320, initial value and final exclusive-or 0xFFFFFFFF), computed by the
// engine's CRC-32 so there is one table in the process.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Crc32
{
public:
    Crc32() = default;

    uint32_t ComputeChecksum(const uint8_t* bytes, size_t length) const;
    uint32_t ComputeChecksum(std::string_view bytes) const;
    // The CRC as four bytes, least significant first.
    std::array<uint8_t, 4> ComputeChecksumBytes(const uint8_t* bytes, size_t length) const;

    // How the CRC list writes a CRC: the 32 bits read as a signed integer, in decimal.
    static std::string ToListText(uint32_t crc);
};
