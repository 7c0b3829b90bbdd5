#pragma once
// Where an animated value goes: the resolver that turns (target class, attribute) into a value
// slot and kind, the writer of float values by kind, and the legacy weight rule. The resolver and
// its type-tree cache are shared with the animator's generic bindings.

#include <cstdint>
#include <map>

class Object;
class Transform;
class TypeTree;
struct AnimationState;

enum BoundCurveKind : uint32_t
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindFloatToBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialReference = 9,
    kBindSpriteReference = 10,
    kBindMaterialFloat = 11,
    kBindMaterialColor = 12,
    kBindMaterialScaleOffset = 13,
};

// The kind word: bits 0-3 kind, 4-27 extra value (blend-shape index, property ID), 28-31 component.
constexpr uint32_t MakeBindType(uint32_t kind, uint32_t extra, uint32_t component)
{
    return (kind & 0xFu) | ((extra & 0xFFFFFFu) << 4) | ((component & 0xFu) << 28);
}
constexpr uint32_t BindKind(uint32_t type)
{
    return type & 0xFu;
}
constexpr uint32_t BindExtra(uint32_t type)
{
    return (type >> 4) & 0xFFFFFFu;
}
constexpr uint32_t BindComponent(uint32_t type)
{
    return type >> 28;
}

struct BoundCurveRecord
{
    int32_t targetInstanceID = 0;
    // The field's address, or (material kinds) the material index.
    void* targetPtr = nullptr;
    uint32_t bindType = kUnbound;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
};

// One distinct animated property: path from the root transform, target class, attribute and
// (script components) the script.
struct CurveKey
{
    const char* path = "";
    int32_t classID = 0;
    const char* attribute = "";
    Object* script = nullptr;
    uint32_t hash = 0;
};

// h(path) ^ 4 ^ h(attribute) over the ELF string hash; below 2 becomes 2.
uint32_t ComputeCurveKeyHash(const char* path, const char* attribute);

// Type trees generated once per class (never for script components).
using BindingTypeTreeCache = std::map<int32_t, TypeTree*>;
BindingTypeTreeCache& GetBindingTypeTreeCache();
void ClearBindingTypeTreeCache();

// How blend-shape channels are found and written: the skinned mesh renderer's own by default.
struct LegacyBlendShapeHooks
{
    // The channel's index in the renderer's mesh, -1 when it has no mesh or no such channel.
    int (*findChannel)(Object& renderer, const char* name) = nullptr;
    void (*setWeight)(Object& renderer, int index, float weight) = nullptr;
};
// Empty hooks restore the skinned mesh renderer's.
void SetLegacyBlendShapeHooks(const LegacyBlendShapeHooks& hooks);

// Resolves an attribute on a target of the class; false (kind 0) when it cannot be animated.
bool BindGenericProperty(BindingTypeTreeCache& cache, int32_t classID, Object& target, const char* attribute,
                         void*& outSlot, uint32_t& outBindType);
// Finds the key's target below the root and resolves it into the record.
bool BindCurveKey(BindingTypeTreeCache& cache, const CurveKey& key, BoundCurveRecord& record, Transform& root);
// Writes a float value by the record's kind; true when written.
bool SetBoundFloatValue(const BoundCurveRecord& record, float value);
// Fields written through kinds 5 and 6: the target's AfterLoad applies them.
void NotifyBoundTargetChanged(const BoundCurveRecord& record);

// The legacy weight rule for one bound curve: `takesPart[i]` marks the states that drive it; the
// states are in sorted order (higher layer first). out[i] receives each state's final weight.
void CalculateLegacyWeights(AnimationState* const* states, int count, const uint8_t* takesPart, float* out);
