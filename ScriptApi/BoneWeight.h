/*
 * Stores four bone influences as a flat value that scripts can copy, compare and hash. The
 * accessors are plain reads and writes: nothing here clamps a weight, sorts the slots or makes the
 * weights add up to 1, so that rests with whoever fills it.
 */
#pragma once
// OrvexEngine.BoneWeight: four weights, then the four bone indices they belong to.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace OrvexEngine
{
struct BoneWeight
{
    // Eight four-byte members leave no padding: the weights start at offset 0 and the indices at
    // 16, 32 bytes in all. Slot n of one row belongs to slot n of the other.
    float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
    int32_t m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;

    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }

    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;

    static void RegisterManagedClass();
};

// Indices equal, weights within the Vector4 squared-distance bound.
bool operator==(const BoneWeight& lhs, const BoneWeight& rhs);
// Being the plain negation, it shares the tolerance on weights, so a tiny weight difference does
// not make two values unequal.
inline bool operator!=(const BoneWeight& lhs, const BoneWeight& rhs) { return !(lhs == rhs); }
} // namespace OrvexEngine
