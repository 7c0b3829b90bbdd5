/*
 * Compiles the instantiation that the header declares extern for its includers.
 */
#include "Runtime/ObjectModel/Memory/Internal/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;
