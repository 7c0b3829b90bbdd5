/*
 * Steps the registered animators in two phases that the player loop calls through hooks: a state
 * pass evaluates them, fires their events and applies root motion, and a later write pass puts the
 * results on transforms, floats and objects. An animator is filed under either the frame list or
 * the fixed-step list, and every pass works on a copy of its list. Within a pass, job groups
 * alternate with loops on the main thread, and each group is waited for before the next step reads
 * its results. Callbacks can clear or destroy animators midway, so the loops that follow them
 * check again before touching an entry.
 */
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"

#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackDynamicArray.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cmath>
#include <cstdint>

namespace
{
// Null before CreateAnimatorManager and after DestroyAnimatorManager. The hooks test it on each
// call because the destructor leaves them installed.
AnimatorManager* s_AnimatorManager = nullptr;

constexpr size_t kJobRecordStackBytes = 2000;
// One animator's step on one thread, in microseconds, as the group's declared cost: a few animators
// cost less than waking the workers for them.
constexpr int kAnimatorStepCost = 10;
static_assert(sizeof(JobInfo) == 2 * sizeof(void*), "a job record is the function and the animator");
// With 8-byte pointers a record takes 16 bytes: 124 records need 124 * 16 + 15 = 1999 bytes and
// fit, 125 would need 2015. A change to the block size or the record must change
// kMaxStackJobRecords too.
static_assert(AnimatorManager::kMaxStackJobRecords * sizeof(JobInfo) + 15 < kJobRecordStackBytes &&
                  (AnimatorManager::kMaxStackJobRecords + 1) * sizeof(JobInfo) + 15 >= kJobRecordStackBytes,
              "the stack block holds as many records as fit below 2000 bytes");

// A pass's lists hold the usual few animators on the stack.
constexpr size_t kStackListEntries = 32;
template <typename T> using StackList = StackDynamicArray<T, kStackListEntries>;

// Restores the flag however the scope ends.
class DestroyImmediateGuard
{
public:
    // Saves the flag found on entry instead of assuming false, so a guard inside another one
    // leaves the outer guard's setting in place.
    DestroyImmediateGuard() : m_Previous(IsDestroyImmediateDisallowed()) { SetDisallowDestroyImmediate(true); }
    ~DestroyImmediateGuard() { SetDisallowDestroyImmediate(m_Previous); }
    DestroyImmediateGuard(const DestroyImmediateGuard&) = delete;
    DestroyImmediateGuard& operator=(const DestroyImmediateGuard&) = delete;

private:
    bool m_Previous;
};

// The records of one pass, 16-aligned: on the stack when small, else on the heap until the pass ends.
class JobRecordBlock
{
public:
    // Leaves the record pointer null for a count of zero. The 15 extra bytes in the test are the
    // most that rounding the start up to a multiple of 16 can consume.
    explicit JobRecordBlock(size_t count)
    {
        if (count == 0)
            return;
        const size_t bytes = count * sizeof(JobInfo);
        if (bytes + 15 < kJobRecordStackBytes)
            m_Records = reinterpret_cast<JobInfo*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
        else
        {
            m_Heap = MallocWithLabel(bytes, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
            m_Records = static_cast<JobInfo*>(m_Heap);
        }
    }
    ~JobRecordBlock()
    {
        if (m_Heap != nullptr)
            FreeWithLabel(m_Heap, kMemAnimation);
    }
    // A copy would point into the other object's stack block, or free the same heap block twice.
    JobRecordBlock(const JobRecordBlock&) = delete;
    JobRecordBlock& operator=(const JobRecordBlock&) = delete;
    JobInfo* Records() const { return m_Records; }

private:
    alignas(16) unsigned char m_Stack[kJobRecordStackBytes];
    void* m_Heap = nullptr;
    JobInfo* m_Records = nullptr;
};

// One group of one job per animator; the main thread waits for it before the next step.
void RunJobGroup(const dynamic_array<Animator*>& animators, JobFunction function)
{
    if (animators.empty())
        return;
    // Without a scheduler (a player that made none) the jobs run here, in order.
    if (!JobSchedulerExists())
    {
        for (size_t i = 0; i < animators.size(); ++i)
            function(animators[i], uint32_t(i));
        return;
    }
    // Declared before the fence and alive until the function returns, so the records outlast the
    // jobs that read them.
    JobRecordBlock block(animators.size());
    JobInfo* records = block.Records();
    for (size_t i = 0; i < animators.size(); ++i)
        records[i] = JobInfo{function, animators[i]};
    JobFence fence;
    const int count = int(animators.size());
    // The declared cost grows with the group, 3 animators giving 30. The product is formed only
    // while the count is below the threshold, which keeps it from overflowing for a huge list.
    GetJobScheduler().ScheduleJobList(fence, records, count, JobFence(), 0,
                                      count < kJobInlineCostThreshold ? count * kAnimatorStepCost : kJobInlineCostThreshold);
    // The callers rely on this wait: they read the animators' results, or start a group that
    // builds on them, right after returning.
    fence.Sync();
}

// Passes on whether the state machines may run on this thread. Where the answer is false,
// StateStep has already called EvaluateStateMachinesHere for the animator before scheduling this
// job.
void EvaluationJob(void* data, uint32_t)
{
    auto* animator = static_cast<Animator*>(data);
    animator->EvaluateFrame(animator->IsMultiThreadedStateMachine());
}

void WriteJob(void* data, uint32_t)
{
    static_cast<Animator*>(data)->WriteTransformsJob();
}

void HumanPoseJob(void* data, uint32_t)
{
    static_cast<Animator*>(data)->HumanPoseJob();
}

void AvatarJob(void* data, uint32_t)
{
    static_cast<Animator*>(data)->AvatarJob();
}

// The flags stay in the controller workspace until the next call, so whoever runs a job group must
// first set them for every animator in it. An animator without a workspace is skipped.
void SetPassFlags(Animator& animator, bool basePass, bool runIK, bool writeSkeleton)
{
    mecanim::animation::AvatarWorkspace* workspace = animator.GetBindings().m_AvatarWorkspace;
    if (workspace == nullptr || workspace->m_ControllerWorkspace == nullptr)
        return;
    workspace->m_ControllerWorkspace->m_BasePass = basePass;
    workspace->m_ControllerWorkspace->m_RunIKPass = runIK;
    workspace->m_ControllerWorkspace->m_WriteSkeletonPose = writeSkeleton;
}

// The humanoid animators' passes: pose, IK and retarget, write; then one IK round per layer index,
// in which the layers with the IK pass hear "OnAnimatorIK" and are solved and written again.
void HumanWriteSteps(const dynamic_array<Animator*>& listH, uint32_t layerCount)
{
    // This first round uses the flags WriteStep has just set, all three true for a humanoid.
    RunJobGroup(listH, &HumanPoseJob);
    RunJobGroup(listH, &AvatarJob);
    RunJobGroup(listH, &WriteJob);
    // The count is the largest of all animators in the write step. With animators of 1 and 3
    // layers there are three rounds, and the first one is asked about layers it doesn't have.
    for (uint32_t layer = 0; layer < layerCount; ++layer)
    {
        for (Animator* animator : listH)
        {
            // Checked in each round, since the messages of an earlier animator or round may have
            // cleared this one.
            if (!animator->IsInitialized())
                continue;
            if (animator->LayerHasIKPass(layer))
            {
                // Sent before the group below is scheduled, so that what the receivers set is
                // there when this round is solved.
                animator->SendIKMessages(int32_t(layer));
                SetPassFlags(*animator, false, true, true);
            }
            else
                SetPassFlags(*animator, false, false, false);
        }
        RunJobGroup(listH, &AvatarJob);
        RunJobGroup(listH, &WriteJob);
    }
}

// Unscaled time counts only while the world is playing; otherwise even an animator in that mode
// advances by the scaled delta.
float AnimatorDeltaTime(const Animator& animator, float deltaTime, float unscaledDeltaTime)
{
    return animator.m_UpdateMode == Animator::kUpdateUnscaledDelta && IsWorldPlaying() ? unscaledDeltaTime
                                                                                       : deltaTime;
}

mecanim::animation::AvatarMemory* AvatarMemoryOf(const Animator& animator)
{
    return animator.GetBindings().m_AvatarMemory;
}

// Each phase completes for the whole selection before the next begins: prepare, state machines on
// this thread, evaluation jobs, events and messages, then root motion.
void StateStep(Animator* const* animators, size_t count, float deltaTime, float unscaledDeltaTime)
{
    StackList<Animator*> selectedStack(kMemDynamicArray);
    dynamic_array<Animator*>& selected = *selectedStack;
    for (size_t i = 0; i < count; ++i)
    {
        Animator* animator = animators[i];
        // Culled completely: only its pending first evaluation keeps it in.
        if (!animator->EnsureInitialized())
            continue;
        const mecanim::animation::AvatarMemory* memory = AvatarMemoryOf(*animator);
        // An animator in any other culling mode is evaluated even when out of sight. Under
        // kCullAll, an invisible one whose first evaluation is done stands still.
        if (animator->m_CullingMode != Animator::kCullAll || (memory != nullptr && memory->m_FirstEval) ||
            animator->IsVisible())
            selected.push_back(animator);
    }
    for (Animator* animator : selected)
    {
        animator->PrepareFrame(AnimatorDeltaTime(*animator, deltaTime, unscaledDeltaTime));
        // Waits for evaluation work still pending on this animator before its memory is changed
        // below.
        animator->GetEvaluationFence().Sync();
        if (mecanim::animation::AvatarMemory* memory = AvatarMemoryOf(*animator))
            memory->m_SkeletonPoseOutputReady = false;
    }
    // Controllers whose behaviours must hear the state machines synchronously run them here.
    for (Animator* animator : selected)
        if (!animator->IsMultiThreadedStateMachine())
            animator->EvaluateStateMachinesHere();
    // Filtered a second time because preparing an animator or running its behaviours may have
    // cleared some of the selection, and the jobs must get initialized animators only.
    StackList<Animator*> initializedStack(kMemDynamicArray);
    dynamic_array<Animator*>& initialized = *initializedStack;
    for (Animator* animator : selected)
        if (animator->IsInitialized())
            initialized.push_back(animator);
    RunJobGroup(initialized, &EvaluationJob);
    {
        // Immediate destruction is barred while callbacks run, as the list holds raw pointers that
        // later iterations still use.
        DestroyImmediateGuard guard;
        for (Animator* animator : initialized)
        {
            if (!animator->IsInitialized())
                continue;
            animator->FireAnimationEvents();
            animator->SendBehaviourMessages(7);
        }
    }
    for (Animator* animator : initialized)
    {
        if (!animator->IsInitialized())
            continue;
        // The move may destroy the animator's object (deferred) or clear the animator.
        const int32_t id = animator->GetInstanceID();
        animator->ApplyRootMotion();
        // The lookup by id must come first: if the object is gone, the pointer may be compared but
        // not dereferenced, and the short circuit prevents the IsInitialized call.
        if (FindObjectInMemory(id) != animator || !animator->IsInitialized())
            continue;
        mecanim::animation::ControllerMemory* memory = AvatarMemoryOf(*animator)->m_ControllerMemory.Get();
        // Only the value 1 advances, so the change happens once and later passes leave the 2
        // alone.
        if (memory->m_FirstEval == 1)
            memory->m_FirstEval = 2;
    }
}

// Takes visible animators only, whereas the state step also advances unseen ones. An animator left
// out here keeps its m_FirstEval, which in turn keeps it selected in the state step.
void WriteStep(Animator* const* animators, size_t count, float deltaTime)
{
    StackList<Animator*> listAStack(kMemDynamicArray);
    dynamic_array<Animator*>& listA = *listAStack;
    for (size_t i = 0; i < count; ++i)
        if (animators[i]->EnsureInitialized() && animators[i]->IsVisible())
            listA.push_back(animators[i]);
    StackList<Animator*> listHStack(kMemDynamicArray);
    dynamic_array<Animator*>& listH = *listHStack;
    uint32_t layerCount = 0;
    for (Animator* animator : listA)
    {
        const uint32_t layers = animator->GetLayerCount();
        layerCount = layers > layerCount ? layers : layerCount;
        const bool humanoid = animator->IsHumanAvatar();
        if (humanoid)
            listH.push_back(animator);
        // Must precede the job groups, which run with these flags. Non-humanoids get no base or IK
        // pass, but still write their skeleton pose.
        SetPassFlags(*animator, humanoid, humanoid, true);
    }
    HumanWriteSteps(listH, layerCount);
    // Covers the whole list, humanoids included, and so has to follow their last IK round.
    RunJobGroup(listA, &WriteJob);
    {
        DestroyImmediateGuard guard;
        // A write may destroy (deferred) or clear an animator of the list: each is looked up again.
        StackList<int32_t> idsStack(kMemDynamicArray);
        dynamic_array<int32_t>& ids = *idsStack;
        // Collected before the first write, because afterwards an entry may be gone and could no
        // longer be asked for its id.
        for (Animator* animator : listA)
            ids.push_back(animator->GetInstanceID());
        for (size_t i = 0; i < listA.size(); ++i)
            if (FindObjectInMemory(ids[i]) == listA[i])
                listA[i]->WriteValuesHere();
    }
    // Any write with time passing ends the first evaluation.
    if (deltaTime != 0.0f)
        for (Animator* animator : listA)
            if (mecanim::animation::AvatarMemory* memory = AvatarMemoryOf(*animator))
                memory->m_FirstEval = false;
}

void FixedStatePassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedStatePass();
}
void FixedWritePassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedWritePass();
}
void StatePassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->StatePass();
}
void WritePassHook()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->WritePass();
}
} // namespace

