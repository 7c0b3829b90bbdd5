/*
 * Turns managed exceptions and log messages into stack trace text by calling static script
 * methods. InstallLogStackTraceHook stores the method pointers in atomics and then sets the log
 * hook. Exceptions enter through ExtractExceptionStackTrace and log messages through
 * ExtractLogStackTrace; both pass their raw trace to PostprocessStackTrace, which first hands over
 * the project folder if that has not happened yet. A script method that is missing or throws costs
 * only the trace text, and no managed exception leaves these functions.
 */
#include "Runtime/Mono/ScriptingStackTrace.h"

#include "Runtime/Mono/Internal/StackTraceOnce.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Log.h"

#include <atomic>
#include <cstdio>

const char* const kScriptSourceNotAvailable = "<script source not available>";
const char* const kPlaceholderProjectFolder = "/OrvexPlayer/Project/";

namespace
{
// Written by the script manager on the main thread; exceptions are logged on any attached thread.
std::atomic<ScriptingMethodPtr> g_ExtractStackTrace{nullptr};
std::atomic<ScriptingMethodPtr> g_ExtractStringFromException{nullptr};
std::atomic<ScriptingMethodPtr> g_PostprocessStacktrace{nullptr};
std::atomic<ScriptingMethodPtr> g_SetProjectFolder{nullptr};

// Set by the first post-processing on whichever thread gets there; an exchange, so two threads
// racing on their first exception cannot both hand the folder over.
std::atomic<bool> g_ProjectFolderSent{false};

// Each pointer is stored on its own, so readers on other threads load the one they need and test
// it for null before use.
void StoreMethods(const StackTraceUtilityMethods& methods)
{
    g_ExtractStackTrace.store(methods.extractStackTrace, std::memory_order_release);
    g_ExtractStringFromException.store(methods.extractStringFromExceptionInternal, std::memory_order_release);
    g_PostprocessStacktrace.store(methods.postprocessStacktrace, std::memory_order_release);
    g_SetProjectFolder.store(methods.setProjectFolder, std::memory_order_release);
}

void SendProjectFolderOnce()
{
    // The flag is taken before the script method runs, so a call that leads back here returns at
    // once instead of recursing. A first call that finds no method uses up the turn too, until
    // ResetStackTraceProjectFolderOnce clears the flag.
    if (g_ProjectFolderSent.exchange(true, std::memory_order_acq_rel))
        return;
    ScriptingMethodPtr method = g_SetProjectFolder.load(std::memory_order_acquire);
    if (!method)
        return;
    ScriptingArguments args;
    args.AddString(kPlaceholderProjectFolder);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvoke(method, nullptr, args, &exception);
    // A failure here is logged and goes no further; the post-processing that triggered it carries
    // on.
    if (exception)
        LogScriptingExceptionThroughHook(exception, 0);
}
} // namespace

void ResetStackTraceProjectFolderOnce()
{
    g_ProjectFolderSent.store(false, std::memory_order_release);
}

void InstallLogStackTraceHook(const StackTraceUtilityMethods& methods)
{
    // The methods must be in place before the hook can fire, so they are stored first.
    StoreMethods(methods);
    SetLogMessageHook(&ExtractLogStackTrace);
}

void RemoveLogStackTraceHook()
{
    // The reverse order of the install: the hook goes first, then the methods it leads to are
    // cleared.
    SetLogMessageHook(nullptr);
    StoreMethods(StackTraceUtilityMethods{});
}

StackTraceUtilityMethods GetStackTraceUtilityMethods()
{
    StackTraceUtilityMethods methods;
    methods.extractStackTrace = g_ExtractStackTrace.load(std::memory_order_acquire);
    methods.extractStringFromExceptionInternal = g_ExtractStringFromException.load(std::memory_order_acquire);
    methods.postprocessStacktrace = g_PostprocessStacktrace.load(std::memory_order_acquire);
    methods.setProjectFolder = g_SetProjectFolder.load(std::memory_order_acquire);
    return methods;
}

