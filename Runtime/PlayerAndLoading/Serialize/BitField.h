#pragma once
// One 32-bit mask word (layer masks and the like); serialized as "BitField", version 2, holding
// "m_Bits".

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

struct BitField
{
    UInt32 m_Bits = 0;

    constexpr BitField() = default;
    constexpr explicit BitField(UInt32 bits) : m_Bits(bits) {}

    bool operator==(const BitField& o) const { return m_Bits == o.m_Bits; }
    bool operator!=(const BitField& o) const { return m_Bits != o.m_Bits; }
};
