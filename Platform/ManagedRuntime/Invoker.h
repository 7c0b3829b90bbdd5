#pragma once
// Calling managed methods through their records, and the per-thread stack of entered methods
// that raised exceptions copy as their trace.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Managed
{
// Invokes `method` on `target` (null for a static method) with the argument-pointer array
// `args`: slot i points at the i-th value, or is the managed reference itself. Returns the
// result (a value type boxed, null for void). A managed exception gives null and is stored in
// *exception; *exception is set to null otherwise. Nothing is allocated by the call itself.
ObjectHeader* Invoke(const MethodRecord* method, ObjectHeader* target, void** args, ExceptionObject** exception);

// Methods entered through Invoke on the calling thread; index 0 is the innermost. Calls nested
// deeper than the stack's capacity are counted but not recorded.
int EnteredMethodCount();
const MethodRecord* EnteredMethod(int index);
// One line per entered method, innermost first: "Namespace.Class:Method(ParamType,ParamType)\n".
void FormatEnteredMethods(std::string& out);

// One frame of a captured call stack. Scripts are C++, so frames taken from the entered-method
// stack have no file (null) and line 0; callers that know a source position fill them in.
struct StackFrame
{
    const MethodRecord* m_Method;
    const char* m_FileName;
    int32_t m_LineNumber;
};
// The entered methods from `skipFrames` frames above the innermost outwards.
void CaptureStackFrames(int skipFrames, std::vector<StackFrame>& out);

// Keeps `method` on the entered-method stack for the scope (for native code that runs script
// code without going through Invoke, such as the coroutine enumerator).
class EnteredMethodScope
{
public:
    explicit EnteredMethodScope(const MethodRecord* method);
    ~EnteredMethodScope();
    EnteredMethodScope(const EnteredMethodScope&) = delete;
    EnteredMethodScope& operator=(const EnteredMethodScope&) = delete;
};
} // namespace Managed
