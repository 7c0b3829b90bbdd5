#pragma once
// The system heap behind the global new and delete (label 2). It keeps no counters, only a
// bitmap of the blocks it handed out, so that ownership questions about foreign pointers are
// answered without asking the system heap about memory it never gave out.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/PointerBitmap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    // The system's usable size of one of its own blocks; 0 for any other pointer.
    size_t GetPtrSize(const void* block) const override;

private:
    PointerBitmap m_LiveBlocks;
};
