#pragma once
// The union of the curve bindings of every clip of one controller: one value array shared by all
// its clips, per clip the tables of which curve feeds which value, per layer the mask its skeleton
// mask lets through, and the parameters a curve drives. Built once per controller and shared
// read-only by every Animator that plays it.

#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"

#include <cstdint>

namespace mecanim
{
namespace memory
{
class Allocator;
}

// Binding kinds (the value kinds of the bound values); 10 is bound to nothing.
enum BindingKind : int32_t
{
    kBindFloat = 1,
    kBindObject = 3,
    kBindPosition = 6,
    kBindRotation = 7,
    kBindScale = 8,
    kBindNone = 10,
};

struct TransformBinding
{
    uint32_t m_Path = 0;
    uint32_t m_Attribute = 0; // 1 position, 2 rotation, 3 scale
};

struct ControllerClipEntry
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;
    uint32_t m_UsedCurveCount = 0;
    // Per value of the kind, the clip's first curve feeding it; -1 when the clip leaves it alone.
    int16_t* m_PositionCurve = nullptr;
    int16_t* m_RotationCurve = nullptr;
    int16_t* m_ScaleCurve = nullptr;
    int16_t* m_FloatCurve = nullptr;
    int16_t* m_ObjectCurve = nullptr;
    const PPtr<Object>* m_ObjectMapping = nullptr;
    uint32_t m_ObjectMappingCount = 0;
};

struct ControllerClipSet
{
    uint32_t m_MaxBlendedClips = 0;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    ControllerClipEntry* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterCurve = nullptr; // per parameter the float binding driving it, -1 none
    ValueArrayConstant* m_BindingValueConstant = nullptr;
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightIndex = -1;
    int32_t m_ObjectMappingStride = -1;
    uint8_t m_HasMotionCurves = 0;
};

struct ControllerBindingSet
{
    uint32_t m_FloatBindingCount = 0;
    GenericBinding* m_FloatBindings = nullptr;
    uint32_t m_ObjectBindingCount = 0;
    GenericBinding* m_ObjectBindings = nullptr;
    uint32_t m_AnimatedTransformCount = 0;
    uint32_t m_TransformBindingCount = 0;
    TransformBinding* m_TransformBindings = nullptr;
    uint32_t m_ConstantValueCount = 0;
    float* m_ConstantValues = nullptr;
    ControllerClipSet* m_ClipSet = nullptr;
};

// Null when the constant is null. Clips that do not resolve get entries without a clip.
ControllerBindingSet* CreateControllerBindingSet(const ControllerConstant* constant, const AnimationClipVector& clips,
                                                 memory::Allocator& allocator);
void DestroyControllerBindingSet(ControllerBindingSet* set, memory::Allocator& allocator);

ControllerClipSet* CreateControllerClipSet(const ControllerConstant& constant, uint32_t clipCount,
                                           memory::Allocator& allocator);
void DestroyControllerClipSet(ControllerClipSet* set, memory::Allocator& allocator);

// The most clips one tree may play at once: 0 without nodes.
uint32_t CountBlendTreeMaxLeaves(const BlendTreeConstant& tree);
// Curves of a muscle clip: streamed, dense and constant.
uint32_t GetClipCurveCount(const ClipMuscleConstant& clip);
} // namespace mecanim
