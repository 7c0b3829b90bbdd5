#pragma once
// System.Collections.Generic.List`1: {items array, size, version}; its declared fields are the
// constant DefaultCapacity, _items, _size, _version (so the items array is the second field).

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct ListObject : ObjectHeader
{
    ArrayObject* m_Items;
    int32_t m_Size;
    int32_t m_Version;
};

// Typed view: List<T*> of references or List<T> of values.
template <typename T>
struct List : ListObject
{
    using ListElementType = T;
};

ListObject* ListNew(ClassRecord* listClass, int capacity);
// Appends the element at `value` (a pointer to the value, or to the reference).
void ListAdd(ListObject* list, const void* value);
void* ListElementAddress(ListObject* list, int index);
// Element `index` of a list of managed references (no bounds check), as ListElementAddress gives it.
inline ObjectHeader*& ListReferenceAt(ListObject* list, int index)
{
    return *list->m_Items->ReferenceAt(index);
}
void ListClear(ListObject* list);
} // namespace Managed
