#pragma once
// Small value-set constants for the core's tests: entries of the given kinds, each in the next
// free slot of its array, with IDs 1, 2, 3, ... unless given.

#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"

#include <initializer_list>
#include <vector>

namespace CoreTest
{
inline uint32_t SlotArrayOf(uint32_t type)
{
    return type == mecanim::kTriggerType ? uint32_t(mecanim::kBoolType) : type;
}

inline mecanim::ValueArrayConstant* MakeConstant(const std::vector<uint32_t>& types,
                                                 mecanim::memory::Allocator& allocator,
                                                 std::vector<uint32_t> ids = {})
{
    mecanim::ValueArrayConstant* constant =
        mecanim::CreateValueArrayConstant(mecanim::kLastType, uint32_t(types.size()), allocator);
    uint32_t next[16] = {};
    uint32_t i = 0;
    for (uint32_t type : types)
    {
        mecanim::ValueConstant& entry = constant->m_ValueArray[i];
        entry.m_ID = i < ids.size() ? ids[i] : i + 1;
        entry.m_Type = type;
        entry.m_Index = type < 16 ? next[SlotArrayOf(type)]++ : 0;
        ++i;
    }
    return constant;
}

inline mecanim::float4 F4(float x, float y, float z, float w)
{
    return mecanim::float4{x, y, z, w};
}
} // namespace CoreTest
