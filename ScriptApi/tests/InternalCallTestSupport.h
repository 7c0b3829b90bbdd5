#pragma once
// What a native raised into the script, caught the way the runtime's invoker catches it: shared by
// the internal-call tests.

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstdarg>
#include <string>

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
