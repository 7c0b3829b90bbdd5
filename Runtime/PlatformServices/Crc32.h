#pragma once
// CRC-32 as bundles and checksums use it: the reflected ISO-HDLC form (polynomial 0x04C11DB7
// reflected, initial value and final exclusive-or 0xFFFFFFFF). A running value starts with
// Crc32Begin, takes any number of Crc32Update calls and is finished by Crc32End.

#include <cstddef>
#include <cstdint>

inline uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}

// The running value after `length` more bytes. Safe from any thread.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);

inline uint32_t Crc32End(uint32_t crc)
{
    return ~crc;
}

// The finished CRC-32 of one block.
uint32_t Crc32Compute(const void* data, size_t length);
