/*
 * Plays legacy animation clips on a game object and its children by writing blended curve values
 * straight into transforms and component fields. The player loop calls UpdateAnimationModule,
 * which walks one of two shared intrusive lists and hands each linked component the current time;
 * the component then advances its states, starts queued fades and samples if something has weight.
 * Sampling checks the cached bindings, rebuilds or resorts when m_DirtyFlags asks for it, blends
 * curve by curve and finally notifies the topmost animated transforms. States are built lazily
 * from the clip list at the first lookup, and the component owns them, including the clones made
 * for queued play. List membership depends on enabled state, visibility and having states, so
 * AddToManager must run again when one of these changes.
 */
#include "Runtime/AnimationData/Animation.h"

#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/AnimationData/AnimationWrapMode.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/AnimationStateNetworkProvider.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>

ORVEX_IMPLEMENT_OBJECT_CLASS(Animation)

namespace
{
// AfterLoad's mode for a component whose fields an animation has just written.
constexpr int kAnimatedFieldsAfterLoadMode = 16;
constexpr int kAnimationSerializeVersion = 3;
// RebuildCullingRenderers casts whatever component it finds under this ID to Renderer, so the ID
// must name a Renderer class.
constexpr int kAnimationRendererClassID = 25;
// A weight at or below this counts as zero: such a state neither triggers a sample nor takes up
// one of the active slots.
constexpr float kAnimationWeightEpsilon = 0.0001f;

// The module's two update lists: the frame's and the fixed step's.
Animation::ListNode s_UpdateList;
Animation::ListNode s_FixedUpdateList;

// An unused head has a null next and is made to point at itself, which is how an empty list looks.
// A head already in use is left alone, so callers may repeat this freely without losing linked
// components.
void InitListHead(Animation::ListNode& head)
{
    if (head.next == nullptr)
        head.prev = head.next = &head;
}

void EmptyAnimationModuleFunction() {}

void RegisterAnimationModule()
{
    // The module's callbacks have nothing to do: the animator installs its own hooks at start-up.
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&EmptyAnimationModuleFunction);
    table.perModule.Register(&EmptyAnimationModuleFunction);
    table.cleanup.Register(&EmptyAnimationModuleFunction);
}

// The initializer of this constant runs during static initialisation and does the registering as a
// side effect; the value itself carries no information.
const bool s_AnimationProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{Animation::kClassID, &Animation::RegisterClassWithRenames,
                          &Animation::InitializeClass, nullptr, &Animation::CleanupClass});
    ProvideStaticModuleRegistration("Animation", &RegisterAnimationModule);
    return true;
}();

// The legacy networking's access to the states.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Object& animation) override { return static_cast<Animation&>(animation).GetStateCount(); }
    void ReadStates(Object& object, AnimationStateNetworkRecord* records, int32_t count) override
    {
        auto& animation = static_cast<Animation&>(object);
        // Record i belongs to the state at index i at this moment. An index with no state leaves
        // its record untouched, so the caller must fill in defaults beforehand if it reads all of
        // them.
        for (int32_t i = 0; i < count; ++i)
            if (AnimationState* state = animation.GetStateAtIndex(i))
                records[i] = AnimationStateNetworkRecord{state->GetEnabled(), state->m_Weight, float(state->m_Time)};
    }
    void WriteStates(Object& object, const AnimationStateNetworkRecord* records, int32_t count) override
    {
        auto& animation = static_cast<Animation&>(object);
        // Indices follow the current order of m_AnimationStates, which SortStates can change, so
        // records must be written back in the order in which the states stand now. Records beyond
        // the last state are ignored.
        for (int32_t i = 0; i < count; ++i)
            if (AnimationState* state = animation.GetStateAtIndex(i))
            {
                state->SetEnabled(records[i].enabled);
                state->m_Weight = records[i].weight;
                state->SetTime(records[i].time);
            }
    }
};
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;

// One distinct curve while the bindings are built.
struct BindingKeyHash
{
    size_t operator()(const CurveKey& key) const { return key.hash; }
};
struct BindingKeyEqual
{
    bool operator()(const CurveKey& a, const CurveKey& b) const
    {
        // The cheap comparisons come first. Path and attribute are compared by content because
        // equal curves from different clips hold their strings at different addresses.
        return a.hash == b.hash && a.classID == b.classID && a.script == b.script &&
               std::strcmp(a.path, b.path) == 0 && std::strcmp(a.attribute, b.attribute) == 0;
    }
};
using BindingKeySet = std::unordered_map<CurveKey, int, BindingKeyHash, BindingKeyEqual>;

// The key borrows the characters of path instead of copying them, so the string must outlive the
// key and stay unchanged. RebuildBindings meets this by passing strings that live in the clips.
CurveKey MakeTransformKey(const std::string& path, const char* attribute)
{
    CurveKey key;
    key.path = path.c_str();
    key.classID = kTransformClassID;
    key.attribute = attribute;
    key.hash = ComputeCurveKeyHash(key.path, attribute);
    return key;
}

CurveKey MakeVectorKey(Vector3Curve& curve, const char* attribute)
{
    CurveKey key = MakeTransformKey(curve.path, attribute);
    // Position and scale curves of one path hash alike; the attribute tells them apart.
    return key;
}

