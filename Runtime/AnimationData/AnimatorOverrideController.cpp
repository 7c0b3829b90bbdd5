/*
 * Answers controller queries by forwarding them to the base that GetBase resolves, and substitutes
 * clips from m_Clips in the lists it hands out. Bindings are built on demand by
 * GetControllerBindingSet and dropped when the base or a clip reports a change, so the next
 * request builds them afresh. m_ControllerNode keeps this object on its base's user list, which is
 * the route by which the base's change message arrives. That link is made after a load or in
 * SetController and cleared before destruction.
 */
#include "Runtime/AnimationData/AnimatorOverrideController.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(AnimatorOverrideController)

namespace
{
// The bool exists for its initializer, which provides the class registration during static
// initialization without an explicit call.
const bool s_OverrideControllerProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{AnimatorOverrideController::kClassID,
                                                     &AnimatorOverrideController::RegisterClass,
                                                     &AnimatorOverrideController::InitializeClass, nullptr,
                                                     &AnimatorOverrideController::CleanupClass});
    return true;
}();

// The base's list when there is no base.
const AnimationClipVector s_NoBaseClips;

void HandleControllerModified(Object* receiver, int, MessageData&)
{
    // The cast holds because InitializeClass registers this handler under this class's own ID.
    static_cast<AnimatorOverrideController*>(receiver)->OnBaseControllerChanged();
}

void HandleMotionModified(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->OnClipChanged();
}
} // namespace

template <class TransferFunction> void AnimationClipOverride::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_OriginalClip, "m_OriginalClip");
    transfer.Transfer(m_OverrideClip, "m_OverrideClip");
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_BindingsAllocator(label, kAllocateOptionReturnNullIfOutOfMemory), m_ControllerNode(this), m_ClipCache(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Must run here, while the member m_BindingsAllocator still exists, because the release hook
    // takes it. A virtual call in a destructor reaches this class's version, not one from a
    // derived class.
    FreeAnimationSetBindings();
}

void AnimatorOverrideController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &HandleControllerModified, 0);
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleMotionModified, 0);
}

void AnimatorOverrideController::PrepareForDestroy()
{
    // Leaves the base's user list first, so a later change of the base does not reach an object
    // that is being destroyed.
    m_ControllerNode.Clear();
    RuntimeAnimatorController::PrepareForDestroy();
}

void AnimatorOverrideController::AfterLoad(int mode)
{
    RuntimeAnimatorController::AfterLoad(mode);
    if (RuntimeAnimatorController* base = GetBase())
        m_ControllerNode.SetTarget(base->GetUserList());
    else
        m_ControllerNode.Clear();
    // Users are told once the link has been settled, so a handler that queries this object finds
    // it already attached to its base.
    NotifyUsers(kDidModifyAnimatorController);
}

void AnimatorOverrideController::SetController(PPtr<RuntimeAnimatorController> controller)
{
    m_Controller = controller;
    // The bindings were made from the old base's constant. They go before the notification below,
    // so a user that asks for bindings in its handler gets ones built for the new base.
    FreeAnimationSetBindings();
    if (RuntimeAnimatorController* base = GetBase())
        m_ControllerNode.SetTarget(base->GetUserList());
    else
        m_ControllerNode.Clear();
    NotifyUsers(kDidModifyAnimatorController);
}

RuntimeAnimatorController* AnimatorOverrideController::GetBase() const
{
    RuntimeAnimatorController* base = DereferenceAs<RuntimeAnimatorController>(m_Controller.GetInstanceID());
    // Overrides whose bases lead back round (damaged or hand-made data) would forward every call
    // round the ring until the stack runs out: a chain with a cycle has no base.
    std::vector<const RuntimeAnimatorController*> visited{this};
    for (const RuntimeAnimatorController* step = base; step != nullptr;)
    {
        // With A over B over A, a call on A starts with A visited, steps to B, meets A again and
        // returns null. A ring further down, such as A over B over C over B, is caught the same
        // way.
        if (std::find(visited.begin(), visited.end(), step) != visited.end())
            return nullptr;
        visited.push_back(step);
        const auto* over = dynamic_cast<const AnimatorOverrideController*>(step);
        // A controller that is not an override has no base of its own and ends the walk.
        step = over != nullptr ? DereferenceAs<RuntimeAnimatorController>(over->m_Controller.GetInstanceID())
                               : nullptr;
    }
    // This is the immediate base, not the end of the chain; an override in between applies its own
    // replacements when it is asked.
    return base;
}

const mecanim::ControllerConstant* AnimatorOverrideController::GetControllerConstant()
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->GetControllerConstant() : nullptr;
}

