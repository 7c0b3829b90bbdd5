#pragma once
// The List`1 edits the runtime's list core lacks: RemoveAt and raising the capacity (a new items
// array of exactly that length, as the Capacity setter makes it).

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"

#include <cstdint>
#include <cstring>

namespace OrvexEngine
{
namespace UI
{
inline int32_t ListElementSize(const Managed::ListObject* list)
{
    return list->m_Class->m_GenericArguments[0]->m_ValueSize;
}

inline void ListRemoveAt(Managed::ListObject* list, int32_t index)
{
    const size_t size = size_t(ListElementSize(list));
    char* data = list->m_Items->Data();
    const int32_t last = list->m_Size - 1;
    if (index < last)
        std::memmove(data + size * size_t(index), data + size * size_t(index + 1), size * size_t(last - index));
    std::memset(data + size * size_t(last), 0, size);
    list->m_Size = last;
    ++list->m_Version;
}

inline int32_t ListCapacity(const Managed::ListObject* list)
{
    return list->m_Items != nullptr ? list->m_Items->m_Length : 0;
}

// Nothing when the capacity is already at least `capacity`.
inline void ListReserve(Managed::ListObject* list, int32_t capacity)
{
    if (ListCapacity(list) >= capacity)
        return;
    Managed::ClassRecord* element = list->m_Class->m_GenericArguments[0];
    Managed::ArrayObject* grown = Managed::ArrayNew(element, capacity);
    if (list->m_Size > 0)
        std::memcpy(grown->Data(), list->m_Items->Data(), size_t(list->m_Size) * size_t(element->m_ValueSize));
    list->m_Items = grown;
    ++list->m_Version;
}
} // namespace UI
} // namespace OrvexEngine
