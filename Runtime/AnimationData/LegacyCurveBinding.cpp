/*
 * Binds an animated property to the place its value lives and writes floats there. BindCurveKey
 * finds the target object below a root transform and hands it to BindGenericProperty, which
 * settles transforms, materials, blend shapes and the active flag itself and leaves other
 * attributes to a type-tree lookup. The answer is a slot plus a packed kind word, which
 * SetBoundFloatValue later decodes to choose the write. Values written straight into a field
 * bypass the object's methods, so NotifyBoundTargetChanged has to follow them. The type-tree cache
 * and the blend-shape hooks are shared by all bindings, while CalculateLegacyWeights uses no
 * binding state.
 */
#include "Runtime/AnimationData/LegacyCurveBinding.h"

#include "Runtime/AnimationData/AnimationState.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Material curves look up their target under this class ID, because a material is not a component
// of the game object.
constexpr int32_t kRendererBindingClassID = 25;
constexpr int32_t kSkinnedMeshRendererBindingClassID = 137;
// A UInt8 field binds as a bool only when its type-tree node carries this flag; a plain UInt8
// stays unbound.
constexpr UInt32 kBoolLikeMetaFlag = 0x100;
// AfterLoad modes of a changed target: after the animator wrote values, after a blend pass.
constexpr int kBoundTargetAnimatedMode = 16;

// Null until the first use. Owns the map and, through raw pointers, the trees in it.
BindingTypeTreeCache* s_BindingTypeTreeCache = nullptr;

int FindSkinnedMeshChannel(Object& renderer, const char* name)
{
    // The cast is unchecked, so the caller must have matched the class ID to a skinned mesh
    // renderer first.
    Mesh* mesh = static_cast<SkinnedMeshRenderer&>(renderer).GetMesh();
    return mesh != nullptr ? mesh->GetBlendShapeChannelIndexByName(name) : -1;
}

void SetSkinnedMeshWeight(Object& renderer, int index, float weight)
{
    static_cast<SkinnedMeshRenderer&>(renderer).SetBlendShapeWeight(uint32_t(index), weight);
}

LegacyBlendShapeHooks s_BlendShapeHooks{&FindSkinnedMeshChannel, &SetSkinnedMeshWeight};

// Shifts in four bits per character and folds the top nibble back into bits 4-7, so the result
// fits in 28 bits. "ab" gives 0x61, then 0x610 + 0x62 = 0x672.
uint32_t ElfStringHash(const char* text)
{
    uint32_t h = 0;
    // Reading through signed char gives the same hash on platforms where plain char is unsigned;
    // bytes above 0x7F are sign-extended before the addition.
    for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p)
    {
        h = (h << 4) + uint32_t(int32_t(*p));
        const uint32_t high = h & 0xF0000000u;
        if (high != 0)
            h ^= high >> 24;
        h &= ~high;
    }
    return h;
}

// "[n].name.suffix": material index, property name, kind and component. False when it does not parse.
bool ParseMaterialAttribute(const char* attribute, uint32_t& materialIndex, std::string& property,
                            uint32_t& kind, uint32_t& component)
{
    // An attribute without a bracketed index addresses material 0. "[2]._Color.g" gives index 2,
    // property "_Color", the colour kind and component 1.
    materialIndex = 0;
    const char* rest = attribute;
    if (*rest == '[')
    {
        const char* dot = std::strchr(rest, '.');
        if (dot == nullptr)
            return false;
        const char* digits = rest + 1;
        // strtoull would accept blanks or a sign, and "-1" would come back as a huge value, so the
        // first character must be a digit.
        if (*digits < '0' || *digits > '9')
            return false;
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise reject a good index.
        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(digits, &end, 10);
        // An index that does not fit leaves the curve unbound rather than wrapping.
        if (errno == ERANGE || value > 0xFFFFFFFFull)
            return false;
        materialIndex = uint32_t(value);
        rest = dot + 1;
    }
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr)
    {
        // With no further dot the whole rest names a float property; an empty name is refused.
        property = rest;
        kind = kBindMaterialFloat;
        component = 0;
        return !property.empty();
    }
    property.assign(rest, size_t(dot - rest));
    const char* suffix = dot + 1;
    // Scale and offset suffixes are told apart by their first letter and their axis by the
    // attribute's last one: "_MainTex.offset.y" becomes component 3, with 0 and 1 for scale and 2
    // and 3 for offset.
    const char last = attribute[std::strlen(attribute) - 1];
    switch (suffix[0])
    {
    case 'r':
        // A longer suffix that merely starts with r is no colour component and is refused.
        if (suffix[1] != 0)
            return false;
        [[fallthrough]];
    case 'x':
        kind = kBindMaterialColor, component = 0;
        break;
    case 'g':
    case 'y':
        kind = kBindMaterialColor, component = 1;
        break;
    case 'b':
    case 'z':
        kind = kBindMaterialColor, component = 2;
        break;
    case 'a':
    case 'w':
        kind = kBindMaterialColor, component = 3;
        break;
    case 's':
        kind = kBindMaterialScaleOffset, component = last == 'x' ? 0 : 1;
        break;
    case 'o':
        kind = kBindMaterialScaleOffset, component = last == 'x' ? 2 : 3;
        break;
    default:
        return false;
    }
    return !property.empty();
}

