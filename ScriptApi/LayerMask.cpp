/*
 * Implements the script-side LayerMask and, beside it, the comparison, hash and registration of
 * BoneWeight. Layer names and numbers are translated by the engine through two internal-call
 * slots, and GetMask builds on the name lookup one entry at a time. The two RegisterManagedClass
 * functions describe fields and methods to the managed runtime, with small free functions giving
 * it an address for the operators.
 */
#include "ScriptApi/LayerMask.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/BoneWeight.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Vector4.h"

namespace OrvexEngine
{
namespace
{
InternalCallSlot<ScriptingStringPtr(int32_t)> s_LayerToName{"OrvexEngine.LayerMask::LayerToName(System.Int32)"};
InternalCallSlot<int32_t(ScriptingStringPtr)> s_NameToLayer{"OrvexEngine.LayerMask::NameToLayer(System.String)"};
} // namespace

Managed::StringObject* LayerMask::LayerToName(int32_t layer)
{
    return s_LayerToName(layer);
}

int32_t LayerMask::NameToLayer(Managed::StringObject* layerName)
{
    return s_NameToLayer(layerName);
}

// Combines the layers with OR, so order and duplicates make no difference: names that resolve to
// layers 0, 8 and 8 give 1 | 256 = 257. A null or empty array gives 0.
int32_t LayerMask::GetMask(Managed::Array<Managed::StringObject*>* layerNames)
{
    uint32_t mask = 0;
    const int32_t count = layerNames != nullptr ? layerNames->m_Length : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = NameToLayer((*layerNames)[i]);
        // An unknown name (-1) adds nothing; it would otherwise set bit 31. Layer 0 is a layer.
        if (layer != -1)
            mask |= 1u << (static_cast<uint32_t>(layer) % 32u);
    }
    // The bits are gathered unsigned because layer 31 uses the sign bit; that layer alone comes
    // back as -2147483648, which is still a valid mask.
    return static_cast<int32_t>(mask);
}

namespace
{
// This and the next function lean on LayerMask's own implicit conversions. Both are registered as
// op_Implicit and differ in their parameter and return types.
int32_t LayerMaskToInt(LayerMask mask) { return mask; }
LayerMask LayerMaskFromInt(int32_t value) { return value; }
bool BoneWeightEquality(BoneWeight a, BoneWeight b) { return a == b; }
bool BoneWeightInequality(BoneWeight a, BoneWeight b) { return a != b; }
} // namespace

void LayerMask::RegisterManagedClass()
{
    using namespace Managed;
    using L = LayerMask;
    const uint16_t s = kMethodPublic | kMethodStatic;
    ClassBuilder<L>(kEngineAssemblyFileName, kEngine, "LayerMask", nullptr, kSealed)
        .Field("m_Mask", &L::m_Mask, kFieldPrivate)
        .Method<&L::get_value>("get_value")
        .Method<&L::set_value>("set_value")
        .Method<&L::LayerToName>("LayerToName", s)
        .Method<&L::NameToLayer>("NameToLayer", s)
        .Method<&L::GetMask>("GetMask", s)
        .Method<&LayerMaskToInt>("op_Implicit", s)
        .Method<&LayerMaskFromInt>("op_Implicit", s)
        .Done();
}

// Indices must match exactly, while the weights are compared as one Vector4, so that type's
// operator== decides when they count as equal.
bool operator==(const BoneWeight& lhs, const BoneWeight& rhs)
{
    return lhs.m_BoneIndex0 == rhs.m_BoneIndex0 && lhs.m_BoneIndex1 == rhs.m_BoneIndex1 &&
           lhs.m_BoneIndex2 == rhs.m_BoneIndex2 && lhs.m_BoneIndex3 == rhs.m_BoneIndex3 &&
           Vector4(lhs.m_Weight0, lhs.m_Weight1, lhs.m_Weight2, lhs.m_Weight3) ==
               Vector4(rhs.m_Weight0, rhs.m_Weight1, rhs.m_Weight2, rhs.m_Weight3);
}

