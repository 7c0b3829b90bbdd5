/*
 * Supplies the managed scripts, method lookups and log recorder that the stack-trace tests share.
 * TraceScript produces real managed frames, while TraceDoubles fills single slots of the utility
 * table with methods that raise or count. Tests fetch them by name through MethodOf and take the
 * engine's own through UtilityMethod. LogRecorder collects what the log callback and console hook
 * receive between Start and Stop, behind one mutex.
 */
#pragma once
// Script classes of the stack-trace tests: a script that logs and throws from inside a managed
// call, and stand-ins for StackTraceUtility's methods that throw or count.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace StackTraceTests
{
constexpr const char* kStackTraceImage = "StackTraceTests.dll";
constexpr const char* kScriptFile = "TraceScript.cpp";
constexpr int kScriptLine = 42;

struct TraceScript : Managed::ObjectHeader
{
    static void LogLine(int mode) { LogMessage("from script", 0, kScriptFile, kScriptLine, mode, 0); }
    static void Throw()
    {
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, "bad value"));
    }
    static void RegisterManagedClass()
    {
        // The names given here are what MethodOf looks up and what the expected traces spell out,
        // such as "StackTraceTests.TraceScript:Throw()", so renaming one means changing the tests
        // too.
        Managed::ClassBuilder<TraceScript>(kStackTraceImage, "StackTraceTests", "TraceScript")
            .Method<&TraceScript::LogLine>("LogLine")
            .Method<&TraceScript::Throw>("Throw")
            .Done();
    }
};

// Never reset here; a test that counts sets it to 0 first.
inline std::atomic<int> g_SetFolderCalls{0};
// Stays -1 until the first call, and a null folder stores -1 as well.
inline std::atomic<int> g_SetFolderLength{-1};

struct TraceDoubles : Managed::ObjectHeader
{
    static void ExtractStringThrows(Managed::ObjectHeader*, Managed::StringObject**, Managed::StringObject**)
    {
        // Raises before either output string is written, so the caller gets no partial result.
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, "inner"));
    }
    static Managed::StringObject* PostprocessThrows(Managed::StringObject*, bool)
    {
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, "no"));
    }
    static void SetFolderCounting(Managed::StringObject* folder)
    {
        // The length is stored before the count goes up, so whoever sees the new count also sees
        // its length.
        g_SetFolderLength.store(folder ? folder->m_Length : -1);
        g_SetFolderCalls.fetch_add(1);
    }
    static void SetFolderThrowing(Managed::StringObject* folder)
    {
        // Counts before raising, so a refused call still shows up in g_SetFolderCalls.
        SetFolderCounting(folder);
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, "folder refused"));
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<TraceDoubles>(kStackTraceImage, "StackTraceTests", "TraceDoubles")
            .Method<&TraceDoubles::ExtractStringThrows>("ExtractStringThrows")
            .Method<&TraceDoubles::PostprocessThrows>("PostprocessThrows")
            .Method<&TraceDoubles::SetFolderCounting>("SetFolderCounting")
            .Method<&TraceDoubles::SetFolderThrowing>("SetFolderThrowing")
            .Done();
    }
};

template <typename T> ScriptingMethodPtr MethodOf(const char* name)
{
    // The same -1 is passed for methods with no, one or three parameters, so the name alone has to
    // identify the method.
    return ScriptingClassFindMethod(Managed::ClassOf<T>(), name, -1);
}

inline ScriptingMethodPtr UtilityMethod(const char* name)
{
    // Repeated on each lookup, so callers need not register the script API classes beforehand.
    RegisterScriptApiClasses();
    ScriptingClassPtr klass = Managed::ClassFromName(Managed::ImageFind(kEngineAssemblyFileName),
                                                     "OrvexEngine", "StackTraceUtility");
    // Null when the class is not found. The tables treat a null entry as a missing method.
    return klass ? ScriptingClassFindMethod(klass, name, -1) : nullptr;
}

// The engine assembly's own four methods.
inline StackTraceUtilityMethods EngineUtilityMethods()
{
    StackTraceUtilityMethods m;
    m.extractStackTrace = UtilityMethod("ExtractStackTrace");
    m.extractStringFromExceptionInternal = UtilityMethod("ExtractStringFromExceptionInternal");
    m.postprocessStacktrace = UtilityMethod("PostprocessStacktrace");
    m.setProjectFolder = UtilityMethod("SetProjectFolder");
    return m;
}

struct LoggedEntry
{
    std::string message;
    std::string stackTrace;
};

// Log entries seen by the log callback (from any thread), and console lines.
struct LogRecorder
{
    // Inline static members give all sources that include this header one shared set. The mutex
    // guards both lists.
    static inline std::mutex s_Mutex;
    static inline std::vector<LoggedEntry> s_Entries;
    static inline std::vector<std::string> s_Console;

    static void OnLog(const std::string& message, const std::string& stackTrace, int)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Entries.push_back({message, stackTrace});
    }
    static int OnConsole(int, const char* format, va_list args)
    {
        // Text beyond 2047 characters is cut off, since vsnprintf keeps the last byte for the
        // terminator. The buffer is local, so formatting needs no lock.
        char text[2048];
        vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Console.push_back(text);
        return 0;
    }
    static void Start()
    {
        // Cleared before the callbacks are set, so a test starts without the entries of the one
        // before it.
        Clear();
        SetLogCallback(&OnLog, true);
        SetPrintConsoleHook(&OnConsole);
    }
    static void Stop()
    {
        // Only detaches the callbacks; what was recorded stays readable until the next Clear.
        SetLogCallback(nullptr, false);
        SetPrintConsoleHook(nullptr);
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Entries.clear();
        s_Console.clear();
    }
    static std::vector<LoggedEntry> Entries()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // The copy is made while the lock is held, so the caller can walk it while other threads
        // go on logging.
        return s_Entries;
    }
    static std::vector<std::string> Console()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Console;
    }
};
} // namespace StackTraceTests
