/*
 * Allocates and frees the blocks that animation evaluation works on: avatar input, workspace and
 * output, controller memory and workspace, and the clip memories. The Create functions size them
 * from constant data (avatar, controller, clip set, bindings) and make optional parts only when
 * the avatar or a flag asks for them. The Destroy functions walk the same trees, owned parts
 * before the block that holds their pointers, and need the allocator that made them. Counts saved
 * at creation drive the teardown loops, so they must not change in between.
 */
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mecanim
{
namespace animation
{
namespace
{
// No constructor runs, so this fits only types for which all-zero bytes are a valid value; here
// those are pointers, floats and bytes. A count of 0 gives null, and the loops over such an array
// then run zero times. The alignment is at least 4, even for uint8_t.
template <class T> T* ZeroedMemoryArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* p = allocator.Allocate(sizeof(T) * count, std::max<size_t>(4, alignof(T)));
    std::memset(p, 0, sizeof(T) * count);
    return static_cast<T*>(p);
}

// Runs no destructor, so whatever the block owns has to be released before it. Null is accepted,
// which lets the Destroy functions pass optional members without a test.
void ReleaseMemoryBlock(void* p, memory::Allocator& allocator)
{
    if (p != nullptr)
        allocator.Deallocate(p);
}

HumanPose* CreateHumanPose(memory::Allocator& allocator)
{
    return allocator.Construct<HumanPose>();
}

// An unset skeleton reference gives a null pose, so callers need no test of their own before
// asking for one.
SkeletonPose* PoseOver(const OffsetPtr<Skeleton>& skeleton, memory::Allocator& allocator)
{
    return skeleton.IsNull() ? nullptr : CreateSkeletonPose(*skeleton, allocator);
}

// Stricter than a null test: a skeleton that is present but has no nodes counts as absent.
bool HasNodes(const OffsetPtr<Skeleton>& skeleton)
{
    return !skeleton.IsNull() && !skeleton->m_Node.empty();
}

// Bool parameters count as well as triggers: two floats, one bool and three triggers give 4.
// CreateControllerWorkspace sizes m_TriggerFlags with the result, so a narrower test here would
// shrink that array. A controller without a parameter table gives 0.
uint32_t CountTriggerParameters(const ControllerConstant& controller)
{
    uint32_t count = 0;
    if (const ValueArrayConstant* values = controller.m_Values.Get())
        for (const ValueConstant& value : values->m_ValueArray)
            if (value.m_Type == kBoolType || value.m_Type == kTriggerType)
                ++count;
    return count;
}
} // namespace

// The tests run from the outside in, so nothing null is dereferenced and a null avatar is simply
// not human. This decides whether human poses are made in the avatar workspace, the blending
// states and the clip results; CreateAvatarOutput uses a looser test.
bool HasHumanSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_Human.IsNull() && HasNodes(avatar->m_Human->m_Skeleton);
}

MotionOutput* CreateMotionOutput(memory::Allocator& allocator)
{
    return allocator.Construct<MotionOutput>();
}

void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator)
{
    ReleaseMemoryBlock(output, allocator);
}

// Allocation and construction are separate so that a caller can ask for a stricter alignment than
// the type's own. The max keeps a small request from going below it: asking for 4 when the type
// needs 16 gives 16. If the allocator returns null, no constructor runs and the null is passed on.
AvatarInput* ConstructAvatarInput(memory::Allocator& allocator, size_t alignment)
{
    void* p = allocator.Allocate(sizeof(AvatarInput), std::max(alignment, alignof(AvatarInput)));
    return p != nullptr ? new (p) AvatarInput() : nullptr;
}

// A count of 0 gives null, which ReleaseMemoryBlock accepts at teardown.
ClipInfo* CreateClipInfoArray(memory::Allocator& allocator, uint32_t count)
{
    return count != 0 ? allocator.Construct<ClipInfo>(count) : nullptr;
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>();
}

AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return ConstructAvatarInput(allocator, 4);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    // The input owns its goto record, which CreateAvatarInput does not allocate. Whoever attaches
    // one has to take it from the same allocator and leave its release to this function.
    ReleaseMemoryBlock(input->m_GotoStateInfo, allocator);
    allocator.Deallocate(input);
}

