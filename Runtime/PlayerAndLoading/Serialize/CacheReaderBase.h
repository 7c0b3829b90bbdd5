#pragma once
// A source of fixed-size blocks that a CachedReader walks: a file read through the asynchronous
// read manager, or blocks already in memory. Positions and sizes are 64-bit on our side so that a
// position plus a size never wraps; the stored formats keep their 32-bit fields.

#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();

    // Copies size bytes at position into destination.
    virtual void ReadDirect(void* destination, size_t position, size_t size) = 0;
    // Makes block n readable and gives its bytes [begin, end); end is short for the last block.
    virtual void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t BlockSize() const = 0;
    // Names the source in messages.
    virtual const char* PathName() const = 0;
    virtual size_t FileLength() const = 0;
    // The whole data in one piece; the base logs that it does not support it and answers null.
    virtual void* GetAddressOfMemory();

    // Reads [position, position + size) block by block without a CachedReader (file headers,
    // metadata). The range must lie inside FileLength.
    void ReadRanged(void* destination, size_t position, size_t size);
};