// The field's offset. A script's field of a struct type (a colour) is written through a copy, so
// neither it nor its members have one in the tree: the field's own comes from the script class's
// field record (flagged as a script offset), a member's is its struct's plus the sizes of the
// members before it (-1 when one of those has no fixed size).
SInt32 FieldByteOffset(const TypeTreeIterator& field, const Managed::ClassRecord* scriptClass)
{
    const SInt32 own = field.ByteOffset();
    const TypeTreeIterator father = field.Father();
    // An offset the tree already knows is final, and the root has no father to derive one from.
    if (own != -1 || father.IsNull())
        return own;
    // A direct child of the root is a field of the script class itself.
    if (father.Father().IsNull())
    {
        // The walk goes from the class up through its parents, so a field of the derived class is
        // found before a base field of the same name. Static fields have no place in the instance
        // and are skipped.
        for (const Managed::ClassRecord* c = scriptClass; c != nullptr; c = c->m_Parent)
            for (const Managed::FieldRecord* record : c->m_Fields)
                if (!record->IsStatic() && std::strcmp(record->m_Name, field.Name()) == 0)
                    return SInt32(UInt32(record->m_Offset) | 0x80000000u);
        return -1;
    }
    // Nested structs resolve outward one level at a time until a known offset or a script field is
    // reached.
    const SInt32 base = FieldByteOffset(father, scriptClass);
    if (base == -1)
        return -1;
    UInt32 before = 0;
    for (TypeTreeIterator member = father.FirstChild(); !member.IsNull() && member.Position() != field.Position();
         member = member.NextSibling())
    {
        if (member.Node().m_ByteSize <= 0)
            return -1;
        before += UInt32(member.Node().m_ByteSize);
    }
    // The top bit marks a script offset and is kept out of the sum. A struct at script offset 24
    // is 0x80000018; its third float, after two 4-byte members, becomes 0x80000020, which is
    // offset 32.
    return SInt32(((UInt32(base) & 0x7FFFFFFFu) + before) | (UInt32(base) & 0x80000000u));
}