// Makes one of two pose groups or neither. With a human skeleton and an avatar skeleton there are
// three poses over the human skeleton and one human pose; failing that, an avatar with a root
// motion bone gets two poses over its root motion skeleton. A null avatar still gets a workspace,
// just without poses.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator)
{
    auto* workspace = allocator.Construct<AvatarWorkspace>();
    if (avatar == nullptr)
        return workspace;
    if (HasHumanSkeleton(avatar) && !avatar->m_AvatarSkeleton.IsNull())
    {
        const OffsetPtr<Skeleton>& human = avatar->m_Human->m_Skeleton;
        workspace->m_HumanSkeletonPose0 = PoseOver(human, allocator);
        workspace->m_HumanSkeletonPose1 = PoseOver(human, allocator);
        workspace->m_HumanSkeletonPose2 = PoseOver(human, allocator);
        workspace->m_HumanPoseWorkspace = CreateHumanPose(allocator);
    }
    else if (avatar->m_RootMotionBoneIndex != -1 && !avatar->m_RootMotionSkeleton.IsNull())
    {
        workspace->m_RootMotionSkeletonPose0 = PoseOver(avatar->m_RootMotionSkeleton, allocator);
        workspace->m_RootMotionSkeletonPose1 = PoseOver(avatar->m_RootMotionSkeleton, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // At most one of the two pose groups was made, and nothing records which. All five poses are
    // therefore handed over, and those that were not made must be null.
    DestroySkeletonPose(workspace->m_HumanSkeletonPose0, allocator);
    DestroySkeletonPose(workspace->m_HumanSkeletonPose1, allocator);
    DestroySkeletonPose(workspace->m_HumanSkeletonPose2, allocator);
    DestroySkeletonPose(workspace->m_RootMotionSkeletonPose0, allocator);
    DestroySkeletonPose(workspace->m_RootMotionSkeletonPose1, allocator);
    ReleaseMemoryBlock(workspace->m_HumanPoseWorkspace, allocator);
    allocator.Deallocate(workspace);
}

AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy,
                                 memory::Allocator& allocator)
{
    auto* output = allocator.Construct<AvatarOutput>();
    if (avatar == nullptr)
        return output;
    // Looser than HasHumanSkeleton: a human whose skeleton is unset or empty still gets both human
    // poses.
    const bool human = !avatar->m_Human.IsNull();
    // A skeleton with nodes gets its pose in every case but one: a non-human avatar that has a
    // transform hierarchy. A human avatar gets it with or without the hierarchy.
    if (HasNodes(avatar->m_AvatarSkeleton) && (!hasTransformHierarchy || human))
        output->m_SkeletonPoseOutput = PoseOver(avatar->m_AvatarSkeleton, allocator);
    if (human)
    {
        output->m_HumanPoseOutput0 = CreateHumanPose(allocator);
        output->m_HumanPoseOutput1 = CreateHumanPose(allocator);
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The values and motion outputs are not made by CreateAvatarOutput, yet they are owned here.
    // Anything attached to these members later must come from this allocator and must not be freed
    // elsewhere.
    DestroyValueArray(output->m_ValuesOutput, allocator);
    DestroySkeletonPose(output->m_SkeletonPoseOutput, allocator);
    DestroyMotionOutput(output->m_MotionOutput, allocator);
    ReleaseMemoryBlock(output->m_HumanPoseOutput0, allocator);
    ReleaseMemoryBlock(output->m_HumanPoseOutput1, allocator);
    allocator.Deallocate(output);
}

// Assembles a constant from parts the caller already has. The skeletons, poses and human are only
// referenced and remain the caller's, so they must outlive the constant; the index arrays are the
// one thing allocated in addition to the constant itself.
AvatarConstant* CreateDefaultAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                            Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                            const xform& rootMotionBoneX, memory::Allocator& allocator)
{
    auto* constant = allocator.Construct<AvatarConstant>();
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_DefaultPose.Set(defaultPose);
    constant->m_Human.Set(human);
    constant->m_RootMotionSkeleton.Set(rootMotionSkeleton);
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    // Human data takes precedence over root motion, as in CreateAvatarWorkspace, so at most one
    // group of index arrays is built.
    if (skeleton != nullptr && human != nullptr && !human->m_Skeleton.IsNull())
    {
        // The reverse array is derived from the forward one, so this call has to come first.
        SkeletonBuildIndexArray(*human->m_Skeleton, *skeleton, constant->m_HumanSkeletonIndexArray, allocator);
        SkeletonBuildReverseIndexArray(constant->m_HumanSkeletonIndexArray, human->m_Skeleton->m_Node.size(),
                                       skeleton->m_Node.size(), constant->m_HumanSkeletonReverseIndexArray,
                                       allocator);
    }
    else if (skeleton != nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
        SkeletonBuildIndexArray(*rootMotionSkeleton, *skeleton, constant->m_RootMotionSkeletonIndexArray, allocator);
    return constant;
}

// Frees just what CreateDefaultAvatarConstant allocated, never the referenced skeletons, poses or
// human. An index array that was not built must have null data, which ReleaseMemoryBlock skips.
void DestroyDefaultAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    ReleaseMemoryBlock(constant->m_HumanSkeletonIndexArray.data(), allocator);
    ReleaseMemoryBlock(constant->m_HumanSkeletonReverseIndexArray.data(), allocator);
    ReleaseMemoryBlock(constant->m_RootMotionSkeletonIndexArray.data(), allocator);
    allocator.Deallocate(constant);
}

namespace
{
// Fills one element of a layer array in place. Values and mask are made from the binding table in
// every case, while the motion and human pose are null unless their flag is set. The blend factor
// starts at 0.
void CreateBlendingState(BlendingState& state, const ValueArrayConstant* bindingValues, bool motion, bool human,
                         memory::Allocator& allocator)
{
    state.m_DynamicValuesBlending.Set(CreateValueArray(bindingValues, allocator));
    state.m_DynamicValuesBlendingMask.Set(CreateValueArrayMask(bindingValues, allocator));
    state.m_MotionBlending.Set(motion ? CreateMotionOutput(allocator) : nullptr);
    state.m_HumanPoseBlending.Set(human ? CreateHumanPose(allocator) : nullptr);
    state.m_BlendFactor = 0;
}

// Releases the parts but not the state itself, which is an element of an array that
// DestroyControllerMemory frees as one block.
void DestroyBlendingState(BlendingState& state, memory::Allocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    DestroyMotionOutput(state.m_MotionBlending.Get(), allocator);
    ReleaseMemoryBlock(state.m_HumanPoseBlending.Get(), allocator);
}
} // namespace

// Builds one memory for each state machine and, for each layer, a weight and two blending states.
// Two machines and three layers give two machine memories, three weights and six blending states,
// three in each array. Motion parts follow the caller's flag and human poses follow the avatar, so
// root motion alone gives motion without human poses.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const ControllerClipSet&, const ValueArrayConstant* bindingValues,
                                         bool humanOrRootMotion, memory::Allocator& allocator)
{
    auto* memory = allocator.Construct<ControllerMemory>();
    const uint32_t machines = controller.m_StateMachineArray.size();
    const uint32_t layers = controller.m_LayerArray.size();
    // Both counts are stored because DestroyControllerMemory is not given the controller and has
    // no other way to know the array lengths.
    memory->m_StateMachineCount = machines;
    memory->m_LayerCount = layers;
    if (machines != 0)
        memory->m_StateMachineMemory.Set(allocator.Construct<OffsetPtr<StateMachineMemory>>(machines));
    // With no layers the three arrays are not allocated, and the layer loops here and in teardown
    // never touch them.
    if (layers != 0)
    {
        memory->m_InteruptedTransitionsBlendingStateArray.Set(allocator.Construct<BlendingState>(layers));
        memory->m_BlendingStateArray.Set(allocator.Construct<BlendingState>(layers));
        memory->m_LayerWeights.Set(ZeroedMemoryArray<float>(layers, allocator));
    }
    // Laid out by the controller's parameter table, unlike the blending states, which follow the
    // bindings. If the controller has default values they are copied over the fresh array, so they
    // are expected to share its layout.
    ValueArray* values = CreateValueArray(controller.m_Values.Get(), allocator);
    if (const ValueArray* defaults = controller.m_DefaultValues.Get())
        ValueArrayCopy(defaults, values);
    memory->m_Values.Set(values);

    const bool human = HasHumanSkeleton(avatar);
    for (uint32_t l = 0; l < layers; ++l)
    {
        memory->m_LayerWeights.Get()[l] = controller.m_LayerArray[l]->m_DefaultWeight;
        CreateBlendingState(memory->m_BlendingStateArray.Get()[l], bindingValues, humanOrRootMotion, human, allocator);
        CreateBlendingState(memory->m_InteruptedTransitionsBlendingStateArray.Get()[l], bindingValues,
                            humanOrRootMotion, human, allocator);
    }
    for (uint32_t s = 0; s < machines; ++s)
        memory->m_StateMachineMemory.Get()[s].Set(CreateStateMachineMemory(*controller.m_StateMachineArray[s], allocator));
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The element pointers are read out of the arrays in these two loops, so the arrays themselves
    // can be released only afterwards.
    for (uint32_t l = 0; l < memory->m_LayerCount; ++l)
    {
        DestroyBlendingState(memory->m_BlendingStateArray.Get()[l], allocator);
        DestroyBlendingState(memory->m_InteruptedTransitionsBlendingStateArray.Get()[l], allocator);
    }
    for (uint32_t s = 0; s < memory->m_StateMachineCount; ++s)
        DestroyStateMachineMemory(memory->m_StateMachineMemory.Get()[s].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    ReleaseMemoryBlock(memory->m_LayerWeights.Get(), allocator);
    ReleaseMemoryBlock(memory->m_BlendingStateArray.Get(), allocator);
    ReleaseMemoryBlock(memory->m_InteruptedTransitionsBlendingStateArray.Get(), allocator);
    ReleaseMemoryBlock(memory->m_StateMachineMemory.Get(), allocator);
    allocator.Deallocate(memory);
}

// Makes parallel arrays that share one index. Values and weights exist for each slot; motion and
// human pose are null as whole arrays when their flag is off, and that null is the test used in
// the loop and in DestroyClipResultSet. A count of 4 with motion but no human gives four value
// arrays, four motion outputs, four weights and a null m_HumanPose.
ClipResultSet* CreateClipResultSet(uint32_t count, const ValueArrayConstant* bindingValues, bool hasHuman,
                                   bool humanOrRootMotion, memory::Allocator& allocator)
{
    auto* set = allocator.Construct<ClipResultSet>();
    set->m_Count = count;
    set->m_Values = ZeroedMemoryArray<ValueArray*>(count, allocator);
    set->m_Motion = humanOrRootMotion ? ZeroedMemoryArray<MotionOutput*>(count, allocator) : nullptr;
    set->m_HumanPose = hasHuman ? ZeroedMemoryArray<HumanPose*>(count, allocator) : nullptr;
    set->m_Weights = ZeroedMemoryArray<float>(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        set->m_Values[i] = CreateValueArray(bindingValues, allocator);
        if (set->m_Motion != nullptr)
            set->m_Motion[i] = CreateMotionOutput(allocator);
        if (set->m_HumanPose != nullptr)
            set->m_HumanPose[i] = CreateHumanPose(allocator);
    }
    return set;
}

void DestroyClipResultSet(ClipResultSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The arrays hold pointers, so each element is destroyed before the array that leads to it.
    for (uint32_t i = 0; i < set->m_Count; ++i)
    {
        DestroyValueArray(set->m_Values[i], allocator);
        if (set->m_Motion != nullptr)
            DestroyMotionOutput(set->m_Motion[i], allocator);
        if (set->m_HumanPose != nullptr)
            ReleaseMemoryBlock(set->m_HumanPose[i], allocator);
    }
    ReleaseMemoryBlock(set->m_Values, allocator);
    ReleaseMemoryBlock(set->m_Motion, allocator);
    ReleaseMemoryBlock(set->m_HumanPose, allocator);
    ReleaseMemoryBlock(set->m_Weights, allocator);
    allocator.Deallocate(set);
}

// Allocates the working buffers for one controller. Value arrays and masks all come from the same
// binding table, so they share a layout with the clip results; building one of them from another
// table would break that match.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant* avatar,
                                               const ControllerClipSet& clipSet,
                                               const ValueArrayConstant* bindingValues, bool humanOrRootMotion,
                                               memory::Allocator& allocator)
{
    auto* workspace = allocator.Construct<ControllerWorkspace>();
    const uint32_t machines = controller.m_StateMachineArray.size();
    workspace->m_StateMachineCount = machines;
    workspace->m_StateMachineWorkspace = ZeroedMemoryArray<StateMachineWorkspace*>(machines, allocator);
    workspace->m_StateMachineOutput = ZeroedMemoryArray<StateMachineOutput*>(machines, allocator);
    uint32_t motionSets = 0;
    for (uint32_t s = 0; s < machines; ++s)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[s];
        // There is one weight array for the whole controller, so it takes the largest motion set
        // count and not the sum: counts of 1, 3 and 2 give 3 floats. It can therefore hold the
        // weights of one machine at a time.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
        workspace->m_StateMachineWorkspace[s] = CreateStateMachineWorkspace(machine, clipSet.m_MaxBlendedClips, allocator);
        workspace->m_StateMachineOutput[s] = CreateStateMachineOutput(machine, clipSet.m_MaxBlendedClips, allocator);
    }
    workspace->m_MotionSetWeights = ZeroedMemoryArray<float>(motionSets, allocator);
    const bool human = HasHumanSkeleton(avatar);
    // The result set has m_MaxBlendedClips slots in total, not for each layer, so its contents
    // cannot be kept for several full layers at once.
    workspace->m_ClipResults =
        CreateClipResultSet(clipSet.m_MaxBlendedClips, bindingValues, human, humanOrRootMotion, allocator);
    workspace->m_BlendingValues.Set(CreateValueArray(bindingValues, allocator));
    workspace->m_BlendingMotion.Set(humanOrRootMotion ? CreateMotionOutput(allocator) : nullptr);
    workspace->m_BlendingHumanPose.Set(human ? CreateHumanPose(allocator) : nullptr);
    // Here each layer has its own room: 3 layers with up to 4 blended clips give 12 entries. If
    // the product is 0 the array is null.
    workspace->m_ClipInfoArray = CreateClipInfoArray(allocator, controller.m_LayerArray.size() * clipSet.m_MaxBlendedClips);
    workspace->m_ClipStartValues = CreateValueArray(bindingValues, allocator);
    workspace->m_ClipStopValues = CreateValueArray(bindingValues, allocator);
    workspace->m_ClipMask = CreateValueArrayMask(bindingValues, allocator);
    workspace->m_LayerMask = CreateValueArrayMask(bindingValues, allocator);
    workspace->m_UnwrittenMask = CreateValueArrayMask(bindingValues, allocator);
    // One cleared byte for each bool or trigger parameter, or null when the controller has
    // neither.
    workspace->m_TriggerFlags = ZeroedMemoryArray<uint8_t>(CountTriggerParameters(controller), allocator);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Uses the count saved at creation, since the controller is not passed in. Both pointer arrays
    // were made with that length, so one loop serves them.
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[s], allocator);
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[s], allocator);
    }
    ReleaseMemoryBlock(workspace->m_StateMachineWorkspace, allocator);
    ReleaseMemoryBlock(workspace->m_StateMachineOutput, allocator);
    ReleaseMemoryBlock(workspace->m_MotionSetWeights, allocator);
    DestroyClipResultSet(workspace->m_ClipResults, allocator);
    DestroyValueArray(workspace->m_BlendingValues.Get(), allocator);
    DestroyMotionOutput(workspace->m_BlendingMotion.Get(), allocator);
    ReleaseMemoryBlock(workspace->m_BlendingHumanPose.Get(), allocator);
    ReleaseMemoryBlock(workspace->m_ClipInfoArray, allocator);
    DestroyValueArray(workspace->m_ClipStartValues, allocator);
    DestroyValueArray(workspace->m_ClipStopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_UnwrittenMask, allocator);
    ReleaseMemoryBlock(workspace->m_TriggerFlags, allocator);
    allocator.Deallocate(workspace);
}

