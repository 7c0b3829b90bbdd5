#pragma once
// Blocks already in memory as a block source: the read side of an object copy over the blocks of a
// BlockMemoryCacheWriter.

#include "Runtime/PlayerAndLoading/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // The block pointers are not owned and must cover length bytes.
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t length, size_t blockSize);

    void ReadDirect(void* destination, size_t position, size_t size) override;
    // Block n is cut at the data length; a block past the data is empty.
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return "none"; }
    size_t FileLength() const override { return m_Length; }
    // The first block's address.
    void* GetAddressOfMemory() override;

private:
    uint8_t* const* m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};
