#pragma once
// The bytes of one in-memory file, shared by every open MemoryFile through the reference count.
// Positions and sizes are 64-bit. Every operation takes the data's own recursive mutex, so files
// opened on different threads may share one data object.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Mutex.h"

#include <cstddef>
#include <cstdint>

class MemoryFileData : public ThreadSharedObject
{
public:
    explicit MemoryFileData(MemLabelIdentifier label) : m_Label(label) {}
    ~MemoryFileData() override;

    // A contiguous view of the whole content, valid until Unlock; the data stays locked meanwhile.
    // The view is null when the file is empty.
    virtual bool Lock(void** outData) = 0;
    virtual void Unlock(void* data) = 0;
    // Bytes copied out; 0 at or past the end.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    // Bytes copied in; the file grows to cover them.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;

    MemLabelIdentifier GetLabel() const { return m_Label; }
    // Drops one reference; the last one frees the data under its own label.
    void Release() { ThreadSharedObject::Release(m_Label); }

protected:
    MemLabelIdentifier m_Label;
    Mutex m_Mutex;
};

// Fixed-size blocks that are allocated as writes reach them: writing never moves existing bytes.
// A missing block is a hole that reads as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint32_t kDefaultBlockSize = 4096;

    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // Larger than one block: a copy of everything, freed by Unlock; else the first block itself.
    // False (and not locked) when the copy cannot be allocated.
    bool Lock(void** outData) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    // Stops early, answering what was written, when a block cannot be allocated.
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    // Frees the blocks past the new end; bytes past it read as zeros if the file grows again.
    void SetLength(uint64_t length) override;
    uint64_t Size() override;

    uint32_t GetBlockSize() const { return m_BlockSize; }
    // Table entries, holes included (tests check that shrinking frees blocks).
    size_t GetBlockCount();

private:
    bool EnsureBlockCount(uint64_t count);

    uint32_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size = 0;
};

// One contiguous block, possibly over memory the caller supplies (a downloaded buffer becomes a
// file without a copy). Memory not owned is never freed nor grown in place: writes stop at its
// capacity, and SetLength past it moves the content into memory of the file's own.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // Bytes and size: a file of that size over the bytes; takeOwnership makes the data free them
    // (they must come from this label). A size without bytes: an empty file with that much room.
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* bytes, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** outData) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t length) override;
    uint64_t Size() override;

    uint64_t GetCapacity();
    bool OwnsData();

private:
    bool Grow(uint64_t capacity);

    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = true;
};