void ExtractExceptionStackTrace(ScriptingExceptionPtr exception, ScriptingExceptionInfo& out)
{
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr trace = nullptr;
    if (ScriptingMethodPtr method = g_ExtractStringFromException.load(std::memory_order_acquire))
    {
        // Two string references that the method fills through their addresses.
        void* args[3] = {exception, &message, &trace};
        ScriptingExceptionPtr second = nullptr;
        // The raw pointer form is needed because the method writes its two results back through
        // the addresses in args.
        ScriptingMethodInvokePointers(method, nullptr, args, &second);
        if (second)
        {
            std::string text =
                "Couldn't extract exception string from exception (another exception of class '";
            text += ScriptingClassGetName(ScriptingObjectGetClass(second));
            text += "' was thrown while processing the stack trace)";
            LogMessage(text.c_str(), 0, "", 393, kLogError, 0);
            return;
        }
    }
    // A null message leaves out.message as it was, while a null trace becomes an empty string
    // below. Both are null when the extracting method is missing.
    if (message)
        ScriptingStringToCpp(out.message, message);
    std::string raw;
    ScriptingStringToCpp(raw, trace);
    // A fresh string, so when post-processing fails the processed trace ends up empty and does not
    // keep text from an earlier use of out.
    std::string processed;
    PostprocessStackTrace(raw.c_str(), processed);
    out.processedStackTrace = processed;
    out.stackTrace = raw;
    out.errorNumber = 0;
    out.file = kScriptSourceNotAvailable;
    out.line = -1;
}

void PostprocessStackTrace(const char* trace, std::string& out)
{
    // Comes first so that the script side already knows the folder when it processes this trace.
    SendProjectFolderOnce();
    ScriptingMethodPtr method = g_PostprocessStacktrace.load(std::memory_order_acquire);
    if (!method)
        return;
    ScriptingArguments args;
    args.AddString(trace);
    args.AddBoolean(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, nullptr, args, &exception);
    if (exception)
    {
        // Printed straight to the console: a log message would run the log hook, which calls this
        // function again.
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    ScriptingStringToCpp(out, static_cast<ScriptingStringPtr>(result));
}

void ExtractLogStackTrace(const std::string&, std::string& stackTrace, std::string& consoleExtra, int,
                          std::string& file, int* line, int mode, int)
{
    // Checked before any managed call, because invoking a script method needs an attached thread.
    // When one test fails, all outputs keep what the caller put in them.
    if (!CurrentThreadIsMainThread() || !ScriptingThreadCurrent() || (mode & kLogDontExtractStacktrace))
        return;
    // Looked up by name on each call, so this step does not depend on the stored method pointers.
    // A missing class or method ends the call quietly.
    ScriptingClassPtr klass = FindScriptingClass("OrvexEngine.dll", "OrvexEngine", "StackTraceUtility");
    if (!klass)
        return;
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, "ExtractStackTrace", 0);
    if (!method)
        return;
    ScriptingArguments args;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, nullptr, args, &exception);
    if (exception)
    {
        PrintConsole("Failed to extract the managed stack trace of a log message\n");
        return;
    }
    ScriptingStringToCpp(consoleExtra, static_cast<ScriptingStringPtr>(result));
    // An empty trace gets no location line and no post-processing, so stackTrace stays unchanged.
    if (consoleExtra.empty())
        return;
    if (!(mode & kLogFromScripts))
    {
        char lineText[16];
        // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the
        // terminator. A null line pointer prints as 0.
        std::snprintf(lineText, sizeof(lineText), "%d", line ? *line : 0);
        // "%s\n[%s line %d]" built without a fixed buffer: traces have no length limit.
        consoleExtra = consoleExtra + "\n[" + file + " line " + lineText + "]";
    }
    // consoleExtra keeps the raw text, with the location line if one was added, and stackTrace
    // receives the processed form. If that step fails, only the raw text is available.
    PostprocessStackTrace(consoleExtra.c_str(), stackTrace);
}
