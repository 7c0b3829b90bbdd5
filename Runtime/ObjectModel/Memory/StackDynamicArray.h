#pragma once
// A dynamic_array over N slots of its own (on the stack for a local): per-frame lists of the usual
// few entries ask the memory manager for nothing; more spill into a block under the given label.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

template <typename T, size_t N> class StackDynamicArray
{
public:
    explicit StackDynamicArray(MemLabelIdentifier label) : m_Array(m_Slots, N, label) { m_Array.resize_uninitialized(0); }
    // A copy of [first, last).
    StackDynamicArray(const T* first, const T* last, MemLabelIdentifier label) : StackDynamicArray(label)
    {
        m_Array.assign(first, last);
    }
    StackDynamicArray(const StackDynamicArray&) = delete;
    StackDynamicArray& operator=(const StackDynamicArray&) = delete;

    dynamic_array<T>& operator*() { return m_Array; }
    dynamic_array<T>* operator->() { return &m_Array; }
    T* begin() { return m_Array.begin(); }
    T* end() { return m_Array.end(); }
    size_t size() const { return m_Array.size(); }
    T& operator[](size_t i) { return m_Array[i]; }

private:
    T m_Slots[N];
    dynamic_array<T> m_Array;
};
