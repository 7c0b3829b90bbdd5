#include "ScriptApi/StackTraceUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <string>

namespace OrvexEngine
{
namespace
{
// Registered as a static field, so the collector keeps the string alive.
Managed::StringObject* s_ProjectFolder = nullptr;
const Managed::MethodRecord* s_ExtractStackTraceMethod = nullptr;

// Drops the first `lines` lines of `text`.
void DropLines(std::string& text, int lines)
{
    size_t start = 0;
    for (int i = 0; i < lines && start < text.size(); ++i)
    {
        size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    text.erase(0, start);
}
} // namespace

void StackTraceUtility::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* klass =
        ClassBuilder<StackTraceUtility>(kEngineAssemblyFileName, "OrvexEngine", "StackTraceUtility", nullptr,
                                        kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
            .StaticField("projectFolder", &s_ProjectFolder, kFieldPrivate)
            .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
            .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>(
                "ExtractStringFromExceptionInternal", kMethodPrivate)
            .Method<&StackTraceUtility::PostprocessStacktrace>("PostprocessStacktrace", kMethodPrivate)
            .Method<&StackTraceUtility::SetProjectFolder>("SetProjectFolder", kMethodPrivate)
            .Done();
    for (const MethodRecord* m : klass->m_Methods)
    {
        if (std::string(m->m_Name) == "ExtractStackTrace")
            s_ExtractStackTraceMethod = m;
    }
}

Managed::StringObject* StackTraceUtility::ExtractStackTrace()
{
    std::string trace;
    Managed::FormatEnteredMethods(trace);
    // The innermost frame is this method itself when a caller invoked it.
    if (s_ExtractStackTraceMethod && Managed::EnteredMethod(0) == s_ExtractStackTraceMethod)
        DropLines(trace, 1);
    return Managed::StringNew(trace.c_str());
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Managed::ObjectHeader* exception,
                                                           Managed::StringObject** message,
                                                           Managed::StringObject** stackTrace)
{
    using namespace Managed;
    if (!exception)
        Raise(ExceptionNew(Corlib().m_ArgumentException,
                           "ExtractStringFromExceptionInternal called with null exception"));
    if (!ClassIsSubclassOf(exception->m_Class, Corlib().m_Exception))
        Raise(ExceptionNew(Corlib().m_ArgumentException,
                           "ExtractStringFromExceptionInternal called with a non-exception"));
    ExceptionObject* e = static_cast<ExceptionObject*>(exception);
    std::string text;
    TypeGetFullName(&e->m_Class->m_Type, text);
    std::string own = StringToUTF8(e->m_Message);
    if (!own.empty())
    {
        text += ": ";
        text += own;
    }
    if (message)
        *message = StringNew(text.c_str());
    if (stackTrace)
        *stackTrace = e->m_StackTrace ? e->m_StackTrace : StringNew("");
}

Managed::StringObject* StackTraceUtility::PostprocessStacktrace(Managed::StringObject* trace, bool)
{
    return trace ? trace : Managed::StringNew("");
}

void StackTraceUtility::SetProjectFolder(Managed::StringObject* folder)
{
    s_ProjectFolder = folder;
}

Managed::StringObject* StackTraceUtility::ProjectFolder()
{
    return s_ProjectFolder;
}
} // namespace OrvexEngine
