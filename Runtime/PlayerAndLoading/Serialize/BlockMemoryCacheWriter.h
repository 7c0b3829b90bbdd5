#pragma once
// The in-memory block sink of object copies: 256-byte blocks allocated with the writer's label,
// read back through a MemoryCacherReadBlocks over GetBlocks().

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    // Reserves room for 256 block pointers.
    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    // Frees every block with the label.
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records size as the file length and sizes the block list to size / 256 + 1 blocks.
    bool InitWriting(size_t size) override;
    // Records the size and makes sure size / 256 + 1 blocks exist.
    bool CompleteWriting(size_t size) override;
    // Grows the list to block + 1 blocks when needed; counts a lock.
    void AcquireBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t BlockSize() const override { return kBlockSize; }
    const char* PathName() const override { return "MemoryStream"; }
    size_t FileLength() const override { return m_Length; }

    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    // Frees the blocks beyond count and allocates the missing ones.
    bool ResizeBlocks(size_t count);

    int32_t m_Length = 0;
    int32_t m_LockCount = 0;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
