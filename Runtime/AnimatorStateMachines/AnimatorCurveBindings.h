#pragma once
// One Animator's curve bindings: the transforms, fields and objects its binding set animates,
// resolved below the binding root when it binds, with the scene's values as defaults, and the
// write-back of every evaluation's values (transforms on the animator's job, floats and objects
// on the main thread, then one change notification for the hierarchy).

#include "Runtime/AnimatorStateMachines/CurveBindingRegistry.h"

#include <cstdint>

class AnimationClip;
class GameObject;
class Transform;

namespace mecanim
{
struct AvatarConstant;
struct ControllerBindingSet;
struct ControllerClipSet;
struct ValueArrayConstant;
struct SkeletonValueIndex;
struct ControllerConstant;
struct ValueArray;
namespace memory
{
class Allocator;
}

namespace animation
{
enum BoundTransformKind : int32_t
{
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
};

// The animator's own values: the binding set's value constant without the constant transform
// curves the scene already shows (they are its last entries), and the scene's values over it.
struct AnimatorBindingValues
{
    ValueArrayConstant* m_ValueConstant = nullptr;
    ValueArray* m_DefaultValues = nullptr;
    const AvatarConstant* m_AvatarConstant = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr;
    const ControllerClipSet* m_ClipSet = nullptr;
};

struct AnimatorCurveBindings
{
    uint32_t m_TransformCount = 0;
    BoundValue* m_Transforms = nullptr; // kind and target only
    uint32_t m_FloatCount = 0;
    BoundValue* m_Floats = nullptr;
    uint32_t m_ObjectCount = 0;
    BoundValue* m_Objects = nullptr;
    uint32_t m_TransformChangeMask = 0;
    bool m_HasRectTransformTarget = false;
    bool m_HasRectTransformFloatTarget = false; // some float binding's target is a RectTransform
    bool m_AllConstantsSkipped = false;
    int32_t m_RootPositionIndex = -1;
    int32_t m_RootRotationIndex = -1;
    int32_t m_RootScaleIndex = -1;
    // Per avatar skeleton node, the value slots of the transform bindings that drive it (null
    // without skeleton nodes).
    uint32_t m_SkeletonNodeCount = 0;
    SkeletonValueIndex* m_SkeletonValueIndex = nullptr;
    bool m_WithoutHierarchy = false;
    // Per controller layer: whether the layer's skeleton mask lets the root-motion node through.
    uint32_t m_LayerCount = 0;
    bool* m_LayerAffectsRootMotion = nullptr;
    // Null constant and values without the set's clip set.
    AnimatorBindingValues m_Values;
};

// Binds the set below root (walked by path); with `skipConstants`, constant transform curves the
// scene already shows are dropped. Null without a set.
AnimatorCurveBindings* CreateAnimatorCurveBindings(const ControllerBindingSet& set, Transform& root,
                                                   const AvatarConstant* avatar, bool skipConstants,
                                                   memory::Allocator& allocator,
                                                   const ControllerConstant* controller = nullptr);
// For an animator whose hierarchy is flattened: no transform is written, fields resolve through
// the avatar skeleton's nodes; with `skipConstants` the avatar's default pose decides which
// constant transform curves are dropped.
AnimatorCurveBindings* CreateAnimatorCurveBindingsOptimized(const ControllerBindingSet& set, Transform& root,
                                                            const AvatarConstant* avatar, memory::Allocator& allocator,
                                                            const ControllerConstant* controller = nullptr,
                                                            bool skipConstants = false);
void DestroyAnimatorCurveBindings(AnimatorCurveBindings* bindings, memory::Allocator& allocator);

// The scene's values at bind time into `defaults` (over the set's value constant), and the
// controller's parameter defaults into the floats that drive parameters. Without hierarchy the
// transform values come from the avatar's default pose through the skeleton triplets.
void ReadDefaultValues(const AnimatorCurveBindings& bindings, const ControllerBindingSet& set,
                       const ControllerConstant* controller, ValueArray& defaults,
                       const AvatarConstant* avatar = nullptr);

void WriteTransformValues(const AnimatorCurveBindings& bindings, const ValueArray& values,
                          const Transform* animatorTransform);
bool HasRootTransformCurves(const AnimatorCurveBindings& bindings, bool skipPositionAndRotation);
void WriteRootTransformValues(const AnimatorCurveBindings& bindings, const ValueArray& values,
                              Transform& animatorTransform, bool skipPositionAndRotation);
void WriteFloatValues(const AnimatorCurveBindings& bindings, const ValueArray& values);
void WriteObjectValues(const AnimatorCurveBindings& bindings, const ValueArray& values);
// Sends the transform's pending changes to it and its children.
void NotifyTransformChanged(Transform& transform);

// Samples one clip onto the game object at the time mapped by the wrap mode: through its
// Animator when that samples single clips, else through the legacy binding below its transform
// (rotations, positions, scales, then floats; object curves are not sampled).
void SampleClipOnGameObject(GameObject& gameObject, AnimationClip& clip, float time, int32_t wrapMode);
} // namespace animation
} // namespace mecanim