CurveKey MakeFloatKey(FloatCurve& curve)
{
    CurveKey key;
    key.path = curve.path.c_str();
    key.classID = curve.classID;
    key.attribute = curve.attribute.c_str();
    key.script = PPtrDereference(curve.script.GetInstanceID());
    // Zero means not computed yet. The result is stored in the clip's own curve, so later rebinds
    // skip the string hashing; code that changes the path or attribute has to reset the hash to
    // zero.
    if (curve.hash == 0)
        curve.hash = ComputeCurveKeyHash(key.path, key.attribute);
    key.hash = curve.hash;
    return key;
}

// Compares prefixes only, so a name with a component suffix, such as m_LocalPosition.x, gives the
// same bit as the plain name. The bits are combined into the change mask that
// NotifyAnimatedTransforms sends.
uint32_t ChannelBits(const char* attribute)
{
    if (std::strncmp(attribute, "m_LocalPosition", 15) == 0)
        return 0x1;
    if (std::strncmp(attribute, "m_LocalRotation", 15) == 0)
        return 0x2;
    if (std::strncmp(attribute, "m_LocalScale", 12) == 0)
        return 0x8;
    return 0;
}

// The per-curve test used by BlendAllStates, where no state masks exist. It also guarantees a
// non-null table entry, which BlendCurve dereferences for each state that takes part.
bool TakesPartGenerally(const AnimationState& state, size_t curveIndex)
{
    return state.m_Clip != nullptr && state.GetEnabled() && state.m_Weight > kAnimationWeightEpsilon &&
           state.m_CurveTable != nullptr && state.m_CurveTable[curveIndex] != nullptr;
}
} // namespace

// A null next means the node is in no list, so unlinking twice is harmless. Both neighbours are
// joined before the node's own pointers are cleared.
void Animation::ListNode::Unlink()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

// Leaves any former list first, so a node is never in two lists. Given a list head as position, it
// appends at the tail: with A and B linked, inserting C before the head gives A, B, C.
void Animation::ListNode::InsertBefore(ListNode& position)
{
    Unlink();
    prev = position.prev;
    next = &position;
    position.prev->next = this;
    position.prev = this;
}

Animation::Animation(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The update lists link nodes, not components; this pointer leads the walk back from a node to
    // its component.
    m_ListNode.owner = this;
}

Animation::~Animation()
{
    // PrepareForDestroy (on the main thread) left nothing shared: only memory of our own remains.
    DeleteAllStates();
    FreeBoundCurves();
}

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimationSerializeVersion);
    // The two checks together select exactly version 2. The bool is read before the current
    // fields, and m_CullingType keeps the converted value if the data has no field of that name.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        if (transfer.IsVersionAtMost(2) && !transfer.IsVersionAtMost(1))
        {
            // Version 2 stored a visibility bool where the culling type is now.
            bool onlyIfVisible = false;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            m_CullingType = onlyIfVisible ? 1 : 0;
        }
    transfer.Transfer(m_Animation, "m_Animation", TransferMetaFlags(0x800));
    transfer.Transfer(m_Animations, "m_Animations", TransferMetaFlags(0x800));
    // A RemapPPtrTransfer visits object references only, so the plain values are skipped for it
    // and the clip references above are all it sees.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", TransferMetaFlags(0x800));
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        // The two bools before this take a byte each; aligning puts the following integer back on
        // its boundary. Moving a field across this point changes the serialized layout.
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        // Types 2 and 3 of older data watched renderers as type 1 does.
        if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
            m_CullingType = 1;
    }
}
ORVEX_IMPLEMENT_TRANSFER(Animation)

void Animation::RegisterClassWithRenames()
{
    RegisterClass();
}

// The list heads are set up before the step hook is installed, because UpdateAnimationModule and
// AddToManager work on them.
void Animation::InitializeClass()
{
    InitListHead(s_UpdateList);
    InitListHead(s_FixedUpdateList);
    AnimationClip::SetClipChangedCallback(&AnimationState::OnClipChanged);
    PlayerLoopHooks.AnimationStep = &Animation::UpdateAnimationModule;
    // The null check keeps a repeated initialisation from allocating a second provider and losing
    // the first.
    if (s_NetworkProvider == nullptr)
    {
        s_NetworkProvider = new AnimationStateNetworkProvider();
        SetAnimationStateNetworkProvider(s_NetworkProvider);
    }
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationClip::SetClipChangedCallback(nullptr);
    // Unregisters the provider only if it is still the installed one, and does so before the
    // delete, so that no registered pointer outlives the object.
    if (GetAnimationStateNetworkProvider() == s_NetworkProvider)
        SetAnimationStateNetworkProvider(nullptr);
    delete s_NetworkProvider;
    s_NetworkProvider = nullptr;
    // Each remaining node is unlinked properly instead of just resetting the head. Its pointers
    // become null, so a component destroyed later does not write into neighbours through its own
    // Unlink.
    for (Animation::ListNode* head : {&s_UpdateList, &s_FixedUpdateList})
        while (head->next != nullptr && head->next != head)
            head->next->Unlink();
    ClearBindingTypeTreeCache();
}

