/*
 * Loads, stores and tears down a state-machine controller whose constant and binding set live in
 * one chained allocator, while clips, strings and behaviour ranges are ordinary members. Transfer
 * reads the constant before the clip list and checks the two together at the end; a constant that
 * fails is dropped and m_Controller stays null. AfterLoad then builds the binding set from the
 * constant and the clips, or does nothing more when there is no constant. Both pointers lead into
 * m_Allocator, so each path that releases the allocator has them null first.
 */
#include "Runtime/AnimatorStateMachines/AnimatorController.h"

#include "Runtime/AnimationData/Internal/StoredBlob.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstantCheck.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AnimatorController)

namespace
{
// Initialised by a lambda for its side effect: the class registration is handed over during static
// initialisation, and the bool only gives that call a place to run.
const bool s_AnimatorControllerProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{AnimatorController::kClassID, &AnimatorController::RegisterClass,
                                                     &AnimatorController::InitializeClass, nullptr,
                                                     &AnimatorController::CleanupClass});
    return true;
}();

constexpr int kAnimatorControllerVersion = 5;
constexpr TransferMetaFlags kNotEditableFlag = TransferMetaFlags(1);

// Without ORVEX_HAS_SAFE_READ_TRANSFER the type SafeReadTransfer is not named at all, so a build
// lacking that backend still compiles and the branches guarded by this test are discarded.
template <class TransferFunction> constexpr bool IsSafeReader()
{
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    return std::is_same_v<TransferFunction, SafeReadTransfer>;
#else
    return false;
#endif
}

// True for the backends that fill the object from stored data. The steps that clear, sort or check
// members around a read are compiled for these alone.
template <class TransferFunction> constexpr bool IsControllerReader()
{
    return IsSafeReader<TransferFunction>() || std::is_same_v<TransferFunction, StreamReadTransfer> ||
           std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}

// The behaviour entries of controllers stored before the ranges existed.
struct StateMachineBehaviourInfo
{
    PPtr<MonoBehaviour> m_Behaviour;
    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
};

// Passes a motion's change on to the controller's own users as a controller change. The cast holds
// because InitializeClass registers this handler for the controller's class ID.
void HandleMotionModified(Object* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->NotifyUsers(kDidModifyAnimatorController);
}

// Adapts the hook's reference parameter to the builder, which takes a pointer. The set comes from
// the caller's allocator, so the same allocator has to be given to ReleaseBindingSetHook.
mecanim::ControllerBindingSet* BuildBindingSetHook(const mecanim::ControllerConstant& constant,
                                                   const AnimationClipVector& clips,
                                                   mecanim::memory::Allocator& allocator)
{
    return mecanim::CreateControllerBindingSet(&constant, clips, allocator);
}

void ReleaseBindingSetHook(mecanim::ControllerBindingSet* set, mecanim::memory::Allocator& allocator)
{
    mecanim::DestroyControllerBindingSet(set, allocator);
}
} // namespace

namespace mecanim
{
template <class TransferFunction> void StateKey::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateID, "m_StateID");
    transfer.Transfer(m_LayerIndex, "m_LayerIndex");
}

template <class TransferFunction> void StateRange::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StartIndex, "m_StartIndex");
    transfer.Transfer(m_Count, "m_Count");
}

template <class TransferFunction> void StateMachineBehaviourVectorDescription::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
    transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    // Lookups are binary searches: pairs stored out of order are put in order once read.
    if constexpr (IsControllerReader<TransferFunction>())
        std::stable_sort(m_StateMachineBehaviourRanges.begin(), m_StateMachineBehaviourRanges.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The search gives the first entry whose key is not below the wanted one, so equality is tested
// afterwards: with keys (5,0) and (9,1), looking for (7,0) lands on (9,1) and returns null. Among
// equal keys the one stored first wins, as the sort after reading is stable. The result points
// into the vector and is invalid once the ranges change.
const StateRange* StateMachineBehaviourVectorDescription::Find(const StateKey& key) const
{
    auto found = std::lower_bound(m_StateMachineBehaviourRanges.begin(), m_StateMachineBehaviourRanges.end(), key,
                                  [](const auto& entry, const StateKey& k) { return entry.first < k; });
    return found != m_StateMachineBehaviourRanges.end() && found->first == key ? &found->second : nullptr;
}
} // namespace mecanim

AnimatorController::AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_AnimationClips(kMemDynamicArray),
      m_StateMachineBehaviours(kMemDynamicArray)
{
}

AnimatorController::~AnimatorController()
{
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_TOS.clear();
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.ReleaseAll();
    m_AnimationClips.clear();
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidModifyMotion, &HandleMotionModified, 0);
    // Override controllers build their own sets through these.
    SetBindingHooks(&BuildBindingSetHook, &ReleaseBindingSetHook);
}

// Puts the members back to their defaults, with the flag true again, but leaves m_ControllerSize
// at its last value.
void AnimatorController::Clear()
{
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.ReleaseAll();
    m_AnimationClips.clear();
    m_StateMachineBehaviours.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
    m_MultiThreadedStateMachine = true;
}

