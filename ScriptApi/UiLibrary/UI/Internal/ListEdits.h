#pragma once
// Reference lists of the controls (the enabled selectables, a group's toggles): position by
// identity and removal, as List`1's IndexOf and RemoveAt do.

#include "Platform/ManagedRuntime/ManagedList.h"

#include <cstring>

namespace OrvexEngine
{
namespace UI
{
template <typename T> T* ListItem(Managed::List<T*>* list, int32_t index)
{
    return *static_cast<T**>(Managed::ListElementAddress(list, index));
}

template <typename T> int32_t ListIndexOf(Managed::List<T*>* list, const T* item)
{
    for (int32_t i = 0; i < list->m_Size; ++i)
        if (ListItem(list, i) == item)
            return i;
    return -1;
}

template <typename T> void ListRemoveAt(Managed::List<T*>* list, int32_t index)
{
    T** items = static_cast<T**>(Managed::ListElementAddress(list, 0));
    std::memmove(items + index, items + index + 1, sizeof(T*) * size_t(list->m_Size - index - 1));
    --list->m_Size;
    items[list->m_Size] = nullptr; // the collector no longer sees the removed reference
    ++list->m_Version;
}

// True when it was there.
template <typename T> bool ListRemove(Managed::List<T*>* list, const T* item)
{
    const int32_t index = ListIndexOf(list, item);
    if (index < 0)
        return false;
    ListRemoveAt(list, index);
    return true;
}
} // namespace UI
} // namespace OrvexEngine
