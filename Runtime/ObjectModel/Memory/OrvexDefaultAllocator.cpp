/*
 * Emits the one instantiation that the header's extern template declaration refers to.
 */
#include "Runtime/ObjectModel/Memory/OrvexDefaultAllocator.h"

#include "Runtime/ObjectModel/Memory/Internal/OrvexDefaultAllocatorImpl.h"

template class OrvexDefaultAllocator<LowLevelAllocator>;
