#pragma once
// Blob building blocks: self-relative offset pointers, counted blob arrays, fixed inline arrays and
// the two value records every blob uses. A blob whose records lie in one block can be copied as raw
// bytes and stays valid, because every link is a distance from the link itself.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class TypeTreeTransfer;
class RemapPPtrTransfer;

namespace mecanim
{
// Eight bytes at 4-byte alignment as stored records expect, holding one signed 64-bit distance so
// that links between far-apart blocks cannot overflow. 0 is null.
template <class T> class OffsetPtr
{
public:
    using value_type = T;
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        const int64_t offset = Offset();
        if (offset == 0)
            return nullptr;
        // Through integers: the target lies outside this link, and arithmetic on the link's own
        // bytes may not leave them.
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(m_Bytes) + uintptr_t(offset));
    }
    void Set(T* target)
    {
        int64_t offset = 0;
        if (target != nullptr)
            offset = int64_t(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(m_Bytes));
        std::memcpy(m_Bytes, &offset, sizeof offset);
    }
    bool IsNull() const { return Offset() == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    int64_t Offset() const
    {
        int64_t offset;
        std::memcpy(&offset, m_Bytes, sizeof offset);
        return offset;
    }
    alignas(4) unsigned char m_Bytes[8] = {};
};

// A count and a link to count consecutive elements owned by the blob's allocator.
template <class T> class BlobArray
{
public:
    using value_type = T;
    using iterator = T*;

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return data(); }
    T* end() const { return data() + m_Count; }
    T& operator[](size_t i) const { return data()[i]; }

    // Fresh default elements from the allocator (the previous ones are not freed). Count 0 gives
    // null; a failed allocation leaves the array empty and returns false.
    bool Resize(size_t count, memory::Allocator* allocator)
    {
        m_Count = 0;
        m_Data.Set(nullptr);
        if (count == 0)
            return true;
        if (allocator == nullptr || count > UINT32_MAX || count > SIZE_MAX / sizeof(T))
            return false;
        void* p = allocator->Allocate(count * sizeof(T), alignof(T) < 4 ? 4 : alignof(T));
        if (p == nullptr)
            return false;
        T* first = static_cast<T*>(p);
        for (size_t i = 0; i < count; ++i)
            new (first + i) T();
        m_Data.Set(first);
        m_Count = uint32_t(count);
        return true;
    }
    // Takes count elements the caller placed in the blob's allocator; null data or count 0 empties.
    void Adopt(T* first, uint32_t count)
    {
        const bool empty = first == nullptr || count == 0;
        m_Data.Set(empty ? nullptr : first);
        m_Count = empty ? 0 : count;
    }
    // The readers' resize, through the allocator of the current blob transfer.
    bool resize_initialized(size_t count, const T&)
    {
        if (Resize(count, BlobAllocatorScope::Current()))
            return true;
        BlobAllocatorScope::MarkFailed();
        return false;
    }

private:
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Data;
};

// N elements inline, no count in memory.
template <class T, size_t N> struct staticvector
{
    using value_type = T;
    T m_Data[N];

    static constexpr size_t size() { return N; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + N; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + N; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
};

// The stored form of a fixed array: its count then that many elements. Readers keep the first N
// and read the surplus into a scratch element, so the fields after the array stay in step.
template <class T, size_t N> class StaticVectorSequence
{
public:
    using value_type = T;
    explicit StaticVectorSequence(staticvector<T, N>& target) : m_Target(target) {}

    class iterator
    {
    public:
        iterator(StaticVectorSequence* owner, size_t index) : m_Owner(owner), m_Index(index) {}
        T& operator*() const { return (*m_Owner)[m_Index]; }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        StaticVectorSequence* m_Owner;
        size_t m_Index;
    };

    size_t size() const { return m_Count; }
    bool resize_initialized(size_t count, const T&)
    {
        m_Count = count;
        return true;
    }
    T& operator[](size_t i)
    {
        if (i < N)
            return m_Target[i];
        m_Scratch = T();
        return m_Scratch;
    }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_Count); }
    size_t GetSurplus() const { return m_Count > N ? m_Count - N : 0; }

private:
    staticvector<T, N>& m_Target;
    size_t m_Count = N;
    T m_Scratch{};
};

struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) xform
{
    float4 t;
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

} // namespace mecanim

template <class T> struct SerializeTraits<mecanim::OffsetPtr<T>> : SerializeTraitsBase<mecanim::OffsetPtr<T>>
{
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const mecanim::OffsetPtr<T>* = nullptr) { return "OffsetPtr"; }
    template <class TransferFunction> static void Transfer(mecanim::OffsetPtr<T>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
            return;
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        {
            T prototype{};
            transfer.Transfer(prototype, CommonString::gLiteral_data);
        }
        else
        {
            if (data.IsNull())
            {
                mecanim::memory::Allocator* allocator = mecanim::BlobAllocatorScope::Current();
                T* target = allocator ? allocator->template Construct<T>() : nullptr;
                if (target == nullptr)
                {
                    // Still consume (or produce) the stored target so later fields stay in step.
                    mecanim::BlobAllocatorScope::MarkFailed();
                    T scratch{};
                    transfer.Transfer(scratch, CommonString::gLiteral_data);
                    return;
                }
                data.Set(target);
            }
            transfer.Transfer(*data.Get(), CommonString::gLiteral_data);
        }
    }
};

template <class T> struct SerializeTraits<mecanim::BlobArray<T>> : SerializeTraitsForSequence<mecanim::BlobArray<T>>
{
};

template <class T, size_t N> struct SerializeTraits<mecanim::staticvector<T, N>>
    : SerializeTraitsBase<mecanim::staticvector<T, N>>
{
    static constexpr size_t kMinStreamSize = 4;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const mecanim::staticvector<T, N>* = nullptr) { return "staticvector"; }
    template <class TransferFunction> static void Transfer(mecanim::staticvector<T, N>& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
            return;
        else
        {
            mecanim::StaticVectorSequence<T, N> sequence(data);
            transfer.TransferSTLStyleArray(sequence);
        }
    }
};
