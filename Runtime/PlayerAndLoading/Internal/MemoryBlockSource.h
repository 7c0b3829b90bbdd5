#pragma once
// Bytes held in memory as a block source that owns them: a serialized file read from memory
// (fixtures, fuzzing) through the same cached reads as a file on disk.

#include "Runtime/PlayerAndLoading/Serialize/CacheReaderBase.h"

#include <string>
#include <vector>

class MemoryBlockSource : public CacheReaderBase
{
public:
    MemoryBlockSource(std::vector<uint8_t> bytes, size_t blockSize, std::string pathName = "memory");

    void ReadDirect(void* destination, size_t position, size_t size) override;
    // Block n is cut at the data length; a block past the data is empty.
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t BlockSize() const override { return m_BlockSize; }
    const char* PathName() const override { return m_PathName.c_str(); }
    size_t FileLength() const override { return m_Bytes.size(); }
    void* GetAddressOfMemory() override { return m_Bytes.data(); }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
    std::string m_PathName;
};
