/*
 * Turns engine-side failures into managed exceptions. The formatting raises write their text into
 * a fixed buffer on the stack and hand it to the runtime, which makes the exception from a
 * namespace and a class name and unwinds. RaiseOrvexException differs in finding its class through
 * the script manager's hook, with a plain exception as fallback. The two checking functions return
 * a usable pointer or raise, so their callers need no null test afterwards.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"

#include <cstdio>

namespace
{
// The message buffer of every raise: longer messages are cut to fit.
constexpr size_t kRaiseMessageBufferSize = 5120;

// Declared as a local of the raising function, so a raise that unwinds past it leaves no heap
// memory behind.
struct RaiseMessage
{
    char text[kRaiseMessageBufferSize];
};

void FormatRaiseMessage(RaiseMessage& message, const char* format, va_list args)
{
    // The bound counts the terminating zero, so a 6,000-character result keeps its first 5,119
    // characters and still ends properly.
    std::vsnprintf(message.text, sizeof(message.text), format, args);
}
} // namespace

// The variadic raises format and end their argument list before the raise unwinds past them.
#define ORVEX_FORMAT_RAISE_MESSAGE(message, format)                                                          \
    RaiseMessage message;                                                                                    \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        FormatRaiseMessage(message, format, args);                                                           \
        va_end(args);                                                                                        \
    }

// Takes an argument list its caller has already started, so it formats directly; the macro works
// only inside a function that has variadic parameters of its own.
void RaiseManagedExceptionFormat(const char* nameSpace, const char* name, const char* format, va_list args)
{
    RaiseMessage message;
    FormatRaiseMessage(message, format, args);
    Managed::RaiseFromName(nameSpace, name, message.text);
}

void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    ORVEX_FORMAT_RAISE_MESSAGE(message, format);
    Managed::RaiseFromName(nameSpace, name, message.text);
}

void RaiseNullReferenceExceptionFormat(const char* format, ...)
{
    ORVEX_FORMAT_RAISE_MESSAGE(message, format);
    Managed::RaiseFromName("System", "NullReferenceException", message.text);
}

void RaiseArgumentException(const char* format, ...)
{
    ORVEX_FORMAT_RAISE_MESSAGE(message, format);
    Managed::RaiseFromName("System", "ArgumentException", message.text);
}

void RaiseSecurityException(const char* format, ...)
{
    ORVEX_FORMAT_RAISE_MESSAGE(message, format);
    Managed::RaiseFromName("System.Security", "SecurityException", message.text);
}

void RaiseOrvexException(const char* format, ...)
{
    ORVEX_FORMAT_RAISE_MESSAGE(message, format);
    ScriptingImagePtr engine = GetScriptingEngineImage();
    // There may be no engine image, or an image without this class; both leave klass null and lead
    // to the same fallback.
    ScriptingClassPtr klass = engine ? Managed::ClassFromName(engine, "OrvexEngine", "OrvexException") : nullptr;
    // Without the engine assembly the message still reaches the script, as a plain exception.
    if (!klass)
        Managed::RaiseFromName("System", "Exception", message.text);
    // Making the object and raising it are separate steps here because the HRESULT has to be set
    // in between. The number below is 0x80004003 read as a signed 32-bit value.
    Managed::ExceptionObject* exception = Managed::ExceptionNew(klass, message.text);
    // As the class's constructor with a message sets it: E_POINTER.
    exception->m_HResult = -2147467261;
    Managed::Raise(exception);
}

void RaiseNullReferenceException()
{
    Managed::RaiseFromName("System", "NullReferenceException", "");
}

void RaiseScriptingException(ScriptingExceptionPtr exception)
{
    Managed::Raise(exception);
}

void* ScriptingCheckNotNull(void* p)
{
    if (!p)
        Managed::RaiseFromName("System", "NullReferenceException", "(null)");
    return p;
}

void* GetNativeOrThrow(const ScriptingObjectPtr* wrapperRef)
{
    ScriptingObjectPtr wrapper = *wrapperRef;
    // A null wrapper and a wrapper whose cached pointer is null both end as a null native pointer
    // and raise the same exception. The cast is unchecked, so the slot must hold an object laid
    // out as a WrapperObject.
    void* native = wrapper ? static_cast<Managed::WrapperObject*>(wrapper)->m_CachedPtr : nullptr;
    if (!native)
        RaiseNullReferenceException();
    return native;
}

void ScriptingExceptionGetMessage(std::string& out, ScriptingExceptionPtr exception)
{
    out = exception ? Managed::StringToUTF8(exception->m_Message) : std::string();
}
