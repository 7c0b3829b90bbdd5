#pragma once
// Stands behind one fixed label while it lives, for tests that count what the label holds: serves
// the label's blocks from the system heap and keeps the bytes outstanding and their peak since the
// last mark. Only the label's own blocks are counted, whatever other labels and threads allocate
// meanwhile. The memory manager must be set up. A block it served and that outlives it is freed by
// the manager as a system-heap block; blocks of the label it did not serve go back to their owner.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstddef>
#include <map>
#include <mutex>

class LabelRecorder : public BaseAllocator
{
public:
    LabelRecorder(MemLabelIdentifier label, const char* name);
    ~LabelRecorder() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;

    // Bytes of the label's blocks served since this recorder stood behind it and not yet freed.
    size_t Outstanding() const;
    void Mark();
    // The most the label held above the mark at any moment since it.
    size_t PeakRiseSinceMark() const;

private:
    MemLabelIdentifier m_Label;
    BaseAllocator* m_Previous;
    mutable std::mutex m_Mutex;
    std::map<const void*, size_t> m_Blocks;
    size_t m_Outstanding = 0, m_Mark = 0, m_PeakSinceMark = 0;
};