// Resolves an attribute to a field address through the target's type tree. The outputs are written
// only on success, and the slot is a raw address, good only while the target's memory stays where
// it is.
bool BindTypeTreeField(BindingTypeTreeCache& cache, int32_t classID, Object& target, const char* attribute,
                       void*& outSlot, uint32_t& outBindType)
{
    std::unique_ptr<TypeTree> scratch;
    TypeTree* tree = nullptr;
    if (classID == kScriptComponentClassID)
    {
        // All scripts share one class ID but have different fields, so their tree cannot be cached
        // by class; the scratch tree is freed on return.
        scratch = std::make_unique<TypeTree>();
        GenerateTypeTree(target, *scratch, 0);
        tree = scratch.get();
    }
    else
    {
        auto found = cache.find(classID);
        if (found == cache.end())
        {
            // The first target of a class generates the tree for later ones. The cache keeps
            // ownership until ClearBindingTypeTreeCache.
            tree = new TypeTree();
            GenerateTypeTree(target, *tree, 0);
            cache.emplace(classID, tree);
        }
        else
            tree = found->second;
    }
    TypeTreeIterator field = FindTypeTreeNodeByPath(tree->Root(), attribute);
    if (field.IsNull())
        return false;
    const MonoScriptCache* scriptCache =
        classID == kScriptComponentClassID ? static_cast<MonoBehaviour&>(target).GetScriptCache() : nullptr;
    const SInt32 offset = FieldByteOffset(field, scriptCache != nullptr ? scriptCache->klass : nullptr);
    if (offset == -1)
        return false;
    // The stored type name picks the kind, which in turn decides how many bytes a later write
    // touches: a float, or one byte for a bool.
    const char* type = field.Type();
    uint32_t kind = kUnbound;
    if (std::strcmp(type, "float") == 0)
        kind = kBindFloat;
    else if (std::strcmp(type, "bool") == 0 ||
             (std::strcmp(type, "UInt8") == 0 && (field.Node().m_MetaFlag & kBoolLikeMetaFlag) != 0))
        kind = kBindFloatToBool;
    else if (std::strcmp(type, "PPtr<Material>") == 0)
        kind = kBindMaterialReference;
    else if (std::strcmp(type, "PPtr<Sprite>") == 0)
        kind = kBindSpriteReference;
    if (kind == kUnbound)
        return false;
    char* base = reinterpret_cast<char*>(&target);
    if ((uint32_t(offset) & 0x80000000u) != 0)
    {
        // A script field: its offset counts from the script instance's data.
        auto* behaviour =
            target.GetClassID() == kScriptComponentClassID ? static_cast<MonoBehaviour*>(&target) : nullptr;
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // Without a script instance there is no memory for the offset to count from.
        if (instance == nullptr)
            return false;
        base = reinterpret_cast<char*>(instance);
    }
    // The script flag is masked off, leaving the plain byte distance from the chosen base.
    outSlot = base + (uint32_t(offset) & 0x7FFFFFFFu);
    outBindType = kind;
    return true;
}
} // namespace

// The XOR is symmetric and hashes can collide, so equal hashes do not prove equal keys. Results 0
// and 1 do not occur: path "a" with attribute "e" gives 0x61 ^ 4 ^ 0x65 = 0, which is returned as
// 2.
uint32_t ComputeCurveKeyHash(const char* path, const char* attribute)
{
    const uint32_t h = ElfStringHash(path) ^ 4u ^ ElfStringHash(attribute);
    return h < 2 ? 2 : h;
}

BindingTypeTreeCache& GetBindingTypeTreeCache()
{
    if (s_BindingTypeTreeCache == nullptr)
        s_BindingTypeTreeCache = new BindingTypeTreeCache();
    return *s_BindingTypeTreeCache;
}

// References obtained from GetBindingTypeTreeCache are dead after this call; the next call to it
// starts an empty cache.
void ClearBindingTypeTreeCache()
{
    if (s_BindingTypeTreeCache == nullptr)
        return;
    // The map holds raw pointers, so the trees must be deleted before it is.
    for (auto& entry : *s_BindingTypeTreeCache)
        delete entry.second;
    delete s_BindingTypeTreeCache;
    s_BindingTypeTreeCache = nullptr;
}

// Only findChannel decides whether the hooks count as empty. Hooks with a finder but no setWeight
// are kept; their blend shapes bind, but SetBoundFloatValue answers false for them.
void SetLegacyBlendShapeHooks(const LegacyBlendShapeHooks& hooks)
{
    s_BlendShapeHooks = hooks.findChannel != nullptr ? hooks
                                                     : LegacyBlendShapeHooks{&FindSkinnedMeshChannel, &SetSkinnedMeshWeight};
}

