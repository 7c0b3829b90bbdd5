#include "Runtime/Mono/ScriptingRuntime/ScriptingThreadAttachScope.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain)
{
    // The runtime has one domain; it is named by the callers for the attachment's sake only.
    (void)domain;
    if (!CurrentThreadIsMainThread() && ScriptingThreadCurrent() == nullptr)
        m_Attached = ScriptingThreadAttach();
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Attached != nullptr)
        ScriptingThreadDetach(m_Attached);
}
