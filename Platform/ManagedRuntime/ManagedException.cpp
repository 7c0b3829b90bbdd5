/*
 * Creates managed exception objects and throws them as C++ exceptions. Raising by name resolves
 * the class, builds the object with its message and trace, then throws a ManagedException that
 * refers to it through a GC handle.
 */
#include "Platform/ManagedRuntime/ManagedException.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <string>

namespace Managed
{
ManagedException::ManagedException(ExceptionObject* exception) : m_Handle(GCHandleNew(exception)) {}

// Every copy takes a handle of its own to the same object, so each destructor frees just the one
// it owns.
ManagedException::ManagedException(const ManagedException& other) : m_Handle(GCHandleNew(other.Get())) {}

ManagedException& ManagedException::operator=(const ManagedException& other)
{
    // The existing handle is retargeted, so assignment neither allocates nor frees one.
    if (this != &other)
        GCHandleSetTarget(m_Handle, other.Get());
    return *this;
}

ManagedException::~ManagedException()
{
    GCHandleFree(m_Handle);
}

ExceptionObject* ManagedException::Get() const
{
    return static_cast<ExceptionObject*>(GCHandleGetTarget(m_Handle));
}

ExceptionObject* ExceptionNew(ClassRecord* klass, const char* message)
{
    ExceptionObject* e = static_cast<ExceptionObject*>(ObjectNew(klass));
    if (message)
        e->m_Message = StringNew(message);
    std::string trace;
    FormatEnteredMethods(trace);
    e->m_StackTrace = StringNew(trace.c_str());
    return e;
}

ExceptionObject* ExceptionNewFromName(const char* nameSpace, const char* name, const char* message)
{
    ClassRecord* klass = ClassFromName(GetCorlib(), nameSpace, name);
    // An unknown name or a class outside the exception hierarchy falls back here, because
    // ExceptionNew writes fields that only exception objects have.
    if (!klass || !ClassIsSubclassOf(klass, Corlib().m_Exception))
        klass = Corlib().m_Exception;
    return ExceptionNew(klass, message);
}

void Raise(ExceptionObject* exception)
{
    throw ManagedException(exception);
}

void RaiseFromName(const char* nameSpace, const char* name, const char* message)
{
    Raise(ExceptionNewFromName(nameSpace, name, message));
}
} // namespace Managed