mecanim::ControllerBindingSet* AnimatorOverrideController::GetControllerBindingSet()
{
    // The result can still be null after the build, when there is no base constant or no build
    // hook. The next call then tries again.
    if (m_Bindings == nullptr)
        BuildAnimationSetBindings();
    return m_Bindings;
}

// The output keeps the length and order of the base's list, so entry i is the base's clip i or its
// replacement. Without a base the list is empty.
void AnimatorOverrideController::BuildClipList(AnimationClipVector& out, bool checkOverride)
{
    RuntimeAnimatorController* base = GetBase();
    const AnimationClipVector& input = base ? base->GetAnimationClips() : s_NoBaseClips;
    out.clear();
    out.reserve(input.size());
    for (const PPtr<AnimationClip>& clip : input)
    {
        PPtr<AnimationClip> chosen = clip;
        for (const AnimationClipOverride& pair : m_Clips)
        {
            if (pair.m_OriginalClip != clip)
                continue;
            // With base clips A and B and a pair that replaces A by an X that does not resolve,
            // the checked list is A, B and the unchecked one X, B.
            if (!checkOverride || DereferenceAs<AnimationClip>(pair.m_OverrideClip.GetInstanceID()) != nullptr)
                chosen = pair.m_OverrideClip;
            // The first pair for a clip decides even when its override was rejected; a later pair
            // for the same clip is not consulted.
            break;
        }
        out.push_back(chosen);
    }
}

const AnimationClipVector& AnimatorOverrideController::GetAnimationClips()
{
    AnimationClipVector list(m_ClipCache.label());
    BuildClipList(list, true);
    // Callers receive a reference to this cache, and the next call replaces its contents, so
    // iterators into the list must not be kept across calls.
    m_ClipCache = std::move(list);
    return m_ClipCache;
}

AnimationClipVector AnimatorOverrideController::CollectAnimationClips()
{
    // Builds a separate list and leaves m_ClipCache alone, so references from GetAnimationClips
    // are not disturbed.
    AnimationClipVector list(m_ClipCache.label());
    BuildClipList(list, false);
    return list;
}

std::string AnimatorOverrideController::GetStringForID(uint32_t id)
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->GetStringForID(id) : std::string();
}

const dynamic_array<PPtr<MonoBehaviour>>* AnimatorOverrideController::GetStateMachineBehaviours()
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->GetStateMachineBehaviours() : nullptr;
}

const mecanim::StateMachineBehaviourVectorDescription*
AnimatorOverrideController::GetStateMachineBehaviourVectorDescription()
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->GetStateMachineBehaviourVectorDescription() : nullptr;
}

bool AnimatorOverrideController::IsMultiThreadedStateMachine()
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->IsMultiThreadedStateMachine() : false;
}

mecanim::ControllerConstant* AnimatorOverrideController::BuildControllerForClip(AnimationClip* clip,
                                                                                mecanim::memory::Allocator& allocator)
{
    RuntimeAnimatorController* base = GetBase();
    return base ? base->BuildControllerForClip(clip, allocator) : nullptr;
}

void AnimatorOverrideController::BuildAnimationSetBindings()
{
    // Releasing first lets this be called again over existing bindings, and leaves m_Bindings null
    // on the early return below.
    FreeAnimationSetBindings();
    RuntimeAnimatorController* base = GetBase();
    const mecanim::ControllerConstant* constant = base ? base->GetControllerConstant() : nullptr;
    if (constant == nullptr)
        return;
    UpdateClipDependencies();
    // The base's constant is combined with this object's own clip list, which is how the
    // replacements get into the bindings.
    if (BuildBindingsFunction build = GetBuildBindingsHook())
        m_Bindings = build(*constant, GetAnimationClips(), m_BindingsAllocator);
}

void AnimatorOverrideController::FreeAnimationSetBindings()
{
    if (m_Bindings != nullptr)
    {
        if (ReleaseBindingsFunction release = GetReleaseBindingsHook())
            release(m_Bindings, m_BindingsAllocator);
    }
    // Null means not built, and is what makes GetControllerBindingSet build again.
    m_Bindings = nullptr;
}

void AnimatorOverrideController::OnBaseControllerChanged()
{
    FreeAnimationSetBindings();
    // Links made before a ring closed still pass the message round it: it goes round once.
    if (m_PassingChangeOn)
        return;
    // In a ring of A and B, A notifies B, B notifies A, and A finds the flag set and stops.
    m_PassingChangeOn = true;
    NotifyUsers(kDidModifyAnimatorController);
    m_PassingChangeOn = false;
}

void AnimatorOverrideController::OnClipChanged()
{
    // Unlike a base change, this is not passed on to the users from here.
    FreeAnimationSetBindings();
}

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, so changing it changes the data
    // layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

ORVEX_IMPLEMENT_TRANSFER(AnimatorOverrideController)
