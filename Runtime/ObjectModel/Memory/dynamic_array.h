#pragma once
// The engine's growable array of trivially copyable elements in labelled memory.
// Fields, in order: data, label, size, capacity. Bit 31 of the capacity marks storage the array
// does not own (a reader's buffer, a caller's array): such storage is never freed nor resized in
// place; the first growth copies it into a block of the array's own.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T, size_t Alignment = alignof(T)> class dynamic_array
{
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array moves its elements with memcpy");
    static_assert(Alignment > 0 && (Alignment & (Alignment - 1)) == 0, "alignment must be a power of two");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr uint32_t kNotOwned = 0x80000000u;
    static constexpr uint32_t kCapacityMask = 0x7fffffffu;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelIdentifier label) : m_Label(label) {}
    // A view of foreign storage holding `count` elements; the array never frees it.
    dynamic_array(T* foreign, size_t count, MemLabelIdentifier label)
        : m_Data(foreign), m_Label(label), m_Size(Checked(count)), m_Capacity(Checked(count) | kNotOwned)
    {
    }

    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            FreeOwned();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }
    ~dynamic_array() { FreeOwned(); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & kCapacityMask; }
    bool owns_data() const { return (m_Capacity & kNotOwned) == 0; }
    MemLabelIdentifier label() const { return m_Label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i)
    {
        assert(i < m_Size);
        return m_Data[i];
    }
    const T& operator[](size_t i) const
    {
        assert(i < m_Size);
        return m_Data[i];
    }
    T& back()
    {
        assert(m_Size > 0);
        return m_Data[m_Size - 1];
    }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

    // Raises the capacity to at least n elements. False when the memory manager had no block (it
    // has reported that); the array is then unchanged.
    bool reserve(size_t n)
    {
        if (capacity() >= n)
            return true;
        const uint32_t count = Checked(n);
        T* block;
        if (owns_data() && m_Data)
            block = static_cast<T*>(
                ReallocWithLabel(m_Data, count * sizeof(T), int(Alignment), m_Label, 0, __FILE__, __LINE__));
        else
        {
            block = static_cast<T*>(
                MallocWithLabel(count * sizeof(T), int(Alignment), m_Label, 0, __FILE__, __LINE__));
            if (block && m_Size)
                std::memcpy(static_cast<void*>(block), m_Data, m_Size * sizeof(T));
        }
        if (!block)
            return false;
        m_Data = block;
        m_Capacity = count;
        return true;
    }

    // Appends one uninitialised element and returns its address; null when growth failed.
    T* push_back_slot()
    {
        if (m_Size + 1 > capacity() && !reserve(capacity() == 0 ? 1 : capacity() * 2))
            return nullptr;
        return &m_Data[m_Size++];
    }

    bool push_back(const T& value)
    {
        // The value may live inside this array: copy it before growth can move the block.
        const T copy = value;
        T* slot = push_back_slot();
        if (!slot)
            return false;
        *slot = copy;
        return true;
    }

    void pop_back()
    {
        assert(m_Size > 0);
        --m_Size;
    }

    // New elements are left as the allocator gave them.
    bool resize_uninitialized(size_t n)
    {
        if (n > capacity() && !reserve(n))
            return false;
        m_Size = Checked(n);
        return true;
    }

    // Only the added elements get the value.
    bool resize_initialized(size_t n, const T& value)
    {
        const T copy = value;
        const size_t old = m_Size;
        if (!resize_uninitialized(n))
            return false;
        for (size_t i = old; i < n; ++i)
            m_Data[i] = copy;
        return true;
    }

    // Copies [first, last), which must not lie inside this array; growth is to exactly that count.
    bool assign(const T* first, const T* last)
    {
        assert(first <= last);
        const size_t count = size_t(last - first);
        m_Size = 0;
        if (!reserve(count))
            return false;
        if (count)
            std::memcpy(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = Checked(count);
        return true;
    }

    // Frees owned storage; afterwards the array is empty and owns nothing foreign.
    void clear()
    {
        FreeOwned();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    void set_label(MemLabelIdentifier label)
    {
        // Owned storage must go back under the label it came from.
        assert(!owns_data() || m_Data == nullptr);
        m_Label = label;
    }

private:
    static uint32_t Checked(size_t n)
    {
        assert(n <= kCapacityMask && n <= SIZE_MAX / sizeof(T));
        return uint32_t(n);
    }

    void FreeOwned()
    {
        if (owns_data() && m_Data)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
    }

    T* m_Data = nullptr;
    MemLabelIdentifier m_Label = kMemDynamicArray;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
};
