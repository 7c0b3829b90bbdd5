#pragma once
// Managed arrays: one-dimensional, and rectangular two-dimensional (T[,]).

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstddef>
#include <cstdint>

namespace Managed
{
// New zeroed array of `length` elements of `elementClass`. A negative length raises
// System.OverflowException "Arithmetic operation resulted in an overflow." (ManagedException).
ArrayObject* ArrayNew(ClassRecord* elementClass, int length);
// Bytes of one element of an array class.
int ArrayElementSize(const ClassRecord* arrayClass);

// One dimension of a multi-dimensional array; the bounds follow the data in the same block.
struct ArrayBound
{
    int32_t m_Length;
    int32_t m_LowerBound;
};

// Typed view of a rectangular T[,]: m_Length counts every element, stored row-major.
template <typename T>
struct Array2 : ArrayObject
{
    using Array2ElementType = T;
    T* Elements() { return reinterpret_cast<T*>(Data()); }
    int32_t GetLength(int dimension) const { return static_cast<const ArrayBound*>(m_Bounds)[dimension].m_Length; }
    // No bounds check: callers check against GetLength.
    T& At(int i, int j) { return Elements()[static_cast<ptrdiff_t>(i) * GetLength(1) + j]; }
};

// New zeroed length0 x length1 array of `elementClass`; a negative length raises as ArrayNew.
ArrayObject* Array2New(ClassRecord* elementClass, int length0, int length1);
// 1 for T[], 2 for T[,].
int ArrayRank(const ClassRecord* arrayClass);
// Length of one dimension (0 or 1); m_Length for a one-dimensional array.
int32_t ArrayGetLength(const ArrayObject* array, int dimension);
} // namespace Managed
