#pragma once
// cStateLog: a state machine behaviour that logs each state message it hears once, as
// "<label>: <message name>" ("Swing: OnStateEnter"), so a run's log shows which of an animator's
// state messages reached its scripts.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

struct cStateLog : OrvexEngine::StateMachineBehaviour
{
    // Serialized.
    Managed::StringObject* m_Label = nullptr; // null or empty: "cStateLog"

    // Not serialized: the messages logged already, one bit each in the callbacks' order.
    uint32_t m_Logged = 0;

    // The message of that name, the first time only.
    void LogOnce(const char* message);

    static void RegisterManagedClass();
};
