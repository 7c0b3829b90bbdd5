#pragma once
// The process-wide registry that finds and animates the value a clip's generic binding names:
// native float and bool properties and script fields through per-class tables of animatable
// fields (written in place), the active state of child game objects, and custom bindings that
// other subsystems register per custom type. Main thread only.

#include <cstdint>

class Animator;
class IAnimationBinding;
class Object;
class Transform;
class TypeTree;
struct BoundCurve;

namespace Managed
{
struct ClassRecord;
}

namespace mecanim
{
namespace animation
{
enum BoundValueKind : int32_t
{
    kBoundNone = 0,
    kBoundFloatField = 5,
    kBoundBoolField = 6,
    kBoundGameObjectActive = 7,
    kBoundObjectField = 9,
    // any other kind is the custom type of a custom binding
};

constexpr int kBoundBoolValueType = 100001;
constexpr int kBoundFloatValueType = 100002;
constexpr int kCustomBindingSlotCount = 25;
constexpr int kNativeFieldTableCount = 301;

// One bound value (32 bytes with 64-bit pointers). Fields hold their address; a custom binding
// keeps the attribute and value words its bind filled in the same slot.
struct BoundValue
{
    union
    {
        void* m_Address = nullptr;
        struct
        {
            uint32_t attribute;
            uint32_t boundValue;
        } m_Custom;
    };
    int32_t m_Kind = kBoundNone;
    int32_t m_FieldClassID = -1; // object fields: the engine class the field holds
    IAnimationBinding* m_Binding = nullptr;
    Object* m_Target = nullptr;

};
static_assert(sizeof(BoundValue) == 4 * sizeof(void*), "bound values stay four words");

// What the registry reads of a clip's generic binding (the clip's record is copied into it, so
// this target's custom bindings and the clips do not meet in one file).
struct CurveBindingKey
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t scriptInstanceID = 0;
    int32_t classID = 0;
    int32_t customType = 0;
    bool isPPtrCurve = false;
};

struct AnimatableField
{
    uint32_t m_AttributeHash = 0;
    uint32_t m_Offset = 0;
    int32_t m_Kind = 0;
    int32_t m_FieldClassID = -1;
};

struct AnimatableFieldTable
{
    const Managed::ClassRecord* m_ScriptClass = nullptr;
    int32_t m_ClassID = 0;
    uint32_t m_FieldCount = 0;
    AnimatableField* m_Fields = nullptr;
};

class CurveBindingRegistry;

void CurveBindingRegistryInit();
void CurveBindingRegistryCleanup();
CurveBindingRegistry* GetCurveBindingRegistry();

// Stores `binding` for curves of `customType` on objects of `classID`; the type must be below 25.
void RegisterCustomBinding(CurveBindingRegistry& registry, int classID, int customType, IAnimationBinding* binding);
// The value type (100001 bool, 100002 float, an engine class ID for an object field), -1 when
// the binding cannot be bound. `transform` is the one whose path matched.
int BindFloatBinding(CurveBindingRegistry& registry, const CurveBindingKey& binding, Transform& transform,
                     BoundValue& out);
int BindObjectBinding(CurveBindingRegistry& registry, const CurveBindingKey& binding, Transform& transform,
                      BoundValue& out);

float GetBoundFloatValue(const BoundValue& bound);
// 1 when a directly written field changed, else 0.
int SetBoundFloatValue(const BoundValue& bound, float value);
int32_t GetBoundObjectValue(const BoundValue& bound);
// 1 when a script field took another object; an object of a class the field cannot hold is not
// stored (0).
int SetBoundObjectValue(const BoundValue& bound, int32_t instanceID);
// The object's AfterLoad with the animated-value mode.
void NotifyAnimatedObject(Object& object);
void ClearScriptFieldTables();

// The skeleton node of each bone hash for an Animator without transform hierarchy: 1 when all are
// found; 0 with a hierarchy, without skeleton, or (logged) for a missing bone.
int GetAnimatorBoneIndices(Animator& animator, const uint32_t* boneHashes, int count, uint16_t* outIndices);

// The animatable fields of one generated layout; `isScript` takes only script-data offsets (high
// bit) and resolves object references through `scriptClass`. Freed with DestroyAnimatableFieldTable.
AnimatableFieldTable* BuildAnimatableFieldTable(const TypeTree& tree, int classID,
                                                const Managed::ClassRecord* scriptClass, bool isScript);
void DestroyAnimatableFieldTable(AnimatableFieldTable* table);
} // namespace animation
} // namespace mecanim