// Makes a memory for each clip entry under the same index as in the clip set, plus one output
// buffer shared by the whole set. Because it is shared, the output of one clip has to be used
// before the next clip is sampled into it.
ClipMemorySet* CreateClipMemorySet(const ControllerClipSet& clipSet, bool constantOptimisation,
                                   memory::Allocator& allocator)
{
    auto* set = allocator.Construct<ClipMemorySet>();
    set->m_ClipCount = clipSet.m_ClipCount;
    set->m_ClipMemory = ZeroedMemoryArray<ClipMemory*>(clipSet.m_ClipCount, allocator);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < clipSet.m_ClipCount; ++i)
    {
        const ControllerClipEntry& entry = clipSet.m_Clips[i];
        // Both the entry's clip and the data inside it may be missing. Such a slot keeps its null,
        // so the indices of later clips do not shift.
        const Clip* clip = entry.m_Clip != nullptr ? entry.m_Clip->m_Clip.Get() : nullptr;
        if (clip == nullptr)
            continue;
        // With constant optimisation the count comes from the entry; otherwise it is worked out
        // from the clip itself.
        const uint32_t count = constantOptimisation ? entry.m_UsedCurveCount : GetClipCurveCount(*entry.m_Clip);
        set->m_ClipMemory[i] = CreateClipMemory(*clip, count, allocator);
        // Sampling writes every streamed and dense curve, whatever count the clip's table gave.
        largest = std::max({largest, count, clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount});
    }
    // Sized for the most demanding clip. A clip with a count of 10 but 8 streamed and 5 dense
    // curves needs 13; beside clips that need 6 and 20, the buffer is made for 20. If no entry has
    // clip data, the size passed is 0.
    set->m_ClipOutput = CreateClipOutput(largest, allocator);
    return set;
}

void DestroyClipMemorySet(ClipMemorySet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Slots without clip data are passed on as null along with the rest.
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        DestroyClipMemory(set->m_ClipMemory[i], allocator);
    ReleaseMemoryBlock(set->m_ClipMemory, allocator);
    DestroyClipOutput(set->m_ClipOutput, allocator);
    allocator.Deallocate(set);
}
} // namespace animation
} // namespace mecanim
