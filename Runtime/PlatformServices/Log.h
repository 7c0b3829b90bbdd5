#pragma once
// The central log. Two error channels run through the engine:
// - a broken contract inside the engine is an assertion (assert, kept on in the test preset);
// - an expected failure (missing or corrupt file, bad script argument, network error) is logged
//   here and answered with a failure value (false, null, 0). The engine does not throw.
// Every entry goes to the message hook (which may add text), then to the registered log callback,
// then to the console in the engine's fixed format.

#include <cstdarg>
#include <string>
#include <string_view>

// Mode flags: the bits callers pass; the log type and console type follow from them.
enum LogMessageFlags : int
{
    kLogError = 1 << 0,
    kLogAssert = 1 << 1,
    kLogPlain = 1 << 2,
    kLogFatal = 1 << 4,
    kLogWarning = 1 << 9,
    kLogScriptingError = 1 << 8,
    kLogScriptingLog = 1 << 10,
    kLogScriptCompileError = 1 << 11,
    kLogFromScripts = 1 << 14,
    kLogUnrecoverable = 1 << 15,
    kLogScriptingException = 1 << 17,
    kLogDontExtractStacktrace = 1 << 18,
    kLogOutOfMemory = 0x8011,
};

// Log types handed to the log callback.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// The central entry. The two trailing values are carried for callers and read by nothing here.
void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier = 0, int reserved = 0);

#define ErrorString(message) LogMessage((message), 0, __FILE__, __LINE__, kLogError, 0)
#define ErrorStringObject(message, instanceID)                                                               \
    LogMessage((message), 0, __FILE__, __LINE__, kLogError, (instanceID))
#define WarningString(message) LogMessage((message), 0, __FILE__, __LINE__, kLogWarning, 0)
#define WarningStringObject(message, instanceID)                                                             \
    LogMessage((message), 0, __FILE__, __LINE__, kLogWarning, (instanceID))
#define LogString(message) LogMessage((message), 0, __FILE__, __LINE__, kLogPlain, 0)

// Console output through the console hook, else standard output. Console type 5 for PrintConsole.
int PrintConsoleV(int consoleType, const char* format, va_list args);
int PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Log type from the mode flags: 4 exception (0x20000); else 0 error (any of 0x102951); else 1 assert
// (0x2); else 2 warning (any of 0x1280); else 3 log.
int LogTypeFromMode(int mode);
// Console type from the mode flags: 3 (any of 0x404); else 2 (any of 0x280); else 1 (0x2); else 0.
int ConsoleTypeFromMode(int mode);

// Writes one classified entry: log callback first, then the console. consoleExtra, when not null, is
// printed on a line after the message; with a null one a one-line message prints on one line.
// stackTrace goes to the log callback only. An entry logged while one is being written on the same
// thread (from the log callback or the console hook) is dropped.
void LogMessageOutput(const char* message, const char* stackTrace, const char* consoleExtra, int errorNumber,
                      const char* file, int line, int mode, int instanceID, int identifier = 0,
                      int reserved = 0);

// Called by LogMessage before output with copies it may fill: the stack trace for the log callback,
// the text printed after the message, the file and the line. The message itself cannot be changed.
using LogMessageHook = void (*)(const std::string& message, std::string& stackTrace,
                                std::string& consoleExtra, int errorNumber, std::string& file, int* line,
                                int mode, int instanceID);
// Installs the message hook; null removes it.
void SetLogMessageHook(LogMessageHook hook);

// Sees every entry first, with its log type. Unless threaded, only entries logged on the main thread.
using LogCallback = void (*)(const std::string& message, const std::string& stackTrace, int logType);
void SetLogCallback(LogCallback callback, bool threaded);

// Takes console output: returns 1 to let it go to standard output as well, anything else to keep it.
using PrintConsoleHook = int (*)(int consoleType, const char* format, va_list args);
void SetPrintConsoleHook(PrintConsoleHook hook);

// Prints text line by line through PrintConsole("%s\n"), cutting lines longer than maxLineLength
// (-1: 1023); leading and repeated line breaks are skipped.
void PrintLongMessage(const char* text, int maxLineLength = -1);

// Logs the message through LogMessage unless the same {message, mode, instance ID} was logged once
// already. Until the once-set exists (start-up) and after it is gone, every call logs.
void LogStringOnce(std::string_view message, int mode, int instanceID);
void ClearLogStringOnceSet();
// The static-initialiser pair (order 0) that creates and destroys the once-set.
void InitializeLogStringOnceSet();
void CleanupLogStringOnceSet();
