// Every form of the global new and delete, served by label 2 (NewDelete) through the memory
// manager. The throwing forms never return null: the manager has printed and logged its report,
// and a caller of a throwing new has no way to handle null, so the process stops there.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
inline void* ServedOrAbort(void* block)
{
    if (!block)
        std::abort();
    return block;
}

inline void* AlignedNew(size_t size, std::align_val_t alignment, const char* file, int options)
{
    const size_t align = static_cast<size_t>(alignment);
    // The manager's alignments are 32-bit; anything larger cannot be served.
    if (align > 0x40000000u)
        return nullptr;
    return LabelAllocate(size ? size : 4, int(align), kMemNewDelete, options, file, 0);
}
} // namespace

void* operator new(size_t size)
{
    return ServedOrAbort(GlobalOperatorNew(size));
}

void* operator new[](size_t size)
{
    return ServedOrAbort(GlobalOperatorNewArray(size));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return GlobalOperatorNewNoThrow(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return ServedOrAbort(AlignedNew(size, alignment, "Overloaded New", kAllocateOptionNone));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return ServedOrAbort(AlignedNew(size, alignment, "Overloaded New[]", kAllocateOptionNone));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AlignedNew(size, alignment, "Overloaded New", kAllocateOptionNone);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AlignedNew(size, alignment, "Overloaded New[]", kAllocateOptionNone);
}

void operator delete(void* block) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block) noexcept
{
    GlobalOperatorDeleteArray(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    GlobalOperatorDeleteArray(block);
}

void operator delete(void* block, size_t) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block, size_t) noexcept
{
    GlobalOperatorDeleteArray(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    GlobalOperatorDeleteArray(block);
}

void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    GlobalOperatorDeleteArray(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalOperatorDelete(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    GlobalOperatorDeleteArray(block);
}
