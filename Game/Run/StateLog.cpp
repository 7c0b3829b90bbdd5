/*
 * Logs state machine callbacks through a single shared handler instead of one method per callback.
 * RegisterManagedClass overrides the base class methods whose names are in the table,
 * LogStateCallback passes the called method's name on, and LogOnce uses the name's place in the
 * same table as its bit in m_Logged.
 */
#include "Game/Run/StateLog.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "ScriptApi/Debug.h"

#include <cstring>
#include <string>

namespace
{
// A name's position is its bit number, so the table may hold at most 32 names, the width of
// m_Logged.
constexpr const char* kStateLogCallbacks[] = {"OnStateEnter",        "OnStateUpdate",      "OnStateExit", "OnStateMove",
                                           "OnStateIK",           "OnStateMachineEnter", "OnStateMachineExit"};

// Every callback logs its own name: the arguments (animator, state, layer) are not needed.
Managed::ObjectHeader* LogStateCallback(const Managed::MethodRecord& method, Managed::ObjectHeader* target, void**)
{
    static_cast<cStateLog*>(static_cast<void*>(target))->LogOnce(method.m_Name);
    return nullptr;
}
} // namespace

void cStateLog::LogOnce(const char* message)
{
    // "OnStateExit" is entry 2, so its bit is 1 << 2 = 4. A name that is not in the table sets no
    // bit and is logged on every call.
    for (uint32_t i = 0; i < sizeof kStateLogCallbacks / sizeof kStateLogCallbacks[0]; ++i)
    {
        if (std::strcmp(kStateLogCallbacks[i], message) != 0)
            continue;
        if ((m_Logged & (1u << i)) != 0)
            return;
        m_Logged |= 1u << i;
    }
    std::string label = ScriptingStringToCpp(m_Label);
    if (label.empty())
        label = "cStateLog";
    OrvexEngine::Debug::Log(Managed::StringNew((label + ": " + message).c_str()));
}

void cStateLog::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cStateLog> builder(kGameAssemblyFileName, "", "cStateLog", ClassOf<OrvexEngine::StateMachineBehaviour>());
    builder.Field("m_Label", &cStateLog::m_Label)
        .Field("m_Logged", &cStateLog::m_Logged, kFieldPrivate | kFieldNotSerialized);
    // The overrides take the base's parameters, so the engine's method table accepts them.
    for (const MethodRecord* base : ClassOf<OrvexEngine::StateMachineBehaviour>()->m_Methods)
        for (const char* name : kStateLogCallbacks)
            if (std::strcmp(base->m_Name, name) == 0)
            {
                // The record carries the table's name, which is what LogStateCallback later
                // receives as method.m_Name. Base methods that share a name each get an override,
                // but they also share one bit and so one log line.
                MethodRecord* m = Detail::AddMethod(builder.Record(), name, kMethodPublic | kMethodVirtual, &LogStateCallback);
                m->m_ParamTypes = base->m_ParamTypes;
                m->m_ReturnType = base->m_ReturnType;
            }
    builder.Done();
}