// Nodes do not record which list holds them, so this walks the fixed list and costs time in
// proportion to its length.
bool Animation::IsInFixedStepList() const
{
    if (!m_ListNode.IsLinked())
        return false;
    for (const ListNode* node = s_FixedUpdateList.next; node != nullptr && node != &s_FixedUpdateList;
         node = node->next)
        if (node == &m_ListNode)
            return true;
    return false;
}

// Runs one step: the fixed list during a fixed time step, the frame list otherwise. All components
// of a step receive the same time value, read once before the walk.
void Animation::UpdateAnimationModule()
{
    TimeManager* timeManager = GetTimeManagerPtr();
    const double time = GetAnimationCurrentTime();
    ListNode& list =
        timeManager != nullptr && timeManager->IsUsingFixedTimeStep() ? s_FixedUpdateList : s_UpdateList;
    InitListHead(list);
    if (list.next == &list)
        return;
    // Walk a detached copy: a component may leave or join a list while it updates.
    ListNode pending;
    // The local node takes over the head's place in the ring and the real head becomes empty. With
    // components A and B, pending now links to A and B, and list points at itself.
    pending.prev = list.prev;
    pending.next = list.next;
    pending.prev->next = &pending;
    pending.next->prev = &pending;
    list.prev = list.next = &list;
    while (pending.next != &pending)
    {
        ListNode* node = pending.next;
        // The component goes back into the real list before its update, so it may unlink or move
        // itself there. It also shrinks pending by one each round, which ends the loop and leaves
        // no node pointing at this stack variable.
        node->InsertBefore(list);
        node->owner->UpdateAnimation(time);
    }
}

void Animation::PrepareForDestroy()
{
    m_ListNode.Unlink();
    ClearCullingRenderers();
    // States are linked into their clips' lists and may hold script handles: both belong to the
    // main thread, where this runs, not to the thread that frees the object.
    DeleteAllStates();
    FreeBoundCurves();
    Behaviour::PrepareForDestroy();
}

void Animation::AfterLoad(int mode)
{
    Behaviour::AfterLoad(mode);
    ClearCullingRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
    // itself once it creates the states.
    if (m_CullingType == 1 && !m_AnimationStates.empty())
        RebuildCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    // The accepted bits add up to 13, so kAnimatedFieldsAfterLoadMode, which is 16, does not
    // match. Fields written by an animation therefore do not restart the default clip.
    if (m_PlayAutomatically && (mode & (0x1 | 0x4 | 0x8)) != 0 && gameObject != nullptr &&
        gameObject->IsActiveInHierarchy() && IsWorldPlaying())
        PlayDefaultAnimation(kStopAll);
}

// Bound curves hold raw pointers into their targets, so they are dropped here. The rebind flag
// must go with them: Sample returns early on an empty curve list and would otherwise never bind
// again.
void Animation::Deactivate(int mode)
{
    Stop();
    if (!m_BoundCurves.empty())
        FreeBoundCurves();
    m_DirtyFlags |= AnimationState::kDirtyRebind;
    Behaviour::Deactivate(mode);
}

// Works out membership from scratch: it unlinks first and links again only if the conditions still
// hold. It can thus be called after any change, and also serves to remove a component that no
// longer qualifies.
void Animation::AddToManager()
{
    m_ListNode.Unlink();
    InitListHead(s_UpdateList);
    InitListHead(s_FixedUpdateList);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (IsWorldPlaying())
    {
        // While playing, a culled component stays out of the list and costs nothing per frame.
        // Culling type 0 ignores visibility.
        if (!GetEnabled() || !(m_Visible || m_CullingType == 0) || m_AnimationStates.empty())
            return;
        m_ListNode.InsertBefore(m_AnimatePhysics ? s_FixedUpdateList : s_UpdateList);
    }
    else
        m_ListNode.InsertBefore(s_UpdateList);
}

void Animation::RemoveFromManager()
{
    m_ListNode.Unlink();
}

// --- States -------------------------------------------------------------------------------------

void Animation::DeleteAllStates()
{
    // m_Queue and m_ActiveStates hold raw pointers to these same states, so the queue and the
    // active count must be reset together with the deletion.
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    m_ActiveStateCount = 0;
    m_Queue.clear();
}

// Does nothing once states exist, so later edits to m_Animations are not picked up here until
// DeleteAllStates has run. The lookups by name, clip and index all pass through this first.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    m_AnimationStates.reserve(m_Animations.size());
    const double time = GetAnimationCurrentTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        auto* clip = static_cast<AnimationClip*>(PPtrDereferenceOrLoad(reference.GetInstanceID()));
        if (clip == nullptr)
            continue;
        // Skipped clips get no state, so an index into m_AnimationStates need not match the index
        // in m_Animations.
        if (!clip->IsLegacy())
        {
            char text[512];
            std::snprintf(
                text, sizeof(text),
                "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                clip->GetName(), GetName());
            LogMessage(text, 0, __FILE__, __LINE__, kLogWarning, clip->GetInstanceID());
            continue;
        }
        auto* state = new AnimationState();
        // A clip's own wrap mode wins; zero means unset and falls back to the component's.
        state->Init(clip->GetName(), clip, time, clip->m_WrapMode != 0 ? clip->m_WrapMode : m_WrapMode,
                    false);
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == 1)
        RebuildCullingRenderers();
    m_DirtyFlags |= AnimationState::kDirtyRebind;
    // AddToManager refuses a playing component that has no states, so it has to be asked again now
    // that some exist.
    AddToManager();
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->m_Name == name)
            return state;
    return nullptr;
}