// Null or a box of another class answers false through UnboxIf. The weights are compared one at a
// time with SingleEquals and not through Vector4 as in operator==, so a change to one comparison
// does not carry over to the other.
bool BoneWeight::Equals(Managed::ObjectHeader* other) const
{
    const BoneWeight* o = ValueTypes::UnboxIf<BoneWeight>(other);
    return o != nullptr && m_BoneIndex0 == o->m_BoneIndex0 && m_BoneIndex1 == o->m_BoneIndex1 &&
           m_BoneIndex2 == o->m_BoneIndex2 && m_BoneIndex3 == o->m_BoneIndex3 &&
           Managed::SingleEquals(m_Weight0, o->m_Weight0) && Managed::SingleEquals(m_Weight1, o->m_Weight1) &&
           Managed::SingleEquals(m_Weight2, o->m_Weight2) && Managed::SingleEquals(m_Weight3, o->m_Weight3);
}

// Mixes the same eight fields that Equals reads, each with its own shift, so that position
// matters: index 1 in the first slot adds 1, in the second 4. Indices 1, 2, 4, 8 give 1 ^ 8 ^ 1 ^
// 4 = 12 before the weights are mixed in. Right shifts drop low bits, so a third index of 0 to 3
// adds nothing; such collisions are left to Equals.
int32_t BoneWeight::GetHashCode() const
{
    using ValueTypes::Hash;
    using ValueTypes::ShiftLeft;
    return m_BoneIndex0 ^ ShiftLeft(m_BoneIndex1, 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
           ShiftLeft(Hash(m_Weight0), 5) ^ ShiftLeft(Hash(m_Weight1), 4) ^ (Hash(m_Weight2) >> 4) ^
           (Hash(m_Weight3) >> 3);
}

void BoneWeight::RegisterManagedClass()
{
    using namespace Managed;
    using B = BoneWeight;
    const uint16_t p = kFieldPrivate;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Equals and GetHashCode take the place of System.Object's virtual methods, so they carry the
    // virtual flag, unlike the static operators.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    ClassBuilder<B>(kEngineAssemblyFileName, kEngine, "BoneWeight", nullptr, kSealed)
        .Field("m_Weight0", &B::m_Weight0, p)
        .Field("m_Weight1", &B::m_Weight1, p)
        .Field("m_Weight2", &B::m_Weight2, p)
        .Field("m_Weight3", &B::m_Weight3, p)
        .Field("m_BoneIndex0", &B::m_BoneIndex0, p)
        .Field("m_BoneIndex1", &B::m_BoneIndex1, p)
        .Field("m_BoneIndex2", &B::m_BoneIndex2, p)
        .Field("m_BoneIndex3", &B::m_BoneIndex3, p)
        .Method<&B::get_weight0>("get_weight0")
        .Method<&B::set_weight0>("set_weight0")
        .Method<&B::get_weight1>("get_weight1")
        .Method<&B::set_weight1>("set_weight1")
        .Method<&B::get_weight2>("get_weight2")
        .Method<&B::set_weight2>("set_weight2")
        .Method<&B::get_weight3>("get_weight3")
        .Method<&B::set_weight3>("set_weight3")
        .Method<&B::get_boneIndex0>("get_boneIndex0")
        .Method<&B::set_boneIndex0>("set_boneIndex0")
        .Method<&B::get_boneIndex1>("get_boneIndex1")
        .Method<&B::set_boneIndex1>("set_boneIndex1")
        .Method<&B::get_boneIndex2>("get_boneIndex2")
        .Method<&B::set_boneIndex2>("set_boneIndex2")
        .Method<&B::get_boneIndex3>("get_boneIndex3")
        .Method<&B::set_boneIndex3>("set_boneIndex3")
        .Method<&BoneWeightEquality>("op_Equality", s)
        .Method<&BoneWeightInequality>("op_Inequality", s)
        .Method<&B::Equals>("Equals", overriding)
        .Method<&B::GetHashCode>("GetHashCode", overriding)
        .Done();
}
} // namespace OrvexEngine
