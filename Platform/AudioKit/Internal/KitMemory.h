#pragma once
// Every allocation of the kit goes through the callbacks Memory_Initialize installed (malloc until
// then), named with one of the kit's memory types, and is freed with the same type.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace FMOD::Internal
{
void* KitAllocate(size_t size, unsigned int type);
void KitFree(void* block, unsigned int type);
// Blocks allocated and not yet freed, over every system.
size_t KitLiveBlocks();

template <class T, class... Args> T* KitNew(unsigned int type, Args&&... args)
{
    void* block = KitAllocate(sizeof(T), type);
    if (block == nullptr)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

template <class T> void KitDelete(T* object, unsigned int type)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object, type);
}

// For the kit's containers. Their blocks are small and bounded; running out of memory for them
// ends the process, as the global operator new would.
template <class T, unsigned int Type> struct KitAllocator
{
    using value_type = T;
    template <class U> struct rebind
    {
        using other = KitAllocator<U, Type>;
    };
    KitAllocator() = default;
    template <class U> KitAllocator(const KitAllocator<U, Type>&) {}
    T* allocate(size_t count)
    {
        void* block = KitAllocate(count * sizeof(T), Type);
        if (block == nullptr)
            std::abort();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { KitFree(block, Type); }
    template <class U> bool operator==(const KitAllocator<U, Type>&) const { return true; }
    template <class U> bool operator!=(const KitAllocator<U, Type>&) const { return false; }
};

template <class T, unsigned int Type = 1> using KitVector = std::vector<T, KitAllocator<T, Type>>;
} // namespace FMOD::Internal