AnimationState* Animation::FindStateWithClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->m_Clip == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_AnimationStates.size());
}

// Indices are not lasting handles: SortStates, cloning and the removal of finished clones all
// change them. An index out of range gives null.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= int(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[size_t(index)];
}

// Compares addresses only and never reads through state.
bool Animation::ContainsState(const AnimationState* state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state) != m_AnimationStates.end();
}

namespace
{
void LogStateNotFound(const std::string& name, int instanceID)
{
    std::string text =
        "The animation state " + name +
        " could not be played because it couldn't be found!\nPlease attach an animation clip with "
        "the name '" +
        name + "' or call this function only for existing animations.";
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, instanceID);
}

void LogStateNotAttached(const std::string& name, int instanceID)
{
    std::string text =
        "The animation state " + name +
        " could not be played because it is not attached to the animation component!\nYou have to "
        "provide an animation state that is attached to the same animation component.";
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, instanceID);
}
} // namespace

// The result is true even if no state has this name; that case shows only as a logged error.
bool Animation::Play(const std::string& name, int32_t playMode)
{
    if (playMode == kPlayQueuedMode)
        PlayQueued(name, 0.0f, kQueueCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::PlayState(AnimationState& state, int32_t playMode)
{
    if (playMode == kPlayQueuedMode)
        QueueCrossFade(state, 0.0f, kQueueCompleteOthers, kStopSameLayer);
    else
        CrossFadeState(state, 0.0f, playMode, true);
}

// Returns false if the default clip cannot be loaded or has no state, for instance because it is
// missing from m_Animations or was skipped as not legacy.
bool Animation::PlayDefaultAnimation(int32_t playMode)
{
    auto* clip = static_cast<AnimationClip*>(PPtrDereferenceOrLoad(m_Animation.GetInstanceID()));
    if (clip == nullptr)
        return false;
    AnimationState* state = FindStateWithClip(clip);
    if (state == nullptr)
    {
        LogMessage("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__,
                   kLogPlain, GetInstanceID());
        return false;
    }
    PlayState(*state, playMode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int32_t playMode)
{
    if (AnimationState* state = GetState(name))
        CrossFadeState(*state, fadeLength, playMode, true);
    else
        LogStateNotFound(name, GetInstanceID());
}

AnimationState* Animation::PlayQueued(const std::string& name, float fadeLength, int32_t queueMode,
                                      int32_t playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogStateNotFound(name, GetInstanceID());
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, playMode);
}

// Raises the target to full weight and takes the others to zero, either on the target's layer
// alone or, with kStopAll, on all layers. States on layers left out keep playing and blend by
// layer.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int32_t playMode, bool stopQueued)
{
    const bool allLayers = (playMode & kStopAll) != 0;
    bool found = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!allLayers && state->m_Layer != target.m_Layer)
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            // Fades of a millisecond or less switch at once, which also covers zero and negative
            // lengths.
            if (fadeLength <= 0.001f)
                state->SetWeightImmediate(1.0f, false);
            else
                state->FadeTo(1.0f, fadeLength, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fadeLength <= 0.001f)
        {
            state->Stop();
            state->m_Weight = 0.0f;
        }
        else
            state->FadeTo(0.0f, fadeLength, true);
    }
    if (stopQueued)
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->m_Layer == target.m_Layer)
            {
                m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
                // The dropped clone is only marked here. UpdateAnimation deletes it later, when it
                // can also purge the other lists that point to it.
                queued->Stop();
                queued->SetFlag(AnimationState::kAutoCleanup, true);
                queued->SetFlag(AnimationState::kPendingDestroy, true);
            }
            else
                ++i;
        }
    // The loop above touches only this component's own states, so a target from another component
    // is never enabled, although the states on its layer number have already been faded or stopped
    // here.
    if (!found)
        LogStateNotAttached(target.m_Name, GetInstanceID());
}

// Lets one clip play again while its source state is still running. The clone joins
// m_AnimationStates, so the component owns and frees it; callers only borrow the pointer.
AnimationState* Animation::CloneState(AnimationState& source)
{
    auto* clone = new AnimationState();
    clone->Init(source.m_Name + " - Queued Clone", source.m_Clip, GetAnimationCurrentTime(),
                source.m_WrapMode, true);
    clone->m_ParentName = source.m_Name;
    clone->m_Layer = source.m_Layer;
    // The source's table serves the clone: no rebinding is needed.
    clone->ShareCurveTable(source);
    // Clears what Init marked dirty, since UpdateAnimation would merge those bits into
    // m_DirtyFlags and force a rebind that the shared table makes unnecessary.
    clone->m_DirtyMask = 0;
    m_AnimationStates.push_back(clone);
    // The clone was appended at the end, whatever its layer, so the order has to be restored
    // before the next blend.
    m_DirtyFlags |= AnimationState::kDirtyResort;
    return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int32_t queueMode,
                                          int32_t playMode)
{
    if (!ContainsState(&state))
    {
        LogStateNotAttached(state.m_Name, GetInstanceID());
        return nullptr;
    }
    AnimationState* clone = CloneState(state);
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    // In any mode but kQueueCompleteOthers the clone starts now and matching queued entries are
    // dropped. Otherwise it waits in m_Queue until ProcessQueue finds the playing states close
    // enough to their end.
    if (queueMode != kQueueCompleteOthers)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    m_Queue.clear();
}

bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name)
{
    if (AnimationState* state = GetState(name); state != nullptr && state->GetEnabled())
        return true;
    // Queued clones carry names such as "Walk - Queued Clone", so the lookup by name misses them.
    // The parent name makes a question about Walk cover its clones too.
    for (const AnimationState* state : m_AnimationStates)
        if (state->HasFlag(AnimationState::kIsClone) && state->m_ParentName == name && state->GetEnabled())
            return true;
    return false;
}

// --- Update -------------------------------------------------------------------------------------

void Animation::ProcessQueue(bool& needsSample)
{
    // With no enabled state the remaining time is zero, so a waiting entry starts at once, even
    // with a fade length of zero.
    constexpr float kNoEnabledState = 0.0f;
    // A negative value means not computed yet. Real results start from zero and cannot be
    // negative, so the two caches need no extra flag.
    float allLayers = -1.0f;
    float oneLayer = -1.0f;
    int oneLayerFor = 0;
    auto remainingTime = [this](bool all, int layer)
    {
        float longest = kNoEnabledState;
        for (const AnimationState* state : m_AnimationStates)
        {
            if (!state->GetEnabled() || (!all && state->m_Layer != layer))
                continue;
            // Looping and other repeating modes never end by themselves, so infinity holds the
            // queue back until such a state is disabled.
            const float remaining = state->m_WrapMode == kWrapDefault || state->m_WrapMode == kWrapOnce
                                        ? state->m_ClipStop - float(state->m_Time)
                                        : std::numeric_limits<float>::infinity();
            longest = std::max(longest, remaining);
        }
        return longest;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        QueuedAnimation& entry = m_Queue[i];
        float remaining;
        if (entry.playMode == kStopAll)
        {
            if (allLayers < 0.0f)
                allLayers = remainingTime(true, 0);
            remaining = allLayers;
        }
        else
        {
            if (oneLayer < 0.0f || oneLayerFor != entry.state->m_Layer)
            {
                oneLayer = remainingTime(false, entry.state->m_Layer);
                oneLayerFor = entry.state->m_Layer;
            }
            remaining = oneLayer;
        }
        // Starts the fade early enough to overlap the end of the old clip. With a clip stop of
        // 2.0, a time of 1.8 and a fade of 0.3, 0.2 remain and the entry starts; with a fade of
        // 0.1 it waits.
        if (remaining <= entry.fadeLength)
        {
            // Copied first because entry refers into m_Queue and the erase below invalidates it.
            // The index stays put, as the next entry moves into this slot.
            const QueuedAnimation started = entry;
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            CrossFadeState(*started.state, started.fadeLength, started.playMode, false);
            needsSample = true;
            // The started clone is now enabled and changes the remaining times. Recomputing them
            // makes a second entry on the same layer wait for this one instead of starting in the
            // same pass.
            allLayers = oneLayer = -1.0f;
        }
        else
            ++i;
    }
}

// Advances all states first, then the queue, and samples at most once at the end, so the pose
// reflects the whole step. A component without any weighted or just finished state skips sampling.
void Animation::UpdateAnimation(double time)
{
    std::vector<AnimationState*> stopped;
    stopped.reserve(m_AnimationStates.size());
    bool needsSample = false;
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        if (state->GetEnabled())
        {
            if (state->AdvanceTime(time, *this) && !state->HasFlag(AnimationState::kPendingDestroy))
                stopped.push_back(state);
        }
        if (state->m_Clip != nullptr && state->GetEnabled() && state->m_Weight > kAnimationWeightEpsilon)
            needsSample = true;
        // Collects each state's dirty bits before a possible deletion, so a change made to the
        // state still reaches Sample.
        m_DirtyFlags |= state->m_DirtyMask;
        state->m_DirtyMask = 0;
        if (state->HasFlag(AnimationState::kPendingDestroy))
        {
            // Both the queue and the stopped list may still point at this state, so it is taken
            // out of them before it is freed.
            m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                         [state](const QueuedAnimation& q) { return q.state == state; }),
                          m_Queue.end());
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            delete state;
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
            m_DirtyFlags |= AnimationState::kDirtyResort;
            // Forces UpdateActiveStates to rebuild its list. A new state could be allocated at the
            // freed address and would otherwise pass its pointer comparison as unchanged.
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    ProcessQueue(needsSample);
    // Gives states that ended in this step one more sample, so their last values are written
    // before EndFinalSample closes them. Both calls must surround the same Sample.
    for (AnimationState* state : stopped)
        state->PrepareFinalSample();
    if (!stopped.empty())
        needsSample = true;
    if (!needsSample)
        return;
    Sample();
    for (AnimationState* state : stopped)
        state->EndFinalSample();
}