// The state passes go on the Pre hooks and the write passes on the Post hooks, since a write puts
// out what the state pass evaluated.
AnimatorManager::AnimatorManager() : m_UpdateList(kMemDynamicArray), m_FixedUpdateList(kMemDynamicArray)
{
    PlayerLoopHooks.AnimatorFixedStepPre = &FixedStatePassHook;
    PlayerLoopHooks.AnimatorFixedStepPost = &FixedWritePassHook;
    PlayerLoopHooks.AnimatorUpdatePre = &StatePassHook;
    PlayerLoopHooks.AnimatorUpdatePost = &WritePassHook;
}

// Animators may outlive the manager; -1 marks them as being in no list, so no stale index is left
// behind.
AnimatorManager::~AnimatorManager()
{
    for (dynamic_array<Animator*>* list : {&m_UpdateList, &m_FixedUpdateList})
        for (Animator* animator : *list)
        {
            animator->m_UpdateListIndex = -1;
            animator->m_FixedUpdateListIndex = -1;
        }
}

// Expects an animator that is in neither list: an index remembers one slot, so a second add would
// lose track of the first. One that is disabled, inactive or without a controller is not added.
void AnimatorManager::AddAnimator(Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy() ||
        !animator.HasControllerReference())
        return;
    if (animator.m_UpdateMode == Animator::kUpdateAnimatePhysics)
    {
        animator.m_FixedUpdateListIndex = int32_t(m_FixedUpdateList.size());
        m_FixedUpdateList.push_back(&animator);
    }
    else
    {
        animator.m_UpdateListIndex = int32_t(m_UpdateList.size());
        m_UpdateList.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Goes by the stored indices, not by m_UpdateMode, so removal still finds the right list after
    // the mode has changed.
    struct ListAndIndex
    {
        dynamic_array<Animator*>* list;
        int32_t Animator::*index;
    };
    for (const ListAndIndex& entry : {ListAndIndex{&m_UpdateList, &Animator::m_UpdateListIndex},
                                      ListAndIndex{&m_FixedUpdateList, &Animator::m_FixedUpdateListIndex}})
    {
        const int32_t index = animator.*entry.index;
        if (index == -1)
            continue;
        dynamic_array<Animator*>& list = *entry.list;
        Animator* moved = list.back();
        // The last entry fills the gap, so removal is constant-time but doesn't keep the order.
        // Removing B from A, B, C, D gives A, D, C, with D's index now 1.
        list[size_t(index)] = moved;
        moved->*entry.index = index;
        // Has to follow the line above: when the animator is itself the last entry, that line
        // writes its old index back, and this one clears it.
        animator.*entry.index = -1;
        list.pop_back();
    }
}

