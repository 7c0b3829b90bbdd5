#include "Runtime/ObjectModel/Memory/Internal/LabelRecorder.h"

#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

LabelRecorder::LabelRecorder(MemLabelIdentifier label, const char* name) : BaseAllocator(name), m_Label(label)
{
    m_Previous = MemoryManagerTestAccess::ExchangeLabelAllocator(label, this);
}

LabelRecorder::~LabelRecorder()
{
    MemoryManagerTestAccess::ExchangeLabelAllocator(m_Label, m_Previous);
}

void* LabelRecorder::Allocate(size_t size, int alignment)
{
    const size_t unit = size_t(std::max(alignment, 1));
    void* block = std::aligned_alloc(unit, (std::max<size_t>(size, 1) + unit - 1) / unit * unit);
    if (block == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Blocks[block] = size;
    m_Outstanding += size;
    m_PeakSinceMark = std::max(m_PeakSinceMark, m_Outstanding);
    return block;
}

void* LabelRecorder::Reallocate(void* block, size_t size, int alignment)
{
    if (block != nullptr && !Contains(block))
        return m_Previous->Reallocate(block, size, alignment);
    void* moved = Allocate(size, alignment);
    if (moved != nullptr && block != nullptr)
    {
        std::memcpy(moved, block, std::min(size, GetPtrSize(block)));
        Deallocate(block);
    }
    return moved;
}

void LabelRecorder::Deallocate(void* block)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_Blocks.find(block);
        m_Outstanding -= found->second;
        m_Blocks.erase(found);
    }
    std::free(block);
}

bool LabelRecorder::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

bool LabelRecorder::Contains(const void* block) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Blocks.count(block) != 0;
}

size_t LabelRecorder::GetPtrSize(const void* block) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Blocks.at(block);
}

size_t LabelRecorder::Outstanding() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Outstanding;
}

void LabelRecorder::Mark()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PeakSinceMark = m_Mark = m_Outstanding;
}

size_t LabelRecorder::PeakRiseSinceMark() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_PeakSinceMark - m_Mark;
}
