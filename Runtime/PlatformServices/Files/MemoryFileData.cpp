/*
 * Keeps the bytes of an in-memory file in one of two layouts: a table of separately allocated
 * blocks, or one contiguous buffer that may belong to the caller. Reads are clipped to the logical
 * length, writes can extend it, and ranges that were skipped or added by growing come back as
 * zeros. Lock returns with the mutex still held, so each successful Lock needs one Unlock from the
 * same thread. EnsureBlockCount and Grow take no lock themselves: the operations that call them
 * already hold it, and a constructor has no other users yet.
 */
#include "Runtime/PlatformServices/Files/MemoryFileData.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
constexpr int kBlockAlignment = 16;
constexpr size_t kInitialBlockTableCapacity = 64;
} // namespace

MemoryFileData::~MemoryFileData() = default;

// ---- MultiBlocksMemoryFileData ----

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize), m_Blocks(label)
{
    assert(blockSize > 0);
    // Reserving moves no entries later while the table stays within this capacity; the content
    // blocks themselves are allocated only by Write.
    m_Blocks.reserve(kInitialBlockTableCapacity);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        if (block)
            FreeWithLabel(block, m_Label);
}

// Makes entries 0 to count - 1 exist, with new ones null, and allocates no content blocks. It
// never shrinks the table.
bool MultiBlocksMemoryFileData::EnsureBlockCount(uint64_t count)
{
    if (count <= m_Blocks.size())
        return true;
    // The table's own limit; a position that far out cannot be backed by memory anyway.
    if (count > dynamic_array<uint8_t*>::kCapacityMask)
        return false;
    if (count > m_Blocks.capacity())
    {
        const uint64_t doubled = uint64_t(m_Blocks.capacity()) * 2;
        // Doubling spares a run of appends from moving the table each time: at capacity 64, a
        // count of 65 asks for 128, while a count of 1000 asks for 1000.
        uint64_t target = std::max<uint64_t>(count, doubled);
        target = std::min<uint64_t>(target, dynamic_array<uint8_t*>::kCapacityMask);
        if (!m_Blocks.reserve(size_t(target)))
            return false;
    }
    return m_Blocks.resize_initialized(size_t(count), nullptr);
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexAutoLock lock(m_Mutex);
    if (position >= m_Size || size == 0)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count)
    {
        const uint64_t at = position + done;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        // A chunk ends at the block border or at the end of the request. With 4096-byte blocks,
        // 200 bytes at position 4000 become 96 bytes from block 0 and 104 from block 1.
        const uint64_t chunk = std::min<uint64_t>(m_BlockSize - offset, count - done);
        // Holes and blocks past the table (after a growing SetLength) read as zeros.
        const uint8_t* block = index < m_Blocks.size() ? m_Blocks[size_t(index)] : nullptr;
        if (block)
            std::memcpy(out + done, block + offset, size_t(chunk));
        else
            std::memset(out + done, 0, size_t(chunk));
        done += chunk;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexAutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // The sum below would wrap here, giving a small end and a table too short for the indices used
    // in the loop.
    if (position > UINT64_MAX - size)
        return 0;
    const uint64_t end = position + size;
    // The table is sized before any byte is copied. An end on a block border adds one spare null
    // entry: end 8192 with 4096-byte blocks gives 3 entries, though only blocks 0 and 1 can hold
    // data.
    if (!EnsureBlockCount(end / m_BlockSize + 1))
        return 0;

    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t index = size_t(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        const uint64_t chunk = std::min<uint64_t>(m_BlockSize - offset, size - done);
        // This refers to the table entry itself, so the allocation below is stored in the table.
        // The loop never resizes the table, which keeps the reference valid.
        uint8_t*& block = m_Blocks[index];
        if (!block)
        {
            block = static_cast<uint8_t*>(
                MallocWithLabel(m_BlockSize, kBlockAlignment, m_Label, 0, __FILE__, __LINE__));
            if (!block)
                break; // reported by the memory manager; the caller sees a short write
            // The parts of a fresh block that this write does not cover lie inside the file or
            // become part of it later; they must read as zeros, never as old heap bytes.
            std::memset(block, 0, m_BlockSize);
        }
        std::memcpy(block + offset, in + done, size_t(chunk));
        done += chunk;
    }
    // Overwriting inside the file must not shorten it, hence the maximum.
    m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    MutexAutoLock lock(m_Mutex);
    // Rounds up without an addition that could overflow: length 10000 with 4096-byte blocks is 2
    // full blocks and 1808 bytes, so 3 are kept. Growing adds no entries.
    const uint64_t keep = length / m_BlockSize + (length % m_BlockSize ? 1 : 0);
    if (keep < m_Blocks.size())
    {
        for (size_t i = size_t(keep); i < m_Blocks.size(); ++i)
            if (m_Blocks[i])
                FreeWithLabel(m_Blocks[i], m_Label);
        m_Blocks.resize_uninitialized(size_t(keep));
    }
    // Bytes cut off inside the last kept block must not come back if the file grows again.
    const uint64_t tail = length % m_BlockSize;
    // A nonzero tail means keep is at least 1, so keep - 1 cannot wrap. The last kept block may
    // also lie past the table or be a hole, and then there is nothing to clear.
    if (length < m_Size && tail != 0 && keep - 1 < m_Blocks.size() && m_Blocks[size_t(keep - 1)])
        std::memset(m_Blocks[size_t(keep - 1)] + tail, 0, size_t(m_BlockSize - tail));
    m_Size = length;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    MutexAutoLock lock(m_Mutex);
    return m_Size;
}

