#pragma once
// Least-significant-byte-first radix sort of 32-bit keys that answers the sorted order as ranks
// (indices into the keys). Stable: successive sorts of the same number of keys start from the
// order the previous sort left, so chained sorts give a multi-key order, the last sort being the
// most significant key.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class RadixSorter
{
public:
    RadixSorter();

    // The ranks, valid until the next sort; null when the rank arrays could not grow.
    const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool signedKeys);

private:
    dynamic_array<uint32_t> m_Ranks;
    dynamic_array<uint32_t> m_Ranks2;
};