bool AnimatorManager::ShouldUpdateFrame(float deltaTime, float timeScale, double unscaledDeltaTime)
{
    if (deltaTime > 0.0f)
        return true;
    // Lets a frame through when time is stopped by a zero scale but real time moves on, which
    // animators on unscaled time need. Delta 0, scale 0 and unscaled 0.016 gives true; delta 0
    // with scale 1 gives false.
    return std::fabs(timeScale) <= 1.0e-6f && unscaledDeltaTime > 0.0;
}

void AnimatorManager::UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doStatePass,
                                      bool doWritePass, float unscaledDeltaTime)
{
    if (doStatePass)
        StateStep(animators, count, deltaTime, unscaledDeltaTime);
    if (doWritePass)
        WriteStep(animators, count, deltaTime);
}

void AnimatorManager::RunFixedPass(bool statePass)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_FixedUpdateList.empty() || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    // A copy: a pass may add or remove animators.
    StackList<Animator*> copy(m_FixedUpdateList.begin(), m_FixedUpdateList.end(), kMemDynamicArray);
    const dynamic_array<Animator*>& list = *copy;
    // The unscaled delta is 0 because animators are filed in this list under
    // kUpdateAnimatePhysics, for which AnimatorDeltaTime picks the fixed delta.
    UpdateAnimators(list.data(), list.size(), time->GetFixedDeltaTime(), statePass, !statePass, 0.0f);
}