size_t MultiBlocksMemoryFileData::GetBlockCount()
{
    MutexAutoLock lock(m_Mutex);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::Lock(void** outData)
{
    // Locked by hand because the mutex must stay held after returning; a scoped lock would release
    // it while the caller still uses the view.
    m_Mutex.Lock();
    *outData = nullptr;
    if (m_Size == 0)
        return true;
    uint8_t* first = m_Blocks.empty() ? nullptr : m_Blocks[0];
    if (m_Size <= m_BlockSize && first)
    {
        *outData = first;
        return true;
    }
    // Larger than one block (or a small file whose first block is a hole): one contiguous copy.
    void* copy = MallocWithLabel(size_t(m_Size), kBlockAlignment, m_Label, 0, __FILE__, __LINE__);
    if (!copy)
    {
        // The caller gets no view and must not call Unlock, so the mutex is given back here.
        m_Mutex.Unlock();
        return false;
    }
    // Read locks the mutex again, which works because it is recursive, and fills holes in the copy
    // with zeros.
    Read(0, m_Size, copy);
    *outData = copy;
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* data)
{
    // A pointer other than block 0 can only be the copy made by Lock. Changes made in that copy
    // are dropped with it, while changes through block 0 are changes to the file.
    const uint8_t* first = m_Blocks.empty() ? nullptr : m_Blocks[0];
    if (data && data != first)
        FreeWithLabel(data, m_Label);
    m_Mutex.Unlock();
}

// ---- SingleBlockMemoryFileData ----

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* bytes, uint64_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label)
{
    if (bytes && size)
    {
        m_Data = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else
    {
        if (bytes && takeOwnership)
            FreeWithLabel(bytes, label); // handed over, but empty: nothing refers to it
        // Grow sets only the capacity, so the length stays 0 until something is written.
        if (size)
            Grow(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data)
        FreeWithLabel(m_Data, m_Label);
}

// Ensures room for capacity bytes and leaves the length alone. Bytes past the length are not
// cleared here, so callers zero whatever they expose.
bool SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    uint8_t* block;
    if (m_Owned && m_Data)
        block = static_cast<uint8_t*>(
            ReallocWithLabel(m_Data, size_t(capacity), kBlockAlignment, m_Label, 0, __FILE__, __LINE__));
    else
    {
        // Borrowed memory is copied, not reallocated or freed, since it still belongs to the
        // caller. From here on the file owns its block and writes can grow it.
        block = static_cast<uint8_t*>(
            MallocWithLabel(size_t(capacity), kBlockAlignment, m_Label, 0, __FILE__, __LINE__));
        if (block && m_Size)
            std::memcpy(block, m_Data, size_t(m_Size));
    }
    if (!block)
        return false;
    m_Data = block;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    MutexAutoLock lock(m_Mutex);
    if (position >= m_Size || size == 0)
        return 0;
    const uint64_t count = std::min(size, m_Size - position);
    std::memcpy(destination, m_Data + position, size_t(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    MutexAutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    if (!m_Owned)
    {
        // The caller's memory cannot grow: stop at its end.
        if (position >= m_Capacity)
            return 0;
        // With a capacity of 100, writing 20 bytes at position 90 stores 10 and returns 10. After
        // this clipping the end never exceeds the capacity, so Write does not reach Grow for
        // borrowed memory.
        size = std::min(size, m_Capacity - position);
    }
    if (position > UINT64_MAX - size)
        return 0;
    const uint64_t end = position + size;
    if (end > m_Size)
    {
        // Grows at least twofold to make appends cheap: at capacity 100, an end of 150 allocates
        // 200.
        if (end > m_Capacity && !Grow(std::max(end, m_Capacity * 2)))
            return 0;
        // A write past the end leaves a gap that must read as zeros.
        if (position > m_Size)
            std::memset(m_Data + m_Size, 0, size_t(position - m_Size));
        m_Size = end;
    }
    std::memcpy(m_Data + position, source, size_t(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    MutexAutoLock lock(m_Mutex);
    if (length > m_Capacity && !Grow(length))
        return; // reported by the memory manager; the file keeps its length
    // Clears old content too: shrinking keeps the buffer, so bytes cut off earlier are still in
    // it.
    if (length > m_Size)
        std::memset(m_Data + m_Size, 0, size_t(length - m_Size));
    m_Size = length;
}

uint64_t SingleBlockMemoryFileData::Size()
{
    MutexAutoLock lock(m_Mutex);
    return m_Size;
}

uint64_t SingleBlockMemoryFileData::GetCapacity()
{
    MutexAutoLock lock(m_Mutex);
    return m_Capacity;
}

bool SingleBlockMemoryFileData::OwnsData()
{
    MutexAutoLock lock(m_Mutex);
    return m_Owned;
}

bool SingleBlockMemoryFileData::Lock(void** outData)
{
    // The content is already contiguous, so the view is the buffer itself and Unlock has nothing
    // to free.
    m_Mutex.Lock();
    *outData = m_Size ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}