// Puts higher layers first and, within a layer, names in descending order, so Run comes before
// Idle. The active count is reset because the bits in the state masks stand for positions in this
// order.
void Animation::SortStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(),
              [](const AnimationState* a, const AnimationState* b)
              {
                  if (a->m_Layer != b->m_Layer)
                      return a->m_Layer > b->m_Layer;
                  return a->m_Name > b->m_Name;
              });
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~uint32_t(AnimationState::kDirtyResort);
}

// --- Culling ------------------------------------------------------------------------------------

void Animation::OnRendererEvent(void* userData, Object* renderer, int eventCode)
{
    auto* self = static_cast<Animation*>(userData);
    if (eventCode == kBecameVisibleEvent)
        self->SetVisible(true);
    else if (eventCode == kBecameInvisibleEvent)
    {
        // One renderer going out of view is not enough: the component stays visible as long as at
        // least one watched renderer is.
        bool any = false;
        for (Object* watched : self->m_CullingRenderers)
            any = any || static_cast<Renderer*>(watched)->IsVisible();
        self->SetVisible(any);
    }
    else if (eventCode == kWillDestroyEvent)
    {
        auto& list = self->m_CullingRenderers;
        auto found = std::find(list.begin(), list.end(), renderer);
        // The last entry fills the gap, as the order of the list does not matter. Removing the
        // dying renderer keeps ClearCullingRenderers from using its pointer later.
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
    }
}

// The callbacks carry this component as raw user data, so they must be removed before the
// component goes away or the list is rebuilt.
void Animation::ClearCullingRenderers()
{
    for (Object* renderer : m_CullingRenderers)
        Object::RemoveEventCallback(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// Walks the whole hierarchy below the component with an explicit stack and watches one renderer
// per game object. Without a transform it leaves m_Visible as it was.
void Animation::RebuildCullingRenderers()
{
    ClearCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (root == nullptr)
        return;
    bool visible = false;
    std::vector<Transform*> pending{root};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (Component* renderer = owner->QueryComponentByClassID(kAnimationRendererClassID))
            {
                m_CullingRenderers.push_back(renderer);
                Object::AddEventCallback(renderer, &Animation::OnRendererEvent, this);
                visible = visible || static_cast<Renderer*>(static_cast<Object*>(renderer))->IsVisible();
            }
        // Children in order: pushed in reverse onto the stack.
        for (size_t i = transform->GetChildrenCount(); i-- > 0;)
            pending.push_back(&transform->GetChild(i));
    }
    m_Visible = visible;
}

// Outside play mode only the flag is kept, since AddToManager looks at visibility only while the
// world is playing.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    const bool wasListed = m_ListNode.IsLinked();
    AddToManager();
    // A component that just came back into the list missed its updates while culled. Updating now
    // brings the pose to the current time instead of showing the old one until the next step.
    if (!wasListed && m_ListNode.IsLinked())
        UpdateAnimation(GetAnimationCurrentTime());
}

// --- Sampling -----------------------------------------------------------------------------------

void Animation::FreeBoundCurves()
{
    m_BoundCurves.clear();
    m_AnimatedRoots.clear();
    m_AnimatedChannels = 0;
    m_ActiveStateCount = 0;
}

// The bound records point directly into the memory of their targets. If one target is no longer
// the object found under its ID, all bindings are dropped and the rebind flag makes Sample rebuild
// them right away.
void Animation::ValidateBindings()
{
    for (const BoundCurveRecord& curve : m_BoundCurves)
    {
        // Records that never found a target have nothing to check; they would otherwise be
        // compared on each sample for no gain.
        if (curve.targetInstanceID == 0 && curve.targetObject == nullptr)
            continue;
        if (FindObjectInMemory(curve.targetInstanceID) != curve.targetObject)
        {
            FreeBoundCurves();
            m_DirtyFlags |= AnimationState::kDirtyRebind;
            return;
        }
    }
}

