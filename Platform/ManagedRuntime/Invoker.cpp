/*
 * Calls managed methods through their records and tracks which ones are running on each thread.
 * Invoke and EnteredMethodScope push a method on entry and pop it on exit; the capture and
 * formatting functions read the entries back, innermost first. The stack is thread-local, so it
 * needs no lock.
 */
#include "Platform/ManagedRuntime/Invoker.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"

namespace Managed
{
namespace
{
// Fixed per thread: entering a method allocates nothing.
constexpr int kStackCapacity = 128;
struct EnteredStack
{
    const MethodRecord* m_Entries[kStackCapacity];
    int m_Depth;
};
thread_local EnteredStack t_Entered;

inline void Push(const MethodRecord* m)
{
    // The depth rises even when nothing is stored, so that each Pop still balances its Push once
    // the calls unwind below the capacity.
    if (t_Entered.m_Depth < kStackCapacity)
        t_Entered.m_Entries[t_Entered.m_Depth] = m;
    ++t_Entered.m_Depth;
}
inline void Pop()
{
    --t_Entered.m_Depth;
}

[[noreturn]] void RaiseNoBody(const MethodRecord* method)
{
    std::string text = std::string("Method has no body: ") + method->m_Name;
    Raise(ExceptionNew(Corlib().m_MissingMethodException, text.c_str()));
}
} // namespace

EnteredMethodScope::EnteredMethodScope(const MethodRecord* method)
{
    Push(method);
}

EnteredMethodScope::~EnteredMethodScope()
{
    Pop();
}

ObjectHeader* Invoke(const MethodRecord* method, ObjectHeader* target, void** args, ExceptionObject** exception)
{
    if (exception)
        *exception = nullptr;
    // Pushed before the body check, so a method without a body is itself on the stack when
    // RaiseNoBody raises.
    Push(method);
    ObjectHeader* result = nullptr;
    try
    {
        if (!method->m_Invoker)
            RaiseNoBody(method);
        result = method->m_Invoker(*method, target, args);
    }
    catch (const ManagedException& e)
    {
        Pop();
        // A caller that passes no exception slot cannot tell a raise from a null result.
        if (exception)
            *exception = e.Get();
        return nullptr;
    }
    Pop();
    return result;
}

int EnteredMethodCount()
{
    return t_Entered.m_Depth < kStackCapacity ? t_Entered.m_Depth : kStackCapacity;
}

const MethodRecord* EnteredMethod(int index)
{
    int recorded = EnteredMethodCount();
    if (index < 0 || index >= recorded)
        return nullptr;
    // With three entries, index 0 reads entry 2 and index 2 reads entry 0.
    return t_Entered.m_Entries[recorded - 1 - index];
}

void CaptureStackFrames(int skipFrames, std::vector<StackFrame>& out)
{
    out.clear();
    const int count = EnteredMethodCount();
    // A negative skip counts as 0, and one at or beyond the count leaves the output empty.
    for (int i = skipFrames < 0 ? 0 : skipFrames; i < count; ++i)
        out.push_back(StackFrame{EnteredMethod(i), nullptr, 0});
}

void FormatEnteredMethods(std::string& out)
{
    out.clear();
    int count = EnteredMethodCount();
    std::string typeName;
    for (int i = 0; i < count; ++i)
    {
        const MethodRecord* m = EnteredMethod(i);
        const ClassRecord* c = m->m_Parent;
        if (c->m_Namespace[0])
        {
            out += c->m_Namespace;
            out += '.';
        }
        out += c->m_Name;
        out += ':';
        out += m->m_Name;
        out += '(';
        for (size_t p = 0; p < m->m_ParamTypes.size(); ++p)
        {
            if (p)
                out += ',';
            TypeGetFullName(m->m_ParamTypes[p], typeName);
            out += typeName;
        }
        out += ")\n";
    }
}
} // namespace Managed
