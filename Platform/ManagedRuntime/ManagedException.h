#pragma once
// Managed exceptions. There is one C++ exception type, ManagedException, holding its managed
// exception object through a GC handle. It is thrown only at the boundary to scripts (by the
// raise functions inside internal calls, or by script code) and caught where the engine calls a
// script (Invoke in Invoker.h). The engine itself does not use exceptions.

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
class ManagedException
{
public:
    explicit ManagedException(ExceptionObject* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException& other);
    ~ManagedException();

    ExceptionObject* Get() const;

private:
    GCHandle m_Handle;
};

// A new exception of `klass` (a subclass of System.Exception) with that message (UTF-8, may be
// null) and the calling thread's stack of entered methods as its trace.
ExceptionObject* ExceptionNew(ClassRecord* klass, const char* message);
// The same for a class of the class library found by namespace and name; System.Exception when
// there is no such class.
ExceptionObject* ExceptionNewFromName(const char* nameSpace, const char* name, const char* message);

// Throws `exception` into the calling script. Does not return.
[[noreturn]] void Raise(ExceptionObject* exception);
[[noreturn]] void RaiseFromName(const char* nameSpace, const char* name, const char* message);
} // namespace Managed
