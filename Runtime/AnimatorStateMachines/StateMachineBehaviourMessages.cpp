/*
 * Delivers state machine messages to the script behaviours attached to a state or state machine.
 * SendStateMessage and SendStateMachineMessage build a key and a callback that adds the script
 * arguments, and Dispatch does the rest. It goes from the key to a range, from the range to
 * behaviour indices, and from those to loaded objects whose method it invokes. Callbacks run
 * script code that can change the animator, so Dispatch checks the sender again before every
 * behaviour.
 */
#include "Runtime/AnimatorStateMachines/StateMachineBehaviourMessages.h"

#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>

namespace
{
// The method-table slot of a message, -1 for an ID that names none.
int MethodIndexOf(uint32_t messageID)
{
    // Takes a single message bit, not a mask: enter and exit combined give 3, which matches no
    // case and returns -1.
    switch (messageID)
    {
    case kBehaviourStateEnter: return kOnStateEnter;
    case kBehaviourStateExit: return kOnStateExit;
    case kBehaviourStateUpdate: return kOnStateUpdate;
    case kBehaviourStateMove: return kOnStateMove;
    case kBehaviourStateIK: return kOnStateIK;
    case kBehaviourStateMachineEnter: return kOnStateMachineEnter;
    case kBehaviourStateMachineExit: return kOnStateMachineExit;
    default: return -1;
    }
}

// Calls addArguments afresh for every invocation, since each behaviour gets its own argument list.
// The result is true once at least one callback finishes without an exception.
template <class AddArguments>
bool Dispatch(StateMachineBehaviourDispatcher& dispatcher, const mecanim::StateKey& key, uint32_t messageID,
              const AddArguments& addArguments)
{
    IStateMachineBehaviourSender& sender = dispatcher.GetSender();
    const mecanim::StateMachineBehaviourVectorDescription* ranges = sender.GetStateMachineBehaviourVectorDescription();
    if (ranges == nullptr)
        return false;
    const mecanim::StateRange* range = ranges->Find(key);
    if (range == nullptr)
        return false;
    bool delivered = false;
    for (uint32_t k = 0; k < range->m_Count; ++k)
    {
        // A callback may have unbound the animator: the rest of the batch is dropped.
        if (!sender.IsInitialized())
            return delivered;
        const uint32_t position = range->m_StartIndex + k;
        // Later positions are larger still, so the loop ends here. With start 4, count 3 and a
        // list of 6, positions 4 and 5 are handled and 6 stops it.
        if (position >= ranges->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t index = ranges->m_StateMachineBehaviourIndices[position];
        // Fetched again on every round, as an earlier callback may have changed the list. An index
        // outside it skips one entry, because the next may still be in range.
        const dynamic_array<int32_t>& behaviours = sender.GetStateMachineBehaviours();
        if (index >= behaviours.size())
            continue;
        Object* object = PPtrDereferenceOrLoad(behaviours[index]);
        if (object == nullptr || !object->IsDerivedFromClassID(MonoBehaviour::kClassID))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        const MonoScriptCache* cache = behaviour->GetScriptCache();
        if (behaviour->GetInstance() == nullptr || behaviour->GetScript() == nullptr || cache == nullptr)
            continue;
        const int methodIndex = MethodIndexOf(messageID);
        // Checked inside the loop, so an unknown ID warns once per usable behaviour and not at all
        // when the state has none.
        if (methodIndex == -1)
        {
            char text[64];
            std::snprintf(text, sizeof text, "Unknow Message ID: %x", unsigned(messageID));
            LogMessage(text, 0, __FILE__, __LINE__, kLogWarning, sender.GetAnimator()->GetInstanceID());
            continue;
        }
        ScriptingMethodPtr method = cache->GetMethod(methodIndex);
        // The script has no method in this slot, so the message passes it by.
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method, behaviour->GetInstance());
        invocation.m_LogObject = behaviour->GetInstanceID();
        addArguments(invocation.m_Arguments);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // An exception does not stop the batch: the next behaviour is still called, and this one
        // just doesn't count as delivered.
        if (exception == nullptr)
            delivered = true;
    }
    return delivered;
}
} // namespace

// Keeps a reference, so the sender must outlive the dispatcher. Its animator must not be null
// here, as its instance ID is read at once.
StateMachineBehaviourDispatcher::StateMachineBehaviourDispatcher(IStateMachineBehaviourSender& sender)
    : m_Sender(sender), m_InstanceID(sender.GetAnimator()->GetInstanceID())
{
}

bool StateMachineBehaviourDispatcher::IsValid() const
{
    return FindObjectInMemory(m_InstanceID) == m_Sender.GetAnimator() && m_Sender.IsInitialized();
}

// The leading :: picks the free function, since the plain name would find this member instead.
// Whether anything was delivered is dropped.
void StateMachineBehaviourDispatcher::SendStateMachineMessage(uint32_t pathID, uint32_t message)
{
    ::SendStateMachineMessage(*this, pathID, message);
}

bool SendStateMessage(StateMachineBehaviourDispatcher& dispatcher, const AnimatorStateInfo& info, int32_t layer,
                      uint32_t messageID)
{
    const mecanim::StateKey key{uint32_t(info.m_FullPath), layer};
    ScriptingObjectPtr animator = ScriptingWrapperFor(dispatcher.GetSender().GetAnimator());
    // The arguments take the address of this copy, which lives until Dispatch returns and serves
    // every behaviour in the batch.
    AnimatorStateInfo copy = info;
    return Dispatch(dispatcher, key, messageID, [&](ScriptingArguments& arguments) {
        arguments.AddObject(animator);
        arguments.AddStruct(&copy);
        arguments.AddInt(layer);
    });
}

bool SendStateMachineMessage(StateMachineBehaviourDispatcher& dispatcher, uint32_t pathHash, uint32_t messageID)
{
    // State machines are looked up under layer 0, whichever layer they belong to.
    const mecanim::StateKey key{pathHash, 0};
    ScriptingObjectPtr animator = ScriptingWrapperFor(dispatcher.GetSender().GetAnimator());
    return Dispatch(dispatcher, key, messageID, [&](ScriptingArguments& arguments) {
        arguments.AddObject(animator);
        // The script receives the hash as a signed int with the same bits, so 4000000000 arrives
        // as -294967296.
        arguments.AddInt(int(pathHash));
    });
}
