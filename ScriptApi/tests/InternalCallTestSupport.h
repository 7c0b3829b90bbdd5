#pragma once
// What a native raised into the script, caught the way the runtime's invoker catches it: shared by
// the internal-call tests.

#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/InternalCallSlot.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct Raised
{
    bool raised = false;
    std::string className;
    std::string message;
};

// Runs f and answers what it raised (raised false when it returned normally).
template <typename F> Raised CatchRaise(F&& f)
{
    try
    {
        f();
    }
    catch (const Managed::ManagedException& e)
    {
        Raised result;
        result.raised = true;
        ScriptingExceptionPtr exception = e.Get();
        result.className =
            ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(exception)));
        ScriptingExceptionGetMessage(result.message, exception);
        return result;
    }
    return {};
}

// A console hook that drops what the natives print, for tests that only look at the log.
inline int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Puts stand-ins in internal-call slots, found by their exact text, for the object's length; puts the
// real functions back in reverse order.
class InternalCallStandIns
{
public:
    InternalCallStandIns() = default;
    InternalCallStandIns(const InternalCallStandIns&) = delete;
    InternalCallStandIns& operator=(const InternalCallStandIns&) = delete;
    void Put(const char* text, InternalCallFunction standIn)
    {
        InternalCallSlotBase* slot = InternalCallSlotBase::First();
        while (slot != nullptr && std::strcmp(slot->GetText(), text) != 0)
            slot = slot->Next();
        ASSERT_NE(slot, nullptr) << text;
        m_Put.push_back({slot, slot->Exchange(standIn)});
    }
    ~InternalCallStandIns()
    {
        for (auto it = m_Put.rbegin(); it != m_Put.rend(); ++it)
            it->first->Exchange(it->second);
    }

private:
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Put;
};