// Works in three passes: collect the distinct curves of all clips, bind each to its target, then
// give each state a table from curve index to its own curve. If two clips move the position of
// path Arm, both share one record, and each state's table points to its own clip's curve there.
void Animation::RebuildBindings()
{
    BindingKeySet keys;
    std::vector<CurveKey> ordered;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    auto add = [&](const CurveKey& key)
    {
        // The map value is the curve's index in ordered, fixed at the first sighting; later
        // duplicates change nothing.
        if (keys.emplace(key, int(ordered.size())).second)
            ordered.push_back(key);
    };
    if (root != nullptr)
        for (AnimationState* state : m_AnimationStates)
        {
            AnimationClip* clip = state->m_Clip;
            if (clip == nullptr)
                continue;
            for (QuaternionCurve& curve : clip->m_RotationCurves)
                add(MakeTransformKey(curve.path, "m_LocalRotation"));
            for (Vector3Curve& curve : clip->m_PositionCurves)
                add(MakeVectorKey(curve, "m_LocalPosition"));
            for (Vector3Curve& curve : clip->m_ScaleCurves)
                add(MakeVectorKey(curve, "m_LocalScale"));
            for (FloatCurve& curve : clip->m_FloatCurves)
                add(MakeFloatKey(curve));
        }

    m_BoundCurves.assign(ordered.size(), BoundCurveRecord());
    m_AnimatedRoots.clear();
    m_AnimatedChannels = 0;
    std::vector<Transform*> animated;
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        BoundCurveRecord& record = m_BoundCurves[i];
        // Dereferencing root is fine here because ordered stays empty without one. A curve that
        // fails to bind keeps its slot, since the state tables are indexed by position in ordered.
        if (!BindCurveKey(GetBindingTypeTreeCache(), ordered[i], record, *root))
            continue;
        const uint32_t kind = BindKind(record.bindType);
        if (kind >= kBindTransformPosition && kind <= kBindTransformScale)
        {
            animated.push_back(static_cast<Transform*>(record.targetObject));
            m_AnimatedChannels |= ChannelBits(ordered[i].attribute);
        }
    }
    // The top-most animated transforms, depth first from the component's own.
    if (root != nullptr && !animated.empty())
    {
        std::vector<Transform*> pending{root};
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            // Children of an animated transform are not visited, so one entry stands for its whole
            // subtree and nested animated transforms are not notified separately.
            if (std::find(animated.begin(), animated.end(), transform) != animated.end())
            {
                m_AnimatedRoots.push_back(transform);
                continue;
            }
            for (size_t c = transform->GetChildrenCount(); c-- > 0;)
                pending.push_back(&transform->GetChild(c));
        }
    }

    for (AnimationState* state : m_AnimationStates)
    {
        state->AllocateCurveTable(ordered.size());
        AnimationClip* clip = state->m_Clip;
        if (clip == nullptr || ordered.empty())
            continue;
        auto link = [&](const CurveKey& key, const void* curve, int keyCount)
        {
            // A curve without keys has no value to give, so its entry stays unset and the state
            // takes no part in blending that curve.
            if (keyCount == 0)
                return;
            auto found = keys.find(key);
            if (found != keys.end())
                state->m_CurveTable[found->second] = curve;
        };
        for (QuaternionCurve& curve : clip->m_RotationCurves)
            link(MakeTransformKey(curve.path, "m_LocalRotation"), &curve, curve.curve.GetKeyCount());
        for (Vector3Curve& curve : clip->m_PositionCurves)
            link(MakeVectorKey(curve, "m_LocalPosition"), &curve, curve.curve.GetKeyCount());
        for (Vector3Curve& curve : clip->m_ScaleCurves)
            link(MakeVectorKey(curve, "m_LocalScale"), &curve, curve.curve.GetKeyCount());
        for (FloatCurve& curve : clip->m_FloatCurves)
            link(MakeFloatKey(curve), &curve, curve.curve.GetKeyCount());
    }
    // The old masks described the previous records, so the next UpdateActiveStates has to fill
    // them again.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~uint32_t(AnimationState::kDirtyRebind);
}

// Picks the states that count now and stores in each curve a mask of those that drive it. Returns
// false if there are too many for the fixed array, which sends Sample to BlendAllStates.
bool Animation::UpdateActiveStates()
{
    AnimationState* taken[kMaxActiveStates];
    int count = 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->m_Clip == nullptr || !state->GetEnabled() || state->m_Weight <= kAnimationWeightEpsilon)
            continue;
        // Leaves before m_ActiveStates or the masks are touched, so the earlier selection stays
        // consistent and can be reused if the same states are active again.
        if (count == kMaxActiveStates)
            return false;
        taken[count++] = state;
    }
    // The usual case from one frame to the next: with the same states in the same order, the masks
    // still hold and the pass over all curves is saved.
    if (count == m_ActiveStateCount && std::equal(taken, taken + count, m_ActiveStates))
        return true;
    std::copy(taken, taken + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        // Bit k stands for taken[k], so kMaxActiveStates must not exceed 32. If the first and
        // third active states have this curve, the mask is 5.
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
            if (taken[k]->m_CurveTable != nullptr && taken[k]->m_CurveTable[j] != nullptr)
                mask |= 1u << k;
        m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

// Blends one curve over all states that take part and writes the result to the bound target. If no
// state adds a value, the target keeps what it had. The lastFieldTarget reference carries over
// between calls so that AfterLoad can be delayed.
void Animation::BlendCurve(size_t curveIndex, AnimationState* const* states, int count, const float* weights,
                           const uint8_t* takesPart, bool generalPath, Object*& lastFieldTarget)
{
    BoundCurveRecord& record = m_BoundCurves[curveIndex];
    const uint32_t kind = BindKind(record.bindType);
    if (kind == kUnbound)
        return;
    auto adds = [&](int k)
    { return takesPart[k] != 0 && (!generalPath || weights[k] > kAnimationWeightEpsilon); };
    bool any = false;
    if (kind == kBindTransformPosition || kind == kBindTransformScale)
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < count; ++k)
            if (adds(k))
            {
                auto* curve = const_cast<Vector3Curve*>(
                    static_cast<const Vector3Curve*>(states[k]->m_CurveTable[curveIndex]));
                // A plain weighted sum, not divided by the total weight. Values 2 and 6 with
                // weights 0.75 and 0.25 give 3.
                sum = sum + curve->curve.Evaluate(states[k]->m_WrappedTime) * weights[k];
                any = true;
            }
        if (!any)
            return;
        *static_cast<Vector3f*>(record.targetPtr) = sum;
        if (kind == kBindTransformScale)
            static_cast<Transform*>(record.targetObject)->UpdateScaleFlags();
        return;
    }
    if (kind == kBindTransformRotation)
    {
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int k = 0; k < count; ++k)
            if (adds(k))
            {
                auto* curve = const_cast<QuaternionCurve*>(
                    static_cast<const QuaternionCurve*>(states[k]->m_CurveTable[curveIndex]));
                Quaternionf q = curve->curve.EvaluateClamp(states[k]->m_WrappedTime);
                // Sign-aligned so q and -q add up instead of cancelling.
                if (Dot(q, sum) < 0.0f)
                    q = q * -1.0f;
                q = q * weights[k];
                sum = Quaternionf(sum.x + q.x, sum.y + q.y, sum.z + q.z, sum.w + q.w);
                any = true;
            }
        if (!any)
            return;
        // A weighted sum of rotations is not of unit length. Half identity and half a 180 degree
        // turn about z add up to (0, 0, 0.5, 0.5) with length 0.707, which scales to a 90 degree
        // turn. A sum close to zero has no direction, so identity is used.
        const float length = std::sqrt(Dot(sum, sum));
        *static_cast<Quaternionf*>(record.targetPtr) =
            length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : sum * (1.0f / length);
        return;
    }
    float value = 0.0f;
    for (int k = 0; k < count; ++k)
        if (adds(k))
        {
            auto* curve =
                const_cast<FloatCurve*>(static_cast<const FloatCurve*>(states[k]->m_CurveTable[curveIndex]));
            value += curve->curve.EvaluateClamp(states[k]->m_WrappedTime) * weights[k];
            any = true;
        }
    if (!any)
        return;
    if (kind == kBindFloat || kind == kBindFloatToBool)
    {
        // A component applies its new field values in AfterLoad; the animation mode lets a script
        // hear of them (OnDidApplyAnimationProperties), as the animator's values do.
        if (lastFieldTarget != nullptr && lastFieldTarget != record.targetObject)
            lastFieldTarget->AfterLoad(kAnimatedFieldsAfterLoadMode);
        lastFieldTarget = record.targetObject;
    }
    SetBoundFloatValue(record, value);
}

