#pragma once
// One-dimensional managed arrays.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
// New zeroed array of `length` elements of `elementClass`. A negative length raises
// System.OverflowException "Arithmetic operation resulted in an overflow." (ManagedException).
ArrayObject* ArrayNew(ClassRecord* elementClass, int length);
// Bytes of one element of an array class.
int ArrayElementSize(const ClassRecord* arrayClass);
} // namespace Managed
