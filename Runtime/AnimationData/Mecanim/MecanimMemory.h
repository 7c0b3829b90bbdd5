#pragma once
// The allocators blobs are built in. A blob's records are never freed one by one: the owner
// releases its whole allocator.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace mecanim
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() = default;
    // At least size bytes at a multiple of align (a power of two), or null.
    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void Deallocate(void* p) = 0;

    template <class T> T* Construct(size_t count = 1);
};

// Bump allocation from a chain of labelled blocks.
class ChainedAllocator final : public Allocator
{
public:
    explicit ChainedAllocator(size_t blockSize = 4096) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() override { ReleaseAll(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}
    // Starts a block of exactly size bytes so a blob of that size lands in one piece. False when
    // the block could not be had; 0 adds nothing.
    bool Reserve(size_t size);
    // Frees every block; the next request starts a fresh first block.
    void ReleaseAll();

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetBlockCount() const;
    // Capacity of every full block plus what the last block has handed out.
    size_t GetUsedBytes() const;
    // Data start and capacity of block index (for tests and diagnostics).
    uint8_t* GetBlockData(size_t index) const;
    size_t GetBlockCapacity(size_t index) const;

    // Pointer-sized header, rounded up to the data alignment.
    struct Block
    {
        Block* next;
        uint8_t* data;
        size_t capacity;
    };
    static constexpr size_t kHeaderSize = (sizeof(Block) + 15) & ~size_t(15);

private:
    Block* AddBlock(size_t capacity);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};

// Bump allocation inside a caller's buffer; null once it is full, the cursor kept.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}
    uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Start;
    size_t m_Size;
};

// One labelled allocation per record. With options 0 a failure is the memory manager's
// out-of-memory report and the answer is never null; kAllocateOptionReturnNullIfOutOfMemory gives
// the form that answers null instead.
class MecanimAllocator final : public Allocator
{
public:
    explicit MecanimAllocator(MemLabelIdentifier label, int options = kAllocateOptionNone)
        : m_Label(label), m_Options(options)
    {
    }
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* p) override;

private:
    MemLabelIdentifier m_Label;
    int m_Options;
};

template <class T> T* Allocator::Construct(size_t count)
{
    void* p = Allocate(sizeof(T) * count, alignof(T));
    if (p == nullptr)
        return nullptr;
    T* first = static_cast<T*>(p);
    for (size_t i = 0; i < count; ++i)
        new (first + i) T();
    return first;
}

} // namespace memory

// The allocator blob readers place records in. The owner of a blob installs its allocator for the
// duration of the blob's transfer; readers without one leave null links and empty arrays.
class BlobAllocatorScope
{
public:
    explicit BlobAllocatorScope(memory::Allocator* allocator);
    ~BlobAllocatorScope();
    BlobAllocatorScope(const BlobAllocatorScope&) = delete;
    BlobAllocatorScope& operator=(const BlobAllocatorScope&) = delete;

    static memory::Allocator* Current();
    // Records that an allocation failed inside the current scope.
    static void MarkFailed();
    bool Failed() const { return m_Failed; }

private:
    memory::Allocator* m_Previous;
    bool* m_PreviousFailed;
    bool m_Failed = false;
};

} // namespace mecanim
