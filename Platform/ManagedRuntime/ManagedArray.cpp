#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedArrayAccess.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"

#include <cassert>
#include <cstring>

namespace Managed
{
void RaiseArrayNullReference()
{
    Raise(ExceptionNew(Corlib().m_NullReferenceException, "Object reference not set to an instance of an object"));
}

void RaiseArrayIndexOutOfRange()
{
    Raise(ExceptionNew(Corlib().m_IndexOutOfRangeException, "Index was outside the bounds of the array."));
}

ArrayObject* ArrayNew(ClassRecord* elementClass, int length)
{
    if (length < 0)
        RaiseFromName("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    ClassRecord* arrayClass = ArrayClassOf(elementClass);
    size_t elementSize = static_cast<size_t>(elementClass->m_ValueSize > 0 ? elementClass->m_ValueSize : 0);
    size_t size = kArrayDataOffset + static_cast<size_t>(length) * elementSize;
    void* memory = arrayClass->m_HasReferences ? GC_MALLOC(size) : GC_MALLOC_ATOMIC(size);
    assert(memory);
    if (!arrayClass->m_HasReferences)
        std::memset(memory, 0, size);
    ArrayObject* a = static_cast<ArrayObject*>(memory);
    a->m_Class = arrayClass;
    a->m_Length = length;
    return a;
}

ArrayObject* Array2New(ClassRecord* elementClass, int length0, int length1)
{
    if (length0 < 0 || length1 < 0 || (length1 != 0 && length0 > INT32_MAX / length1))
        RaiseFromName("System", "OverflowException", "Arithmetic operation resulted in an overflow.");
    ClassRecord* arrayClass = Array2ClassOf(elementClass);
    const size_t elementSize = static_cast<size_t>(elementClass->m_ValueSize > 0 ? elementClass->m_ValueSize : 0);
    const size_t count = static_cast<size_t>(length0) * static_cast<size_t>(length1);
    // the bounds sit after the data, aligned for their int32 fields
    const size_t boundsOffset = (kArrayDataOffset + count * elementSize + 7) & ~size_t(7);
    const size_t size = boundsOffset + 2 * sizeof(ArrayBound);
    void* memory = arrayClass->m_HasReferences ? GC_MALLOC(size) : GC_MALLOC_ATOMIC(size);
    assert(memory);
    if (!arrayClass->m_HasReferences)
        std::memset(memory, 0, size);
    ArrayObject* a = static_cast<ArrayObject*>(memory);
    a->m_Class = arrayClass;
    a->m_Length = static_cast<int32_t>(count);
    ArrayBound* bounds = reinterpret_cast<ArrayBound*>(static_cast<char*>(memory) + boundsOffset);
    bounds[0] = {length0, 0};
    bounds[1] = {length1, 0};
    a->m_Bounds = bounds;
    return a;
}

int ArrayRank(const ClassRecord* arrayClass)
{
    return arrayClass->m_Type.m_TypeCode == kTypeArray ? 2 : 1;
}

int32_t ArrayGetLength(const ArrayObject* array, int dimension)
{
    if (array->m_Bounds == nullptr)
        return array->m_Length;
    return static_cast<const ArrayBound*>(array->m_Bounds)[dimension].m_Length;
}

int ArrayElementSize(const ClassRecord* arrayClass)
{
    return arrayClass->m_ElementClass ? arrayClass->m_ElementClass->m_ValueSize : 0;
}

ListObject* ListNew(ClassRecord* listClass, int capacity)
{
    ListObject* l = static_cast<ListObject*>(ObjectNew(listClass));
    l->m_Items = ArrayNew(listClass->m_GenericArguments[0], capacity < 0 ? 0 : capacity);
    return l;
}

void* ListElementAddress(ListObject* list, int index)
{
    int size = list->m_Class->m_GenericArguments[0]->m_ValueSize;
    return list->m_Items->ElementAddress(index, size);
}

void ListAdd(ListObject* list, const void* value)
{
    ClassRecord* element = list->m_Class->m_GenericArguments[0];
    int size = element->m_ValueSize;
    if (list->m_Size == list->m_Items->m_Length)
    {
        int capacity = list->m_Items->m_Length ? list->m_Items->m_Length * 2 : 4;
        ArrayObject* grown = ArrayNew(element, capacity);
        std::memcpy(grown->Data(), list->m_Items->Data(), static_cast<size_t>(list->m_Size) * static_cast<size_t>(size));
        list->m_Items = grown;
    }
    std::memcpy(list->m_Items->ElementAddress(list->m_Size, size), value, static_cast<size_t>(size));
    ++list->m_Size;
    ++list->m_Version;
}

void ListClear(ListObject* list)
{
    int size = list->m_Class->m_GenericArguments[0]->m_ValueSize;
    std::memset(list->m_Items->Data(), 0, static_cast<size_t>(list->m_Size) * static_cast<size_t>(size));
    list->m_Size = 0;
    ++list->m_Version;
}
} // namespace Managed
