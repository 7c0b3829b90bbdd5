/*
 * Connects the curves of a controller's binding set to scene objects and moves values between
 * those objects and value arrays in both directions. Creation resolves path hashes to transforms
 * or skeleton nodes, can drop trailing constant curves that the scene already shows, and watches
 * each target for its destruction. ReadDefaultValues fills an array from the avatar pose, the
 * bound objects and the controller's parameters, and the write functions push an array back and
 * notify what changed. Transform slots are numbered per kind in binding order, a count repeated in
 * creation, reading and writing, so a change to one has to be made in all. SampleClipOnGameObject
 * works without a binding set and writes one clip's curves directly.
 */
#include "Runtime/AnimatorStateMachines/AnimatorCurveBindings.h"

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationWrapMode.h"
#include "Runtime/AnimationData/LegacyCurveBinding.h"
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Core/MotionOutputOps.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"
#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mecanim
{
namespace animation
{
namespace
{
constexpr int kRectTransformClassID = 224;
// Largest difference in a single component at which a constant curve still counts as already shown
// by the scene.
constexpr float kConstantTolerance = 1e-5f;

uint32_t ComponentsOf(uint32_t attribute)
{
    return attribute == kBoundRotation ? 4 : 3;
}

CurveBindingKey KeyOf(const ::GenericBinding& binding)
{
    CurveBindingKey key;
    key.path = binding.path;
    key.attribute = binding.attribute;
    key.scriptInstanceID = binding.script.GetInstanceID();
    key.classID = binding.classID;
    key.customType = binding.customType;
    key.isPPtrCurve = binding.isPPtrCurve != 0;
    return key;
}

// A linear search in which the first match wins, so of two transforms with the same path hash the
// one walked earlier is bound. Null means that the walk met no such path.
Transform* FindWalked(const dynamic_array<HierarchyTransformEntry>& walked, uint32_t path)
{
    for (const HierarchyTransformEntry& entry : walked)
        if (entry.m_PathHash == path)
            return entry.m_Transform;
    return nullptr;
}

// The fourth float is filled for three-component kinds too, 0 for a position and 1 for a scale,
// because ReadDefaultValues stores all four in a float4. An attribute that is neither position nor
// rotation is read as a scale.
void ReadTransformValue(const Transform& transform, uint32_t attribute, float out[4])
{
    if (attribute == kBoundPosition)
    {
        const Vector3f& p = transform.GetLocalPosition();
        out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = 0.0f;
    }
    else if (attribute == kBoundRotation)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    }
    else
    {
        const Vector3f& s = transform.GetLocalScale();
        out[0] = s.x, out[1] = s.y, out[2] = s.z, out[3] = 1.0f;
    }
}

// Constant curves after the last one whose value the scene does not show are dropped. `read`
// gives binding i's current value, false when it cannot be read (then it is stepped over).
template <class Read> uint32_t CountTransformBindingsToWrite(const ControllerBindingSet& set, Read&& read)
{
    // r is one past the last constant that differs and starts at the animated count, so animated
    // bindings are kept whatever the scene shows. The result is a prefix, not a selection: with 2
    // animated bindings of 5 and only binding 3 differing, r becomes 4, so binding 2 stays
    // although it matches and binding 4 is dropped.
    uint32_t r = set.m_AnimatedTransformCount;
    uint32_t c = 0;
    for (uint32_t i = set.m_AnimatedTransformCount; i < set.m_TransformBindingCount; ++i)
    {
        const uint32_t attribute = set.m_TransformBindings[i].m_Attribute;
        const uint32_t components = ComponentsOf(attribute);
        float scene[4];
        if (c + components <= set.m_ConstantValueCount && read(i, attribute, scene))
        {
            // Rotations are compared component by component, so q and -q count as different
            // although they turn alike, and the curve is then kept.
            for (uint32_t k = 0; k < components; ++k)
                if (std::fabs(scene[k] - set.m_ConstantValues[c + k]) > kConstantTolerance)
                    r = i + 1;
        }
        // The offset moves on even for a binding that was stepped over, otherwise later ones would
        // be compared with the wrong constants. For a position, a rotation and a scale the offsets
        // are 0, 3 and 7, and c ends at 10.
        c += components;
    }
    return r;
}

// The value constant without the dropped transform bindings (the constant's last entries) and
// the defaults over it.
void CreateBindingValues(AnimatorCurveBindings& bindings, const ControllerBindingSet& set, uint32_t keptTransforms,
                         const AvatarConstant* avatar, const ControllerConstant* controller,
                         memory::Allocator& allocator)
{
    AnimatorBindingValues& values = bindings.m_Values;
    values.m_AvatarConstant = avatar;
    values.m_ControllerConstant = controller;
    values.m_ClipSet = set.m_ClipSet;
    const ValueArrayConstant* full = set.m_ClipSet != nullptr ? set.m_ClipSet->m_BindingValueConstant : nullptr;
    if (full == nullptr)
        return;
    const uint32_t total = full->m_ValueArray.size();
    // The min keeps the unsigned subtraction from wrapping. With 10 values and 6 transform
    // bindings of which 4 are kept, 2 are dropped and the clone has 8 entries. Should more be
    // dropped than there are entries, the whole constant is cloned instead.
    const uint32_t dropped = set.m_TransformBindingCount - std::min(keptTransforms, set.m_TransformBindingCount);
    values.m_ValueConstant = CloneValueArrayConstant(full, dropped <= total ? total - dropped : total, allocator);
    values.m_DefaultValues = CreateValueArray(values.m_ValueConstant, allocator);
}

// userData is the bindings struct itself, so it must stay allocated until
// DestroyAnimatorCurveBindings has removed this callback. The object is only compared by address
// and not used otherwise.
void OnBoundObjectEvent(void* userData, Object* object, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<AnimatorCurveBindings*>(userData);
    // The scan does not stop at a match, since one object can be the target of several entries and
    // of more than one array.
    auto clear = [object](BoundValue* values, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (values[i].m_Target == object)
                values[i] = BoundValue();
    };
    clear(bindings->m_Transforms, bindings->m_TransformCount);
    clear(bindings->m_Floats, bindings->m_FloatCount);
    clear(bindings->m_Objects, bindings->m_ObjectCount);
}

// Calls f once for each bound entry, not once for each object, so f has to cope with meeting the
// same target again.
template <class F> void ForEachTarget(AnimatorCurveBindings& bindings, F&& f)
{
    for (BoundValue* values : {bindings.m_Transforms, bindings.m_Floats, bindings.m_Objects})
    {
        // The count is chosen by comparing array pointers. Null arrays compare equal to one
        // another, which does no harm because AllocateBindings leaves an array null only when its
        // count is 0.
        const uint32_t count = values == bindings.m_Transforms ? bindings.m_TransformCount
                               : values == bindings.m_Floats   ? bindings.m_FloatCount
                                                               : bindings.m_ObjectCount;
        for (uint32_t i = 0; i < count; ++i)
            if (values[i].m_Target != nullptr)
                f(values[i].m_Target);
    }
}

// Position and rotation curves of one transform share a target, so it is met twice; the test keeps
// it to one callback for these bindings. Other bindings may watch the same object, as they differ
// in userData.
void RegisterCallbacks(AnimatorCurveBindings& bindings)
{
    ForEachTarget(bindings, [&bindings](Object* target) {
        if (!Object::HasEventCallback(target, &OnBoundObjectEvent, &bindings))
            Object::AddEventCallback(target, &OnBoundObjectEvent, &bindings);
    });
}

// A count of zero leaves a null array, so code that indexes one has to go by its count first.
AnimatorCurveBindings* AllocateBindings(uint32_t transforms, uint32_t floats, uint32_t objects,
                                        memory::Allocator& allocator)
{
    auto* bindings = allocator.Construct<AnimatorCurveBindings>();
    bindings->m_TransformCount = transforms;
    bindings->m_Transforms = transforms != 0 ? allocator.Construct<BoundValue>(transforms) : nullptr;
    bindings->m_FloatCount = floats;
    bindings->m_Floats = floats != 0 ? allocator.Construct<BoundValue>(floats) : nullptr;
    bindings->m_ObjectCount = objects;
    bindings->m_Objects = objects != 0 ? allocator.Construct<BoundValue>(objects) : nullptr;
    return bindings;
}

// The skeleton triplets, all -1, when the avatar skeleton has nodes.
void AllocateSkeletonValueIndex(AnimatorCurveBindings& bindings, const AvatarConstant* avatar,
                                memory::Allocator& allocator)
{
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nodes = skeleton != nullptr ? uint32_t(skeleton->m_ID.size()) : 0u;
    if (nodes == 0)
        return;
    bindings.m_SkeletonNodeCount = nodes;
    bindings.m_SkeletonValueIndex = allocator.Construct<SkeletonValueIndex>(nodes);
}

// Gives skeleton node `node` the per-kind slot of a transform binding.
void SetSkeletonSlot(AnimatorCurveBindings& bindings, int32_t node, int32_t kind, int32_t index)
{
    // A node outside the skeleton, or an avatar without nodes, is passed over silently. If two
    // bindings of one kind reach the same node, the later one replaces the slot of the earlier.
    if (bindings.m_SkeletonValueIndex == nullptr || node < 0 || uint32_t(node) >= bindings.m_SkeletonNodeCount)
        return;
    SkeletonValueIndex& slot = bindings.m_SkeletonValueIndex[node];
    if (kind == kBoundPosition)
        slot.m_PositionIndex = index;
    else if (kind == kBoundRotation)
        slot.m_RotationIndex = index;
    else if (kind == kBoundScale)
        slot.m_ScaleIndex = index;
}

// One flag per controller layer: an empty skeleton mask lets root motion through, else the weight
// of the root-motion node's element (node ID 0 without a root-motion bone) must be above zero.
void SetLayerRootMotionFlags(AnimatorCurveBindings& bindings, const AvatarConstant* avatar,
                             const ControllerConstant* controller, memory::Allocator& allocator)
{
    const uint32_t layers = controller != nullptr ? uint32_t(controller->m_LayerArray.size()) : 0u;
    if (layers == 0)
        return;
    uint32_t nodeID = 0;
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // A bone index that is negative or past the skeleton's nodes is treated like having no
    // root-motion bone, and nodeID stays 0.
    if (skeleton != nullptr && avatar->m_RootMotionBoneIndex >= 0 &&
        uint32_t(avatar->m_RootMotionBoneIndex) < skeleton->m_ID.size())
        nodeID = skeleton->m_ID[uint32_t(avatar->m_RootMotionBoneIndex)];
    bindings.m_LayerCount = layers;
    bindings.m_LayerAffectsRootMotion = allocator.Construct<bool>(layers);
    for (uint32_t l = 0; l < layers; ++l)
    {
        const LayerConstant* layer = controller->m_LayerArray[l].Get();
        const SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        // A missing layer or mask counts as an empty mask. A mask with data that has no element
        // for nodeID leaves the flag false, and of several matching elements only the first is
        // asked.
        bool affects = mask == nullptr || mask->m_Data.size() == 0;
        if (!affects)
            for (const SkeletonMaskElement& element : mask->m_Data)
                if (element.m_PathHash == nodeID)
                {
                    affects = element.m_Weight > 0.0f;
                    break;
                }
        bindings.m_LayerAffectsRootMotion[l] = affects;
    }
}

// resolve is where the two ways of creating bindings differ: one looks up the path among the
// walked transforms, the other goes through the skeleton. An unresolved path leaves its entry as
// constructed, so entry i still belongs to binding i of the set and to value i of the arrays.
void BindFieldsAndObjects(const ControllerBindingSet& set, AnimatorCurveBindings& bindings,
                          Transform* (*resolve)(const void*, uint32_t), const void* context)
{
    // Without a registry no field or object is bound; the transform bindings made by the caller
    // are not affected.
    CurveBindingRegistry* registry = GetCurveBindingRegistry();
    if (registry == nullptr)
        return;
    for (uint32_t i = 0; i < set.m_FloatBindingCount; ++i)
        if (Transform* t = resolve(context, set.m_FloatBindings[i].path))
            BindFloatBinding(*registry, KeyOf(set.m_FloatBindings[i]), *t, bindings.m_Floats[i]);
    for (uint32_t i = 0; i < set.m_ObjectBindingCount; ++i)
        if (Transform* t = resolve(context, set.m_ObjectBindings[i].path))
            BindObjectBinding(*registry, KeyOf(set.m_ObjectBindings[i]), *t, bindings.m_Objects[i]);
    // The write-back asks a changed target's class only when one of them can be a RectTransform.
    for (uint32_t i = 0; i < set.m_FloatBindingCount && !bindings.m_HasRectTransformFloatTarget; ++i)
        if (Object* target = bindings.m_Floats[i].m_Target)
            bindings.m_HasRectTransformFloatTarget = target->IsDerivedFromClassID(kRectTransformClassID);
}

Vector3f Vector3Of(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf NormalizedOf(const float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negated comparison so that a NaN length takes the identity too. Dividing by a
    // zero length would put NaN into the transform, whereas (0, 0, 0, 2) simply becomes (0, 0, 0,
    // 1).
    if (!(length > 0.0f))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// The index is used as given, so values must have been laid out from the same bindings. Callers
// pass m_HasRectTransformTarget as checked, so one RectTransform among the targets moves the whole
// set to the setters that compare first. Rotations are normalised here on the way out, which lets
// the arrays hold quaternions of other lengths.
void WriteOne(Transform& transform, int32_t kind, const ValueArray& values, uint32_t index, bool checked)
{
    switch (kind)
    {
    case kBoundPosition:
        if (checked)
            transform.SetLocalPositionIfChanged(Vector3Of(values.m_PositionValues[index]));
        else
            transform.SetLocalPositionDeferred(Vector3Of(values.m_PositionValues[index]));
        break;
    case kBoundRotation:
        if (checked)
            transform.SetLocalRotationIfChanged(NormalizedOf(values.m_QuaternionValues[index]));
        else
            transform.SetLocalRotationDeferred(NormalizedOf(values.m_QuaternionValues[index]));
        break;
    case kBoundScale:
        if (checked)
            transform.SetLocalScaleIfChanged(Vector3Of(values.m_ScaleValues[index]));
        else
            transform.SetLocalScaleDeferred(Vector3Of(values.m_ScaleValues[index]));
        break;
    default:
        break;
    }
}
} // namespace

// Binds against the real hierarchy. The transforms are resolved before anything is allocated,
// because the skip test reads their current values and its result decides how many transform
// entries there will be.
AnimatorCurveBindings* CreateAnimatorCurveBindings(const ControllerBindingSet& set, Transform& root,
                                                   const AvatarConstant* avatar, bool skipConstants,
                                                   memory::Allocator& allocator, const ControllerConstant* controller)
{
    dynamic_array<HierarchyTransformEntry> walked(kMemDynamicArray);
    CollectHierarchyTransforms(root, kEmptyPathState, walked, avatar, kBindBySkeleton);
    std::vector<Transform*> resolved(set.m_TransformBindingCount, nullptr);
    for (uint32_t i = 0; i < set.m_TransformBindingCount; ++i)
        resolved[i] = FindWalked(walked, set.m_TransformBindings[i].m_Path);
    const uint32_t kept = skipConstants ? CountTransformBindingsToWrite(set,
                                                                        [&resolved](uint32_t i, uint32_t attribute,
                                                                                    float out[4]) {
                                                                            if (resolved[i] == nullptr)
                                                                                return false;
                                                                            ReadTransformValue(*resolved[i], attribute,
                                                                                               out);
                                                                            return true;
                                                                        })
                                        : set.m_TransformBindingCount;

    AnimatorCurveBindings* bindings =
        AllocateBindings(kept, set.m_FloatBindingCount, set.m_ObjectBindingCount, allocator);
    CreateBindingValues(*bindings, set, kept, avatar, controller, allocator);
    AllocateSkeletonValueIndex(*bindings, avatar, allocator);
    SetLayerRootMotionFlags(*bindings, avatar, controller, allocator);
    // One counter for each kind, so each kind numbers its slots from 0: kinds 1, 2, 1, 3 get slots
    // 0, 0, 1, 0. A kind outside 1 to 3 gets -1.
    int32_t next[3] = {0, 0, 0};
    for (uint32_t i = 0; i < kept; ++i)
    {
        const int32_t kind = int32_t(set.m_TransformBindings[i].m_Attribute);
        BoundValue& entry = bindings->m_Transforms[i];
        entry.m_Kind = kind;
        entry.m_Target = resolved[i];
        // The slot is taken before the test for a missing transform. An unresolved binding still
        // has its place in the value arrays, and without this step the later bindings of its kind
        // would move down by one.
        const int32_t index = kind >= 1 && kind <= 3 ? next[kind - 1]++ : -1;
        if (resolved[i] == nullptr)
            continue;
        // The resolved list holds only transforms, so the walked entry is searched again by
        // pointer to learn which skeleton node belongs to it.
        for (const HierarchyTransformEntry& walk : walked)
            if (walk.m_Transform == resolved[i])
            {
                SetSkeletonSlot(*bindings, walk.m_SkeletonNode, kind, index);
                break;
            }
        // The bits are ORed over all resolved bindings. 11 already contains 3, so a single scale
        // curve makes the mask 11 whatever the order.
        bindings->m_TransformChangeMask |= kind == kBoundScale ? 11u : 3u;
        if (resolved[i]->IsDerivedFromClassID(kRectTransformClassID))
            bindings->m_HasRectTransformTarget = true;
        // The slots of the root are remembered separately, so that WriteTransformValues can leave
        // that transform out and WriteRootTransformValues can write it without a search.
        if (resolved[i] == &root)
        {
            if (kind == kBoundPosition)
                bindings->m_RootPositionIndex = index;
            else if (kind == kBoundRotation)
                bindings->m_RootRotationIndex = index;
            else if (kind == kBoundScale)
                bindings->m_RootScaleIndex = index;
        }
    }
    // The lambda captures nothing and so converts to the plain function pointer that is expected;
    // the walked list travels as the context and is needed only during the call.
    BindFieldsAndObjects(
        set, *bindings,
        [](const void* context, uint32_t path) {
            return FindWalked(*static_cast<const dynamic_array<HierarchyTransformEntry>*>(context), path);
        },
        &walked);
    // True when no constant transform curve was kept, which includes a set that has none, provided
    // that skipping was asked for.
    bindings->m_AllConstantsSkipped = skipConstants && kept == set.m_AnimatedTransformCount;
    // Registration comes last because it goes through the targets stored in the arrays; one bound
    // afterwards would not be watched for its destruction.
    RegisterCallbacks(*bindings);
    return bindings;
}

// Creates bindings that hold no transform entries: transform curves are only mapped to skeleton
// nodes, so WriteTransformValues has nothing to do for them. Float and object curves still bind to
// objects found by the walk.
AnimatorCurveBindings* CreateAnimatorCurveBindingsOptimized(const ControllerBindingSet& set, Transform& root,
                                                            const AvatarConstant* avatar, memory::Allocator& allocator,
                                                            const ControllerConstant* controller, bool skipConstants)
{
    // Bundles the walked list and the skeleton, since the resolver handed to BindFieldsAndObjects
    // gets a single context pointer.
    struct Context
    {
        dynamic_array<HierarchyTransformEntry> walked{kMemDynamicArray};
        const Skeleton* skeleton = nullptr;
    } context;
    CollectHierarchyTransforms(root, kEmptyPathState, context.walked, avatar, kBindByName);
    context.skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    // The avatar's default pose stands for the scene.
    auto nodeOf = [&context](uint32_t path) -> int32_t {
        if (context.skeleton == nullptr)
            return -1;
        for (uint32_t n = 0; n < context.skeleton->m_ID.size(); ++n)
            if (context.skeleton->m_ID[n] == path)
                return int32_t(n);
        return -1;
    };
    const SkeletonPose* pose =
        avatar != nullptr && !avatar->m_AvatarSkeletonPose.IsNull() ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    const uint32_t kept =
        skipConstants ? CountTransformBindingsToWrite(set,
                                                      [&](uint32_t i, uint32_t attribute, float out[4]) {
                                                          const int32_t node = nodeOf(set.m_TransformBindings[i].m_Path);
                                                          // The pose may have fewer entries than the skeleton
                                                          // has nodes. A node without a pose counts as
                                                          // unreadable, so its constant alone does not cause a
                                                          // curve to be kept.
                                                          if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_X.size())
                                                              return false;
                                                          const xform& x = pose->m_X[uint32_t(node)];
                                                          const float4& v = attribute == kBoundPosition   ? x.t
                                                                            : attribute == kBoundRotation ? x.q
                                                                                                          : x.s;
                                                          out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
                                                          return true;
                                                      })
                      : set.m_TransformBindingCount;
    AnimatorCurveBindings* bindings = AllocateBindings(0, set.m_FloatBindingCount, set.m_ObjectBindingCount, allocator);
    // The kept count goes in here although no transform entries were allocated: the value arrays
    // still need a slot for each kept curve, and the skeleton index below refers to them.
    CreateBindingValues(*bindings, set, kept, avatar, controller, allocator);
    bindings->m_AllConstantsSkipped = skipConstants && kept == set.m_AnimatedTransformCount;
    bindings->m_WithoutHierarchy = true;
    AllocateSkeletonValueIndex(*bindings, avatar, allocator);
    SetLayerRootMotionFlags(*bindings, avatar, controller, allocator);
    // No transform is written, but each kept transform binding finds its node by path.
    int32_t next[3] = {0, 0, 0};
    for (uint32_t i = 0; i < kept && context.skeleton != nullptr; ++i)
    {
        const int32_t kind = int32_t(set.m_TransformBindings[i].m_Attribute);
        // Numbered as in CreateAnimatorCurveBindings. A path that is not in the skeleton uses up
        // its slot as well, which keeps the following ones in place.
        const int32_t index = kind >= 1 && kind <= 3 ? next[kind - 1]++ : -1;
        for (uint32_t n = 0; n < context.skeleton->m_ID.size(); ++n)
            if (context.skeleton->m_ID[n] == set.m_TransformBindings[i].m_Path)
            {
                SetSkeletonSlot(*bindings, int32_t(n), kind, index);
                break;
            }
    }
    BindFieldsAndObjects(
        set, *bindings,
        [](const void* raw, uint32_t path) -> Transform* {
            const auto& c = *static_cast<const Context*>(raw);
            if (c.skeleton == nullptr)
                return nullptr;
            // Resolution takes two steps, from the path to a skeleton node and from the node to
            // the walked transform that carries it. A node without such a transform gives null,
            // and the curve stays unbound.
            for (uint32_t n = 0; n < c.skeleton->m_ID.size(); ++n)
                if (c.skeleton->m_ID[n] == path)
                {
                    for (const HierarchyTransformEntry& entry : c.walked)
                        if (entry.m_SkeletonNode == int32_t(n))
                            return entry.m_Transform;
                    return nullptr;
                }
            return nullptr;
        },
        &context);
    RegisterCallbacks(*bindings);
    return bindings;
}

// Accepts null. The allocator has to be the one used at creation, as each block is handed back to
// it.
void DestroyAnimatorCurveBindings(AnimatorCurveBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // The callbacks go first, while the arrays still name the targets. If one stayed registered,
    // the later destruction of its target would call OnBoundObjectEvent with a freed struct.
    ForEachTarget(*bindings, [bindings](Object* target) {
        Object::RemoveEventCallback(target, &OnBoundObjectEvent, bindings);
    });
    for (BoundValue* values : {bindings->m_Transforms, bindings->m_Floats, bindings->m_Objects})
        if (values != nullptr)
            allocator.Deallocate(values);
    if (bindings->m_SkeletonValueIndex != nullptr)
        allocator.Deallocate(bindings->m_SkeletonValueIndex);
    if (bindings->m_LayerAffectsRootMotion != nullptr)
        allocator.Deallocate(bindings->m_LayerAffectsRootMotion);
    DestroyValueArray(bindings->m_Values.m_DefaultValues, allocator);
    DestroyValueArrayConstant(bindings->m_Values.m_ValueConstant, allocator);
    // The struct is released last because its members name the blocks freed above.
    allocator.Deallocate(bindings);
}

// Fills defaults from up to three sources in turn, and a later one wins: the avatar pose for
// bindings without hierarchy, the current values of the bound objects, and the float defaults of
// the controller's parameters. A slot that no source reaches keeps the value the caller gave it.
void ReadDefaultValues(const AnimatorCurveBindings& bindings, const ControllerBindingSet& set,
                       const ControllerConstant* controller, ValueArray& defaults, const AvatarConstant* avatar)
{
    const SkeletonPose* pose =
        avatar != nullptr && !avatar->m_AvatarSkeletonPose.IsNull() ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    if (bindings.m_WithoutHierarchy && pose != nullptr && bindings.m_SkeletonValueIndex != nullptr)
    {
        // The pose comes with the avatar (maybe from a bundle): every slot is checked.
        const uint32_t count = std::min<uint32_t>(bindings.m_SkeletonNodeCount, uint32_t(pose->m_X.size()));
        for (uint32_t n = 0; n < count; ++n)
        {
            // A node with only a rotation curve has -1 in its other two slots, and those kinds are
            // passed over.
            const SkeletonValueIndex& slot = bindings.m_SkeletonValueIndex[n];
            const xform& x = pose->m_X[n];
            if (slot.m_PositionIndex >= 0 && uint32_t(slot.m_PositionIndex) < defaults.m_PositionValues.size())
                defaults.m_PositionValues[uint32_t(slot.m_PositionIndex)] = x.t;
            if (slot.m_RotationIndex >= 0 && uint32_t(slot.m_RotationIndex) < defaults.m_QuaternionValues.size())
                defaults.m_QuaternionValues[uint32_t(slot.m_RotationIndex)] = x.q;
            if (slot.m_ScaleIndex >= 0 && uint32_t(slot.m_ScaleIndex) < defaults.m_ScaleValues.size())
                defaults.m_ScaleValues[uint32_t(slot.m_ScaleIndex)] = x.s;
        }
    }
    uint32_t next[3] = {0, 0, 0};
    for (uint32_t i = 0; i < bindings.m_TransformCount; ++i)
    {
        const BoundValue& entry = bindings.m_Transforms[i];
        if (entry.m_Kind < 1 || entry.m_Kind > 3)
            continue;
        // Counted before the target is tested, as at creation. With three position curves of which
        // the second found no transform, slots 0 and 2 are filled and slot 1 is left alone.
        const uint32_t index = next[entry.m_Kind - 1]++;
        if (entry.m_Target == nullptr)
            continue;
        float v[4];
        ReadTransformValue(*static_cast<const Transform*>(entry.m_Target), uint32_t(entry.m_Kind), v);
        BlobArray<float4>& slots = entry.m_Kind == kBoundPosition   ? defaults.m_PositionValues
                                   : entry.m_Kind == kBoundRotation ? defaults.m_QuaternionValues
                                                                    : defaults.m_ScaleValues;
        if (index < slots.size())
            slots[index] = float4{v[0], v[1], v[2], v[3]};
    }
    // Float entries map one to one onto the float values, so they need no count per kind. Unbound
    // entries leave their value untouched.
    for (uint32_t i = 0; i < bindings.m_FloatCount && i < defaults.m_FloatValues.size(); ++i)
        if (bindings.m_Floats[i].m_Kind != kBoundNone)
            defaults.m_FloatValues[i] = GetBoundFloatValue(bindings.m_Floats[i]);
    // Object references travel through the arrays as integers, so they share m_IntValues.
    for (uint32_t i = 0; i < bindings.m_ObjectCount && i < defaults.m_IntValues.size(); ++i)
        if (bindings.m_Objects[i].m_Kind != kBoundNone)
            defaults.m_IntValues[i] = GetBoundObjectValue(bindings.m_Objects[i]);

    const ControllerClipSet* clipSet = set.m_ClipSet;
    if (controller == nullptr || clipSet == nullptr || controller->m_Values.IsNull() ||
        controller->m_DefaultValues.IsNull())
        return;
    const ValueArrayConstant& parameters = *controller->m_Values;
    const ValueArray& parameterDefaults = *controller->m_DefaultValues;
    for (uint32_t p = 0; p < clipSet->m_ParameterCount && p < parameters.m_ValueArray.size(); ++p)
    {
        // The clip set names the float slot that a parameter drives, with a negative number for
        // none. If parameter 2 has curve 5 and its m_Index is 1, float slot 5 takes float default
        // 1, replacing what was read from a bound field above. Parameters of other types are
        // passed over.
        const int32_t curve = clipSet->m_ParameterCurve[p];
        const ValueConstant& parameter = parameters.m_ValueArray[p];
        if (curve < 0 || uint32_t(curve) >= defaults.m_FloatValues.size() || parameter.m_Type != kFloatType ||
            parameter.m_Index >= parameterDefaults.m_FloatValues.size())
            continue;
        defaults.m_FloatValues[uint32_t(curve)] = parameterDefaults.m_FloatValues[parameter.m_Index];
    }
}

// Entries for animatorTransform are left out but still use up their slots, so the others stay
// aligned with values. With a null animatorTransform each resolved entry is written, the root
// included.
void WriteTransformValues(const AnimatorCurveBindings& bindings, const ValueArray& values,
                          const Transform* animatorTransform)
{
    uint32_t next[3] = {0, 0, 0};
    for (uint32_t i = 0; i < bindings.m_TransformCount; ++i)
    {
        const BoundValue& entry = bindings.m_Transforms[i];
        if (entry.m_Kind < 1 || entry.m_Kind > 3)
            continue;
        const uint32_t index = next[entry.m_Kind - 1]++;
        if (entry.m_Target == nullptr || entry.m_Target == animatorTransform)
            continue;
        WriteOne(*static_cast<Transform*>(entry.m_Target), entry.m_Kind, values, index,
                 bindings.m_HasRectTransformTarget);
    }
}

// Tells whether WriteRootTransformValues would write anything when given the same flag. Asking
// first is worthwhile, because that function sends its change notice even if it writes nothing.
// With the flag set, or with neither a position nor a rotation curve, only a scale curve counts.
bool HasRootTransformCurves(const AnimatorCurveBindings& bindings, bool skipPositionAndRotation)
{
    if (skipPositionAndRotation || (bindings.m_RootPositionIndex == -1 && bindings.m_RootRotationIndex == -1))
        return bindings.m_RootScaleIndex != -1;
    return true;
}

void WriteRootTransformValues(const AnimatorCurveBindings& bindings, const ValueArray& values,
                              Transform& animatorTransform, bool skipPositionAndRotation)
{
    const bool checked = bindings.m_HasRectTransformTarget;
    if (!skipPositionAndRotation && bindings.m_RootPositionIndex != -1)
        WriteOne(animatorTransform, kBoundPosition, values, uint32_t(bindings.m_RootPositionIndex), checked);
    if (!skipPositionAndRotation && bindings.m_RootRotationIndex != -1)
        WriteOne(animatorTransform, kBoundRotation, values, uint32_t(bindings.m_RootRotationIndex), checked);
    if (bindings.m_RootScaleIndex != -1)
        WriteOne(animatorTransform, kBoundScale, values, uint32_t(bindings.m_RootScaleIndex), checked);
    // One notice covers up to three writes and comes after them, so whoever reacts to it finds the
    // final values.
    NotifyTransformChanged(animatorTransform);
}

// Notices are gathered over runs of the same target: one goes out when a changed entry has another
// target than the last, and one after the loop. Changed entries on A, A, B, A give the notices A,
// B, A, so bindings grouped by object need the fewest.
void WriteFloatValues(const AnimatorCurveBindings& bindings, const ValueArray& values)
{
    Object* pending = nullptr;
    bool pendingIsRect = false;
    const uint32_t count = std::min<uint32_t>(bindings.m_FloatCount, values.m_FloatValues.size());
    // With a count of 0 the pointer stays null, because taking the address of element 0 in an
    // empty array would be out of range.
    const float* source = count != 0 ? &values.m_FloatValues[0] : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundValue& entry = bindings.m_Floats[i];
        // Plain float fields, the common case, are stored here rather than through the registry.
        if (entry.m_Kind == kBoundFloatField)
        {
            float* field = static_cast<float*>(entry.m_Address);
            // An equal value ends the entry here, so a curve that holds still causes neither a
            // write nor a notice. NaN is unequal to itself and is therefore written and announced
            // on each call.
            if (*field == source[i])
                continue;
            *field = source[i];
        }
        else if (entry.m_Kind == kBoundNone || SetBoundFloatValue(entry, source[i]) == 0)
            continue;
        // The class is asked only when the target changes, and pendingIsRect then holds for the
        // rest of the run.
        if (pending != entry.m_Target)
        {
            if (pending != nullptr)
                NotifyAnimatedObject(*pending);
            pending = entry.m_Target;
            pendingIsRect = bindings.m_HasRectTransformFloatTarget && pending->IsDerivedFromClassID(kRectTransformClassID);
        }
        if (pendingIsRect)
        {
            // The position is set to the value it already has, so nothing moves; what counts is
            // that the setter runs after the rect's field has changed. The cast holds because
            // pendingIsRect was found for this same target.
            auto* rect = static_cast<Transform*>(entry.m_Target);
            rect->SetLocalPositionDeferred(rect->GetLocalPosition());
        }
    }
    if (pending != nullptr)
        NotifyAnimatedObject(*pending);
}

void WriteObjectValues(const AnimatorCurveBindings& bindings, const ValueArray& values)
{
    Object* pending = nullptr;
    for (uint32_t i = 0; i < bindings.m_ObjectCount && i < values.m_IntValues.size(); ++i)
    {
        const BoundValue& entry = bindings.m_Objects[i];
        // A setter result of 0 counts as nothing written, so the entry neither sends a notice nor
        // ends the current run. If A changes, B does not and A changes again, A is announced once.
        if (entry.m_Kind == kBoundNone || SetBoundObjectValue(entry, values.m_IntValues[i]) == 0)
            continue;
        if (pending != nullptr && pending != entry.m_Target)
            NotifyAnimatedObject(*pending);
        pending = entry.m_Target;
    }
    if (pending != nullptr)
        NotifyAnimatedObject(*pending);
}

void NotifyTransformChanged(Transform& transform)
{
    transform.SendChangedToChildren();
}

// Poses the object at a single time. The Animator on it is asked first, and the curves are bound
// and written one by one only when there is none or it returns false. The written values stay in
// the objects, as nothing here puts the old ones back.
void SampleClipOnGameObject(GameObject& gameObject, AnimationClip& clip, float time, int32_t wrapMode)
{
    const std::pair<float, float> range = clip.GetRange();
    const float t = WrapTime(time, range.first, range.second, wrapMode);
    if (Animator* animator = gameObject.QueryComponent<Animator>())
        if (animator->SampleSingleClip(&clip, t))
            return;
    Transform* root = gameObject.QueryTransform();
    if (root == nullptr)
        return;
    BindingTypeTreeCache& cache = GetBindingTypeTreeCache();
    auto bind = [&](const std::string& path, int32_t classID, const char* attribute, Object* script,
                    BoundCurveRecord& record) {
        // The key borrows the characters of path and attribute, so both have to outlive the bind
        // call. The hash is made from key.path, which must be set by then.
        CurveKey key;
        key.path = path.c_str();
        key.classID = classID;
        key.attribute = attribute;
        key.script = script;
        key.hash = ComputeCurveKeyHash(key.path, attribute);
        // The active flag, blend shapes and material 0 bind with no slot pointer: only the target
        // object says the curve is bound.
        return BindCurveKey(cache, key, record, *root) && record.targetObject != nullptr;
    };
    for (QuaternionCurve& curve : clip.m_RotationCurves)
    {
        BoundCurveRecord record;
        // The key count is tested first, so an empty curve is neither bound nor evaluated. The
        // slot pointer is needed as well, because the value is stored directly through it.
        if (curve.curve.GetKeyCount() == 0 || !bind(curve.path, 4, "m_LocalRotation", nullptr, record) ||
            record.targetPtr == nullptr)
            continue;
        Quaternionf q = curve.curve.Evaluate(t);
        // An evaluated rotation is not taken to have unit length: (0, 0, 0, 0.5) is scaled to (0,
        // 0, 0, 1), and a length below 1e-5 gives the identity instead of a division by almost
        // nothing.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)
                           : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        *static_cast<Quaternionf*>(record.targetPtr) = q;
        // The value went straight into memory past the object's setters, so AfterLoad is called to
        // let the object react as it does to loaded data.
        record.targetObject->AfterLoad(0);
    }
    for (auto* list : {&clip.m_PositionCurves, &clip.m_ScaleCurves})
        for (Vector3Curve& curve : *list)
        {
            BoundCurveRecord record;
            // Both lists have the same curve type and share this loop; the address of the list
            // tells which attribute is meant.
            const char* attribute = list == &clip.m_PositionCurves ? "m_LocalPosition" : "m_LocalScale";
            if (curve.curve.GetKeyCount() == 0 || !bind(curve.path, 4, attribute, nullptr, record) ||
                record.targetPtr == nullptr)
                continue;
            *static_cast<Vector3f*>(record.targetPtr) = curve.curve.Evaluate(t);
            record.targetObject->AfterLoad(0);
        }
    for (FloatCurve& curve : clip.m_FloatCurves)
    {
        BoundCurveRecord record;
        Object* script = PPtrDereferenceOrLoad(curve.script.GetInstanceID());
        // No slot pointer is asked for here, unlike for the transform curves, because the value
        // goes through a setter that takes the whole record.
        if (curve.curve.GetKeyCount() == 0 || !bind(curve.path, curve.classID, curve.attribute.c_str(), script, record))
            continue;
        // The leading colons select the global function that takes a BoundCurveRecord, not the one
        // used above for BoundValue entries. The target hears of a change only if the setter
        // reports one.
        if (::SetBoundFloatValue(record, curve.curve.Evaluate(t)))
            NotifyBoundTargetChanged(record);
    }
}
} // namespace animation
} // namespace mecanim
