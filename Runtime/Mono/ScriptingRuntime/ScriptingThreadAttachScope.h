#pragma once
// For code on platform threads that must call scripts (Game Center completion handlers, audio
// callbacks): attaches the calling thread to the scripting runtime for the scope. Does nothing on
// the main thread, nor on a thread that is attached already (that attachment is its owner's).
// Any number of threads may hold a scope at once: each attaches only itself.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    ScriptingThreadPtr m_Attached = nullptr;
};
