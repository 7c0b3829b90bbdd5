#pragma once
// Script code's element access to managed arrays: a null array or an index outside it raises the
// exception a managed array access raises, where engine code indexes unchecked (`Array::operator[]`).

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
// System.NullReferenceException "Object reference not set to an instance of an object".
[[noreturn]] void RaiseArrayNullReference();
// System.IndexOutOfRangeException "Index was outside the bounds of the array."
[[noreturn]] void RaiseArrayIndexOutOfRange();

template <typename T> T& ElementAt(Array<T>* array, int index)
{
    if (array == nullptr)
        RaiseArrayNullReference();
    if (index < 0 || index >= array->m_Length)
        RaiseArrayIndexOutOfRange();
    return (*array)[index];
}

// The length of an array that script code reads: a null array raises.
inline int LengthOf(const ArrayObject* array)
{
    if (array == nullptr)
        RaiseArrayNullReference();
    return array->m_Length;
}
} // namespace Managed