void Animation::BlendActiveStates()
{
    float weights[kMaxActiveStates];
    uint8_t takesPart[kMaxActiveStates];
    uint32_t previousMask = 0;
    bool haveWeights = false;
    Object* lastFieldTarget = nullptr;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const uint32_t mask = m_BoundCurves[j].stateMask;
        // Weights depend on which states take part, so they are reused while neighbouring curves
        // have the same mask. The haveWeights flag is needed because the first mask may be zero,
        // just like the initial previousMask.
        if (!haveWeights || mask != previousMask)
        {
            for (int k = 0; k < m_ActiveStateCount; ++k)
                takesPart[k] = (mask >> k) & 1u;
            CalculateLegacyWeights(m_ActiveStates, m_ActiveStateCount, takesPart, weights);
            previousMask = mask;
            haveWeights = true;
        }
        BlendCurve(j, m_ActiveStates, m_ActiveStateCount, weights, takesPart, false, lastFieldTarget);
    }
    // BlendCurve calls AfterLoad for a component only when a curve of another one follows, so the
    // last component still has its call due here.
    if (lastFieldTarget != nullptr)
        lastFieldTarget->AfterLoad(kAnimatedFieldsAfterLoadMode);
}

// The slower path for more active states than the fixed arrays hold. It tests each state for each
// curve and computes the weights anew each time, without using the masks.
void Animation::BlendAllStates()
{
    const int count = int(m_AnimationStates.size());
    std::vector<float> weights(static_cast<size_t>(count));
    std::vector<uint8_t> takesPart(static_cast<size_t>(count));
    Object* lastFieldTarget = nullptr;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        for (int k = 0; k < count; ++k)
            takesPart[size_t(k)] = TakesPartGenerally(*m_AnimationStates[size_t(k)], j) ? 1 : 0;
        CalculateLegacyWeights(m_AnimationStates.data(), count, takesPart.data(), weights.data());
        BlendCurve(j, m_AnimationStates.data(), count, weights.data(), takesPart.data(), true,
                   lastFieldTarget);
    }
    if (lastFieldTarget != nullptr)
        lastFieldTarget->AfterLoad(kAnimatedFieldsAfterLoadMode);
}

// BlendCurve writes transform values directly into memory, so this must follow the blending to let
// others know. Position and rotation curves with m_AnimatePhysics set give the mask 0x13.
void Animation::NotifyAnimatedTransforms()
{
    const int mask = int(m_AnimatedChannels | (m_AnimatePhysics ? 0x10u : 0u));
    for (Transform* transform : m_AnimatedRoots)
        transform->SendTransformChanged(mask);
}

// The order matters: validation may request a rebind, and both rebinding and sorting reset the
// active count that UpdateActiveStates relies on to refresh its masks.
void Animation::Sample()
{
    ValidateBindings();
    if ((m_DirtyFlags & AnimationState::kDirtyRebind) != 0)
        RebuildBindings();
    if ((m_DirtyFlags & AnimationState::kDirtyResort) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    if (UpdateActiveStates())
    {
        if (m_ActiveStateCount != 0)
            BlendActiveStates();
    }
    else
        BlendAllStates();
    NotifyAnimatedTransforms();
}
