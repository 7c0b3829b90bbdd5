#pragma once
// Labelled allocation. Every engine allocation names a memory label; the manager maps each label to
// an allocator, keeps a fallback allocator for the time before setup and after clean-up, and prints
// an out-of-memory report. Options bit 0 (kAllocateOptionReturnNullIfOutOfMemory): the caller
// accepts null and no report is made.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

class BaseAllocator;

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr int kDefaultMemoryAlignment = 16;

class MemoryManager;
// Builds the manager in its static arena on first call.
MemoryManager& MemoryManagerInstance();

void* LabelAllocate(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line);
void LabelFree(void* block, MemLabelIdentifier label);
void* LabelReallocate(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                      const char* file, int line);

// The root flag is accepted and ignored.
void* NewWithLabel(size_t size, MemLabelIdentifier label, bool root, int alignment, const char* file, int line);
void DeleteWithLabel(void* block, MemLabelIdentifier label) noexcept;
void* MallocWithLabel(size_t size, int alignment, MemLabelIdentifier label, int options, const char* file, int line);
void FreeWithLabel(void* block, MemLabelIdentifier label);
void* ReallocWithLabel(void* block, size_t size, int alignment, MemLabelIdentifier label, int options,
                       const char* file, int line);

// What the replaced global operators call (label 2). A zero size takes 4 bytes except in the no-throw
// form. They return null after the report; the throwing operator new itself aborts on null.
void* GlobalOperatorNew(size_t size);
void* GlobalOperatorNewArray(size_t size);
void* GlobalOperatorNewNoThrow(size_t size);
void GlobalOperatorDelete(void* block);
void GlobalOperatorDeleteArray(void* block);

// Per-thread temporary allocator: every engine thread calls these at its start and end. The first
// call on the main thread builds the allocators (stack size 0 means the default: 1 MiB on the main
// thread, 64 KiB elsewhere).
void ThreadAllocatorInitialize(size_t stackSize);
void ThreadAllocatorCleanup();
void InitializeMainThreadAllocators();
void CleanupMainThreadAllocators();
void AllocatorsFrameMaintenance(bool cleanup);
void ThreadTempFrameMaintenance();
void SetThreadTempBlockSize(size_t size);

BaseAllocator* AllocatorForLabel(MemLabelIdentifier label);

// Registers an allocator under a new custom label (102 and up); kMemInvalidAlloc when every slot is taken.
MemLabelIdentifier RegisterCustomAllocator(BaseAllocator* allocator);
void UnregisterCustomAllocator(MemLabelIdentifier label);

void OutOfMemoryReport(size_t size, int alignment, MemLabelIdentifier label, int line, const char* file);
// Appends the overview of every registered allocator to the text.
void MemoryOverview(std::string& text);

// Engine new and delete: construct and destroy objects in labelled memory.
template <typename T, typename... Args>
T* NewWithLabelT(MemLabelIdentifier label, const char* file, int line, Args&&... args)
{
    void* p = NewWithLabel(sizeof(T), label, true, alignof(T) > 16 ? int(alignof(T)) : 16, file, line);
    if (!p)
        return nullptr;
    return new (p) T(std::forward<Args>(args)...);
}

template <typename T>
void DeleteWithLabelT(T* object, MemLabelIdentifier label)
{
    if (!object)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const void*>(object)), label);
}

#define ORVEX_NEW(T, label, ...) NewWithLabelT<T>(label, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define ORVEX_DELETE(object, label) DeleteWithLabelT(object, label)
#define ORVEX_MALLOC(label, size) MallocWithLabel(size, kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__)
#define ORVEX_MALLOC_ALIGNED(label, size, align) MallocWithLabel(size, align, label, 0, __FILE__, __LINE__)
#define ORVEX_REALLOC(label, block, size) \
    ReallocWithLabel(block, size, kDefaultMemoryAlignment, label, 0, __FILE__, __LINE__)
#define ORVEX_FREE(label, block) FreeWithLabel(block, label)
