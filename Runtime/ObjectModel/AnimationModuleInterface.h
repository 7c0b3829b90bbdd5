#pragma once
// What engine classes hand the animation module (reached through GetMecanimAnimation, null while
// the module is absent): custom curve bindings, registered per class under a binding type. The
// module implements registration; classes only create their bindings and register them.

#include "Runtime/ObjectModel/AnimationPoseJob.h"

#include <cstdint>
#include <string>

class JobFence;
class Object;

// One animated curve bound to its target: the attribute word the binding produced, the bound value
// word (class-specific, for example a resolved property ID) and the object the curve drives.
struct BoundCurve
{
    uint32_t attribute = 0;
    uint32_t boundValue = 0;
    Object* target = nullptr;
};

// A curve binding as the module stores it: the hash of the transform path and the attribute word
// that the binding's GenerateBinding wrote (skinned meshes and sprites read the same record).
struct GenericBinding
{
    uint32_t pathHash = 0;
    uint32_t attribute = 0;
};

// The value type of a float curve; object curves answer the target's class ID.
constexpr int kAnimationFloatValueType = 100002;

// A custom binding: how the curves of one kind read and write an engine class. Stateless objects,
// one per kind, owned by the class that registers them.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    // Float curves.
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    // Object-reference curves: the value is an instance ID (0: none).
    virtual void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bind) const = 0;
    // Parses a curve's attribute name into the binding's attribute word; false refuses the curve.
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    // Resolves a generated binding for a target: the bound value word and the curve's value type.
    virtual int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    // Editor-side path conversions; empty text where the binding has none.
    virtual std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve& bind) const = 0;
};

// The animation module's interface object.
class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Registers `binding` for curves of `bindingType` on objects of `classID`; the binding stays
    // owned by the caller and must outlive the registration.
    virtual void RegisterBinding(int classID, int bindingType, IAnimationBinding* binding) = 0;
    // The skeleton node of each bone path hash of an Animator without transform hierarchy, as 16
    // bits: 1 on success; 0 for an Animator that keeps its hierarchy, has no skeleton or lacks a
    // bone (logged).
    virtual int GetBoneIndices(Object& animator, const uint32_t* boneHashes, int count, uint16_t* outIndices)
    {
        (void)animator, (void)boneHashes, (void)count, (void)outIndices;
        return 0;
    }
    // The Animator's evaluation job fence; null when the module has none.
    virtual JobFence* GetAnimatorJobFence(Object& animator)
    {
        (void)animator;
        return nullptr;
    }
};
