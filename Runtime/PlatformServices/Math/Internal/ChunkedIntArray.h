#pragma once
// Append-only list of 32-bit values in chained blocks (4096 bytes first, each next block twice
// the last): growing never moves what is stored.

#include <cstddef>
#include <cstdint>

class ChunkedIntArray
{
public:
    ChunkedIntArray() = default;
    ~ChunkedIntArray();
    ChunkedIntArray(const ChunkedIntArray&) = delete;
    ChunkedIntArray& operator=(const ChunkedIntArray&) = delete;

    // False when no block could be had (the allocator has reported it).
    bool Push(uint32_t value);
    // Copies all blocks in order into one array owned by this list (the previous copy is freed
    // first); null when the list is empty or the copy could not be allocated.
    uint32_t* Flatten();
    size_t Size() const { return m_Size; }
    // Frees the blocks and the flattened copy.
    void Clear();

private:
    struct Block
    {
        Block* next;
        size_t capacity; // values
        size_t used;
        uint32_t* Values() { return reinterpret_cast<uint32_t*>(this + 1); }
    };

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    size_t m_Size = 0;
    uint32_t* m_Flat = nullptr;
};
