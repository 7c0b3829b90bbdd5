#pragma once
// The state machine behaviour messages: a dispatcher made per batch for one animator, which finds
// the behaviours of a state (or state machine) in the controller's range table and calls their
// script callbacks ("OnStateEnter" and the rest) on the main thread.

#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

#include <cstdint>

// Message IDs (one bit each).
enum StateMachineBehaviourMessage : uint32_t
{
    kBehaviourStateEnter = 1,
    kBehaviourStateExit = 2,
    kBehaviourStateUpdate = 4,
    kBehaviourStateMove = 8,
    kBehaviourStateIK = 16,
    kBehaviourStateMachineEnter = 32,
    kBehaviourStateMachineExit = 64,
};

class StateMachineBehaviourDispatcher final : public mecanim::animation::StateMachineMessageSender
{
public:
    explicit StateMachineBehaviourDispatcher(IStateMachineBehaviourSender& sender);
    // The sender stands and is initialised.
    bool IsValid() const override;
    void SendStateMachineMessage(uint32_t pathID, uint32_t message) override;

    IStateMachineBehaviourSender& GetSender() const { return m_Sender; }

private:
    IStateMachineBehaviourSender& m_Sender;
    int32_t m_InstanceID;
};

// The callbacks of the behaviours of {state, layer}: whether one completed without exception.
bool SendStateMessage(StateMachineBehaviourDispatcher& dispatcher, const AnimatorStateInfo& info, int32_t layer,
                      uint32_t messageID);
// The callbacks of the behaviours of a state machine {path, 0}.
bool SendStateMachineMessage(StateMachineBehaviourDispatcher& dispatcher, uint32_t pathHash, uint32_t messageID);