void AnimatorManager::RunFramePass(bool statePass)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (m_UpdateList.empty() || time == nullptr ||
        !ShouldUpdateFrame(time->GetDeltaTime(), time->GetTimeScale(), time->GetUnscaledDeltaTime()))
        return;
    // Copied anew for each pass: an animator added during the state pass is missing from that pass
    // but present in the write pass that follows.
    StackList<Animator*> copy(m_UpdateList.begin(), m_UpdateList.end(), kMemDynamicArray);
    const dynamic_array<Animator*>& list = *copy;
    UpdateAnimators(list.data(), list.size(), time->GetDeltaTime(), statePass, !statePass,
                    float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::FixedStatePass()
{
    RunFixedPass(true);
}

void AnimatorManager::FixedWritePass()
{
    RunFixedPass(false);
}

void AnimatorManager::StatePass()
{
    RunFramePass(true);
}

void AnimatorManager::WritePass()
{
    RunFramePass(false);
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return s_AnimatorManager;
}

// Does nothing if a manager exists, so repeated calls keep the current lists. The constructor
// installs the hooks.
void CreateAnimatorManager()
{
    if (s_AnimatorManager == nullptr)
        s_AnimatorManager = new AnimatorManager();
}

void DestroyAnimatorManager()
{
    delete s_AnimatorManager;
    // Makes the hooks do nothing from here on and lets CreateAnimatorManager build a new manager.
    s_AnimatorManager = nullptr;
}
