#pragma once
// Managed stack traces for the log: the message and trace of a script exception, the
// post-processing of a trace text, and the log-message hook that gives every main-thread log line
// the trace of the managed code running at that moment. The texts come from the engine
// assembly's StackTraceUtility, whose methods the script manager hands in when it loads.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <string>

struct ScriptingExceptionInfo
{
    std::string message;
    std::string processedStackTrace;
    std::string stackTrace; // raw, as the exception carried it
    int errorNumber = 0;
    std::string file; // a note: script sources are not available
    int line = -1;
};

// The StackTraceUtility methods of the script manager's common table; null when missing.
struct StackTraceUtilityMethods
{
    ScriptingMethodPtr extractStackTrace = nullptr;
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;
    ScriptingMethodPtr postprocessStacktrace = nullptr;
    ScriptingMethodPtr setProjectFolder = nullptr;
};

// The file note stored in ScriptingExceptionInfo::file.
extern const char* const kScriptSourceNotAvailable;
// The project folder handed to StackTraceUtility.SetProjectFolder (21 characters).
extern const char* const kPlaceholderProjectFolder;

// Fills `out` from the exception through ExtractStringFromExceptionInternal. When that throws, an
// error names the second exception's class and `out` stays as it was.
void ExtractExceptionStackTrace(ScriptingExceptionPtr exception, ScriptingExceptionInfo& out);
// `out` receives the post-processed `trace`; unchanged when the method is missing or throws. The
// first call in the process also hands the project folder to the script side, once.
void PostprocessStackTrace(const char* trace, std::string& out);
// The central log's message hook (LogMessageHook): `stackTrace` receives the processed trace,
// `consoleExtra` the raw one. Works only on the main thread, attached, without mode 0x40000.
void ExtractLogStackTrace(const std::string& message, std::string& stackTrace, std::string& consoleExtra,
                          int errorNumber, std::string& file, int* line, int mode, int instanceID);

// The script manager's load: keeps the methods and installs ExtractLogStackTrace as the log hook.
void InstallLogStackTraceHook(const StackTraceUtilityMethods& methods);
// The script manager's end: forgets the methods and removes the hook.
void RemoveLogStackTraceHook();
// The methods in use (copies).
StackTraceUtilityMethods GetStackTraceUtilityMethods();