// Special cases come first and what they do not claim falls through to the type tree, except
// material attributes, which either parse or fail.
bool BindGenericProperty(BindingTypeTreeCache& cache, int32_t classID, Object& target, const char* attribute,
                         void*& outSlot, uint32_t& outBindType)
{
    outSlot = nullptr;
    outBindType = kUnbound;
    if (classID == kGameObjectClassID && std::strcmp(attribute, "m_IsActive") == 0)
    {
        // The slot stays null, since this kind is written through the target object's own methods.
        outBindType = kBindGameObjectActive;
        return true;
    }
    if (classID == kTransformClassID)
    {
        auto& transform = static_cast<Transform&>(target);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            // The slot points at the transform's stored vector as a whole. SetBoundFloatValue
            // refuses the three transform kinds, so their writer has to be another one.
            outSlot = const_cast<Vector3f*>(&transform.GetLocalPosition());
            outBindType = kBindTransformPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            outSlot = const_cast<Vector3f*>(&transform.GetLocalScale());
            outBindType = kBindTransformScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            outSlot = const_cast<Quaternionf*>(&transform.GetLocalRotation());
            outBindType = kBindTransformRotation;
            return true;
        }
    }
    else if (classID == kMaterialClassID)
    {
        uint32_t index = 0, kind = 0, component = 0;
        std::string property;
        if (!ParseMaterialAttribute(attribute, index, property, kind, component))
            return false;
        const FastPropertyName name(property.c_str());
        // The slot carries the material index instead of an address, so null here is simply
        // material 0.
        outSlot = reinterpret_cast<void*>(uintptr_t(index));
        // Kind 12, property 5 and component 1 pack to 0xC | 0x50 | 0x10000000 = 0x1000005C. The
        // property index has 24 bits in this word.
        outBindType = MakeBindType(kind, uint32_t(name.index), component);
        return true;
    }
    else if (classID == kSkinnedMeshRendererBindingClassID &&
             std::strncmp(attribute, "blendShape.", 11) == 0 && s_BlendShapeHooks.findChannel != nullptr)
    {
        // 11 is the length of "blendShape.", so the hook gets the bare channel name. An unknown
        // channel falls through to the type-tree lookup below.
        const int channel = s_BlendShapeHooks.findChannel(target, attribute + 11);
        if (channel >= 0)
        {
            outBindType = MakeBindType(kBindBlendShape, uint32_t(channel), 0);
            return true;
        }
    }
    return BindTypeTreeField(cache, classID, target, attribute, outSlot, outBindType);
}

bool BindCurveKey(BindingTypeTreeCache& cache, const CurveKey& key, BoundCurveRecord& record, Transform& root)
{
    // Resetting first means that a failed bind leaves an unbound record, not the previous target.
    // The state mask stays 0 for the caller to fill.
    record = BoundCurveRecord();
    Transform* transform = key.path[0] == 0 ? &root : root.FindByPath(key.path, false);
    if (transform == nullptr)
        return false;
    GameObject* gameObject = transform->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Object* target = nullptr;
    if (key.classID == kMaterialClassID)
        target = gameObject->QueryComponentByClassID(kRendererBindingClassID);
    else if (key.classID == kGameObjectClassID)
        target = gameObject;
    else if (key.classID == kScriptComponentClassID)
    {
        // Several scripts can sit on one game object. The first whose script matches is taken, or
        // the first of all when the key names no script.
        for (int i = 0; i < gameObject->GetComponentCount() && target == nullptr; ++i)
            if (gameObject->GetComponentClassIDAtIndex(i) == kScriptComponentClassID)
            {
                auto* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
                if (key.script == nullptr || behaviour->GetScriptInstanceID() == key.script->GetInstanceID())
                    target = behaviour;
            }
    }
    else
        target = gameObject->QueryComponentByClassID(key.classID);
    if (target == nullptr)
        return false;
    void* slot = nullptr;
    uint32_t type = kUnbound;
    // For materials the target is the renderer while the class ID is still the material's, which
    // is what steers the call into attribute parsing.
    if (!BindGenericProperty(cache, key.classID, *target, key.attribute, slot, type))
        return false;
    record.targetInstanceID = target->GetInstanceID();
    record.targetPtr = slot;
    record.bindType = type;
    record.targetObject = target;
    return true;
}

