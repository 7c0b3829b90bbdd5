#include "Runtime/ObjectModel/ConstantString.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"

#include <atomic>
#include <cstring>

namespace
{
// Precedes every counted copy. The count has a word of its own: sharing the label's word would
// carry the 65,536th reference into the label and free the text while handles still use it.
struct alignas(8) CountedHeader
{
    std::atomic<uint32_t> count;
    uint32_t label;
};
static_assert(sizeof(CountedHeader) == 8);

CountedHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<CountedHeader*>(const_cast<char*>(text) - sizeof(CountedHeader));
}

bool IsCounted(const char* text)
{
    return text != nullptr && !IsCommonString(text);
}
} // namespace

ConstantString::ConstantString() : m_Buffer(CommonString::gLiteral_Empty) {}

ConstantString::ConstantString(const char* text, MemLabelIdentifier label) : m_Buffer(nullptr)
{
    Create(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(nullptr)
{
    Assign(other);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

ConstantString::~ConstantString()
{
    Release();
}

void ConstantString::Release()
{
    if (IsCounted(m_Buffer))
    {
        CountedHeader* header = HeaderOf(m_Buffer);
        if (header->count.fetch_sub(1, std::memory_order_seq_cst) == 1)
            FreeWithLabel(header, static_cast<MemLabelIdentifier>(header->label));
    }
    m_Buffer = nullptr;
}

void ConstantString::Create(const char* text, MemLabelIdentifier label)
{
    // Copy before releasing: the text may be this handle's own.
    const char* result = text == nullptr ? CommonString::gLiteral_Empty : FindCommonString(text);
    if (result == nullptr)
    {
        const size_t length = std::strlen(text);
        void* block = MallocWithLabel(sizeof(CountedHeader) + length + 1, 16, label, 0, __FILE__, __LINE__);
        CountedHeader* header = new (block) CountedHeader;
        header->count.store(1, std::memory_order_relaxed);
        header->label = static_cast<uint32_t>(label);
        char* copy = reinterpret_cast<char*>(header + 1);
        std::memcpy(copy, text, length + 1);
        result = copy;
    }
    Release();
    m_Buffer = result;
}

void ConstantString::Assign(const ConstantString& other)
{
    // Count the other's text first: releasing ours could free it when both share it.
    const char* text = other.m_Buffer;
    if (IsCounted(text))
        HeaderOf(text)->count.fetch_add(1, std::memory_order_seq_cst);
    Release();
    m_Buffer = text;
}

void ConstantString::Reset()
{
    Release();
    m_Buffer = CommonString::gLiteral_Empty;
}

bool ConstantString::IsCommon() const
{
    return m_Buffer != nullptr && IsCommonString(m_Buffer);
}

uint32_t ConstantString::GetRefCount() const
{
    return IsCounted(m_Buffer) ? HeaderOf(m_Buffer)->count.load(std::memory_order_relaxed) : 0;
}
