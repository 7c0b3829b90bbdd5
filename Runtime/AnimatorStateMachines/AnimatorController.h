#pragma once
// The state-machine controller asset (class 91): one compiled controller constant in its own
// allocator, the clips its leaves play, the texts behind its name IDs, its state machine
// behaviours with their per-state ranges, and whether its machines may run in the jobs.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimationData/RuntimeAnimatorController.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/PlatformServices/TempString.h"

#include <map>
#include <utility>
#include <vector>

namespace mecanim
{
// A state by its full path ID and layer, or a state machine by its path ID with layer 0.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = 0;
    static const char* GetTypeString() { return "StateKey"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The state ID unsigned first, then the layer signed.
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    bool operator==(const StateKey& other) const
    {
        return m_StateID == other.m_StateID && m_LayerIndex == other.m_LayerIndex;
    }
};

// A run of behaviour indices.
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
    static const char* GetTypeString() { return "StateRange"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Pairs in ascending key order, stored as a map.
struct StateRangeVector : std::vector<std::pair<StateKey, StateRange>>
{
};

struct StateMachineBehaviourVectorDescription
{
    StateMachineBehaviourVectorDescription() : m_StateMachineBehaviourIndices(kMemDynamicArray) {}

    StateRangeVector m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;
    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The range of key; null when the state has no behaviours.
    const StateRange* Find(const StateKey& key) const;
};
} // namespace mecanim

template <>
struct SerializeTraits<mecanim::StateRangeVector> : SerializeTraitsForSequence<mecanim::StateRangeVector>
{
    static const char* GetTypeString(const mecanim::StateRangeVector* = nullptr) { return "map"; }
    static constexpr bool MightContainPPtr() { return false; }
};

class AnimatorController : public RuntimeAnimatorController
{
    ORVEX_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController, 91, false)
    ORVEX_DECLARE_TRANSFER
public:
    using StringTable = std::map<uint32_t, LabelledString<kMemString>>;

    AnimatorController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();
    static void CleanupClass() {}

    // Clears the controller, then tells its users and forgets them.
    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override {}

    const mecanim::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    // Null until AfterLoad built it.
    mecanim::ControllerBindingSet* GetControllerBindingSet() override { return m_BindingSet; }
    const AnimationClipVector& GetAnimationClips() override { return m_AnimationClips; }
    std::string GetStringForID(uint32_t id) override;
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() override { return &m_StateMachineBehaviours; }
    const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() override
    {
        return &m_StateMachineBehaviourVectorDescription;
    }
    bool IsMultiThreadedStateMachine() override { return m_MultiThreadedStateMachine; }
    AnimationClipVector CollectAnimationClips() override { return m_AnimationClips; }

    mecanim::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    // A fresh empty constant from the controller's allocator (builders and tests).
    mecanim::ControllerConstant& NewConstant();
    // Bytes the constant takes when read into one fresh block: what a writer stores as
    // m_ControllerSize.
    uint32_t MeasureConstantSize();

    AnimationClipVector m_AnimationClips;
    uint32_t m_ControllerSize = 0;
    StringTable m_TOS;
    bool m_MultiThreadedStateMachine = true;
    mecanim::StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours;

private:
    // False when the stored constant could not be read whole.
    template <class TransferFunction> bool TransferConstant(TransferFunction& transfer);
    void Clear();
    void RefuseConstant();

    mecanim::memory::ChainedAllocator m_Allocator{4096};
    mecanim::ControllerConstant* m_Controller = nullptr;
    mecanim::ControllerBindingSet* m_BindingSet = nullptr; // in m_Allocator
};
