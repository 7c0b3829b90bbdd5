#pragma once
// Exceptions raised into scripts. A raise never returns: it unwinds to the managed caller of the
// internal call, which receives the exception. Raises happen only inside internal calls, before
// those lock or change state. Messages are formatted into a 5,120-byte buffer (longer ones are cut
// to 5,119 characters).

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdarg>
#include <string>

// A new exception of the class-library class nameSpace.name with the formatted message.
[[noreturn]] void RaiseManagedExceptionFormat(const char* nameSpace, const char* name, const char* format,
                                              va_list args) __attribute__((format(printf, 3, 0)));
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseNullReferenceExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OrvexEngine.OrvexException of the engine assembly (the script manager's first image).
[[noreturn]] void RaiseOrvexException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message.
[[noreturn]] void RaiseNullReferenceException();
// Throws an exception object made elsewhere.
[[noreturn]] void RaiseScriptingException(ScriptingExceptionPtr exception);

// `p` when it is not null; else raises System.NullReferenceException "(null)".
void* ScriptingCheckNotNull(void* p);
template <typename T>
inline T* ScriptingCheckNotNull(T* p)
{
    return static_cast<T*>(ScriptingCheckNotNull(static_cast<void*>(p)));
}

// The native object behind the wrapper held at `wrapperRef`; raises System.NullReferenceException
// with an empty message when the wrapper is null or its engine object is gone.
void* GetNativeOrThrow(const ScriptingObjectPtr* wrapperRef);
template <typename T>
inline T* GetNativeOrThrow(const ScriptingObjectPtr* wrapperRef)
{
    return static_cast<T*>(GetNativeOrThrow(wrapperRef));
}

// The message of an exception (empty for null).
void ScriptingExceptionGetMessage(std::string& out, ScriptingExceptionPtr exception);
