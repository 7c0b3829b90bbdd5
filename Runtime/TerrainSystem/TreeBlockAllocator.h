#pragma once
// Storage of a tree renderer's instance renderers: a linear allocator over 8 KiB blocks, reset as a
// whole when the renderers are rebuilt. What it holds is destroyed in place, never freed one by one.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class TreeBlockAllocator
{
public:
    static constexpr size_t kBlockSize = 8192;

    TreeBlockAllocator() = default;
    TreeBlockAllocator(const TreeBlockAllocator&) = delete;
    TreeBlockAllocator& operator=(const TreeBlockAllocator&) = delete;
    ~TreeBlockAllocator();

    // Room for size bytes at the alignment (a power of two): in the last block when it fits, else at
    // the start of a new block of max(8192, size) bytes.
    void* Allocate(size_t size, size_t alignment);
    // Every block but the first goes; the first is used again from its start.
    void Reset();

    size_t GetBlockCount() const { return m_Blocks.size(); }
    // Bytes in use of the last block (for tests).
    size_t GetLastBlockUsed() const { return m_Blocks.empty() ? 0 : m_Blocks.back().used; }

private:
    struct Block
    {
        std::byte* memory;
        size_t used;
        size_t size;
    };
    void AppendBlock(size_t size);

    std::vector<Block> m_Blocks;
};

// Destroys an object made in a TreeBlockAllocator without freeing its memory.
struct TreeBlockDestroy
{
    template <class T> void operator()(T* object) const { object->~T(); }
};
template <class T> using TreeBlockPtr = std::unique_ptr<T, TreeBlockDestroy>;

template <class T, class... Args>
TreeBlockPtr<T> MakeInTreeBlock(TreeBlockAllocator& allocator, Args&&... args)
{
    // Pointer-sized alignment: the renderers hold pointers (the stored layout's 4 bytes are 32-bit).
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return TreeBlockPtr<T>(new (memory) T(std::forward<Args>(args)...));
}