bool SetBoundFloatValue(const BoundCurveRecord& record, float value)
{
    // Values within 0.001 of zero count as off and negative ones beyond it as on: 0.0005 is off,
    // -1 is on. NaN fails both comparisons and is off.
    const bool on = value > 0.001f || value < -0.001f;
    switch (BindKind(record.bindType))
    {
    case kBindFloat:
        if (record.targetPtr == nullptr)
            return false;
        *static_cast<float*>(record.targetPtr) = value;
        return true;
    case kBindFloatToBool:
        if (record.targetPtr == nullptr)
            return false;
        *static_cast<uint8_t*>(record.targetPtr) = on ? 1 : 0;
        return true;
    case kBindBlendShape:
        if (s_BlendShapeHooks.setWeight == nullptr || record.targetObject == nullptr)
            return false;
        s_BlendShapeHooks.setWeight(*record.targetObject, int(BindExtra(record.bindType)), value);
        return true;
    case kBindGameObjectActive:
    {
        auto* gameObject = static_cast<GameObject*>(record.targetObject);
        // Acts only on a change of state, so writing the same value again triggers no second
        // activation.
        if (on && !gameObject->IsActive())
            gameObject->Activate();
        else if (!on && gameObject->IsActive())
            gameObject->Deactivate();
        return true;
    }
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialScaleOffset:
    {
        auto* renderer = static_cast<Renderer*>(record.targetObject);
        const int index = int(uintptr_t(record.targetPtr));
        // The index was not checked when binding, and the renderer's material count can change
        // afterwards, so the check belongs here.
        if (renderer == nullptr || index < 0 || index >= renderer->GetMaterialCount())
            return false;
        Material* material = renderer->GetMaterialInstance(index, true);
        if (material == nullptr)
            return false;
        const int32_t property = int32_t(BindExtra(record.bindType));
        if (BindKind(record.bindType) == kBindMaterialFloat)
            material->SetFloat(property, value);
        else if (BindKind(record.bindType) == kBindMaterialColor)
            material->SetColorComponent(property, int(BindComponent(record.bindType)), value);
        else
            material->SetTexEnvWord(property, int(BindComponent(record.bindType)), value);
        return true;
    }
    // Unbound, transform and object-reference kinds take no single float.
    default:
        return false;
    }
}

void NotifyBoundTargetChanged(const BoundCurveRecord& record)
{
    // Only these two kinds write raw memory; the others go through methods of the target and need
    // no notice.
    const uint32_t kind = BindKind(record.bindType);
    if ((kind == kBindFloat || kind == kBindFloatToBool) && record.targetObject != nullptr)
        record.targetObject->AfterLoad(kBoundTargetAnimatedMode);
}

// Higher groups take their share first and lower ones split what is left. If all take part, a
// layer with weight 0.6 above one with 0.5 and 0.3 has factors 1 and 0.4, giving 0.6, 0.2 and
// 0.12; divided by their total 0.92 these become about 0.65, 0.22 and 0.13.
void CalculateLegacyWeights(AnimationState* const* states, int count, const uint8_t* takesPart, float* out)
{
    if (count <= 0)
        return;
    constexpr int kStackGroups = 64;
    float stackSums[kStackGroups];
    int stackGroups[kStackGroups];
    std::vector<float> heapSums;
    std::vector<int> heapGroups;
    float* sums = stackSums;
    int* groups = stackGroups;
    // There are never more groups than states, so count entries are enough; up to 64 states need
    // no heap allocation.
    if (count > kStackGroups)
    {
        heapSums.resize(size_t(count));
        heapGroups.resize(size_t(count));
        sums = heapSums.data();
        groups = heapGroups.data();
    }
    int group = 0;
    int previousLayer = states[0]->m_Layer;
    sums[0] = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        groups[i] = 0;
        out[i] = 0.0f;
        if (takesPart[i] != 0)
        {
            if (states[i]->m_Layer != previousLayer)
            {
                ++group;
                sums[group] = 0.0f;
            }
            groups[i] = group;
            out[i] = states[i]->m_Weight;
            sums[group] += states[i]->m_Weight;
        }
        previousLayer = states[i]->m_Layer;
    }
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        const float sum = sums[g];
        // A sum above 1 is scaled down to the remaining share, and nothing is left below it: a sum
        // of 2 gives factor 0.5 and a remainder of 0.
        const float factor = remaining / std::max(1.0f, sum);
        remaining = std::max(0.0f, remaining * (1.0f - sum));
        // From here on the array holds each group's factor instead of its sum.
        sums[g] = factor;
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
        if (takesPart[i] != 0)
        {
            out[i] *= sums[groups[i]];
            total += out[i];
        }
    // Dividing by the total makes the weights add up to 1. A total near zero yields all zeros
    // instead of a division blow-up.
    for (int i = 0; i < count; ++i)
        out[i] = total > 0.0001f ? out[i] / total : 0.0f;
}