// Clearing comes first, so the getters already return a null constant and binding set while the
// base class does its part.
void AnimatorController::PrepareForDestroy()
{
    Clear();
    RuntimeAnimatorController::PrepareForDestroy();
}

// The guard on m_BindingSet makes a repeated call keep the set it has; a refused constant ends
// here without one.
void AnimatorController::AfterLoad(int mode)
{
    RuntimeAnimatorController::AfterLoad(mode);
    if (m_BindingSet != nullptr || m_Controller == nullptr)
        return;
    UpdateClipDependencies();
    // The set is allocated beside the constant it was built from, so a single ReleaseAll drops
    // both.
    m_BindingSet = mecanim::CreateControllerBindingSet(m_Controller, GetAnimationClips(), m_Allocator);
}

// An unknown ID gives an empty string, which the caller cannot tell from an ID stored with an
// empty text.
std::string AnimatorController::GetStringForID(uint32_t id)
{
    auto found = m_TOS.find(id);
    return found != m_TOS.end() ? std::string(found->second.c_str()) : std::string();
}

// Invalidates the earlier constant, its binding set and whatever else was taken from
// GetAllocator().
mecanim::ControllerConstant& AnimatorController::NewConstant()
{
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.ReleaseAll();
    m_Controller = m_Allocator.Construct<mecanim::ControllerConstant>();
    assert(m_Controller != nullptr);
    return *m_Controller;
}

uint32_t AnimatorController::MeasureConstantSize()
{
    return MeasureStoredBlobSize(m_Controller, m_Allocator, "m_Controller");
}

void AnimatorController::RefuseConstant()
{
    // snprintf cuts the text to 319 characters and a terminator, so a long asset name shortens the
    // message instead of overrunning the buffer.
    char text[320];
    std::snprintf(text, sizeof text,
                  "AnimatorController '%s': the stored controller constant (%u bytes) is corrupt or could not be "
                  "allocated; the controller keeps no constant",
                  GetName(), unsigned(m_ControllerSize));
    ErrorStringObject(text, GetInstanceID());
    m_BindingSet = nullptr;
    m_Controller = nullptr;
    m_Allocator.ReleaseAll();
}

// The backend type picks the path at compile time: remapping references passes the constant by, a
// type tree is described from a temporary default constant, and the other backends work on the
// real one.
template <class TransferFunction> bool AnimatorController::TransferConstant(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return true;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        auto prototype = std::make_unique<mecanim::ControllerConstant>();
        transfer.Transfer(*prototype, "m_Controller");
        return true;
    }
    else
    {
        mecanim::BlobAllocatorScope scope(&m_Allocator);
        bool trusted = true;
        if constexpr (IsControllerReader<TransferFunction>())
        {
            if (m_Controller == nullptr)
            {
                m_BindingSet = nullptr;
                m_Allocator.ReleaseAll();
                // m_ControllerSize must be read by now, which is why Transfer handles it before
                // the constant. A failed reservation does not stop the transfer; it only makes the
                // result false, and the constant is refused at the end.
                trusted = ReserveStoredBlob(transfer, m_Allocator, m_ControllerSize);
                m_Controller = m_Allocator.Construct<mecanim::ControllerConstant>();
            }
        }
        if (!TransferBlobRoot(transfer, m_Controller, "m_Controller"))
            trusted = false;
        return trusted && !scope.Failed();
    }
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kAnimatorControllerVersion);
    Super::Transfer(transfer);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    const bool constantRead = TransferConstant(transfer);
    // Reading starts from an empty table, so strings of an earlier load cannot remain beside the
    // new ones.
    if constexpr (IsControllerReader<TransferFunction>())
        m_TOS.clear();
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
    transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    if constexpr (IsSafeReader<TransferFunction>())
    {
        // Data up to version 4 kept behaviours wrapped in m_Behaviours entries; they are unwrapped
        // and appended to the current list. Version 5 data skips this.
        if (transfer.IsVersionAtMost(4))
        {
            std::vector<StateMachineBehaviourInfo> behaviours;
            transfer.Transfer(behaviours, "m_Behaviours");
            for (const StateMachineBehaviourInfo& info : behaviours)
                m_StateMachineBehaviours.push_back(info.m_Behaviour);
        }
    }
    transfer.Align();
    transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kNotEditableFlag);
    // The constant is checked once everything is read, against the clip list read after it.
    if constexpr (IsControllerReader<TransferFunction>())
    {
        // The order of the tests matters: the null test has to come before the constant is
        // dereferenced for the soundness check.
        if (!constantRead || m_Controller == nullptr ||
            !mecanim::IsControllerConstantSound(*m_Controller, uint32_t(m_AnimationClips.size())))
            RefuseConstant();
    }
}

ORVEX_IMPLEMENT_TRANSFER(AnimatorController)
