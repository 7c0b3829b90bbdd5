/*
 * Carries log entries from any thread to the installed hooks and the console. LogMessage lets the
 * message hook add text, then LogMessageOutput derives the log type and console type from the
 * mode, calls the log callback and formats the entry for PrintConsoleV, which offers it to the
 * console hook before standard output. Hooks are atomic pointers, and a per-thread flag stops an
 * entry from being written inside another. LogStringOnce filters repeats through a mutex-guarded
 * set that exists between its initialise and cleanup calls.
 */
#include "Runtime/PlatformServices/Log.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/PlatformServices/Internal/CNumericLocale.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/TempString.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// Any thread logs, so every pointer it reads is atomic; they are set on the main thread.
std::atomic<LogMessageHook> g_MessageHook{nullptr};
std::atomic<LogCallback> g_LogCallback{nullptr};
std::atomic<bool> g_LogCallbackThreaded{false};
std::atomic<PrintConsoleHook> g_ConsoleHook{nullptr};

// Per thread, so an entry being written on one thread does not suppress entries from others.
thread_local bool t_WritingEntry = false;

using UtilityString = std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemUtility>>;

struct OnceEntry
{
    UtilityString text;
    int mode;
    int instanceID;
};

// The set takes two entries as the same when neither is less, so all three fields must take part.
// The integers go first, which leaves the text comparison for entries that agree on both.
struct OnceEntryLess
{
    bool operator()(const OnceEntry& a, const OnceEntry& b) const
    {
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.text < b.text; // byte-wise, shorter first on a common prefix
    }
};

using OnceSet = std::set<OnceEntry, OnceEntryLess, stl_allocator<OnceEntry, kMemUtility>>;

std::mutex g_OnceMutex;
OnceSet* g_OnceSet = nullptr; // guarded by g_OnceMutex

// The attribute lets the compiler check arguments against the format: parameter 2 is the format,
// and the values start at 3.
int PrintTyped(int consoleType, const char* format, ...) __attribute__((format(printf, 2, 3)));
int PrintTyped(int consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = PrintConsoleV(consoleType, format, args);
    va_end(args);
    return result;
}

void MemoryPrintThroughConsole(const char* text)
{
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // conversion.
    PrintConsole("%s", text);
}

void MemoryLogThroughLog(const char* message, int errorNumber, const char* file, int line, int mode,
                         int instanceID)
{
    LogMessage(message, errorNumber, file, line, mode, instanceID);
}

// The memory layer sits below the log and reports through hooks; install them before main.
struct LogStartup
{
    LogStartup()
    {
        SetMemoryPrintHook(&MemoryPrintThroughConsole);
        SetMemoryLogHook(&MemoryLogThroughLog);
        RegisterStaticInitCleanup(&InitializeLogStringOnceSet, &CleanupLogStringOnceSet, 0);
    }
};
// Its constructor runs during static initialisation, which is what installs the hooks.
LogStartup s_LogStartup;
} // namespace

// The first match wins, so the order of the tests is the priority. kLogError with kLogWarning is
// 0x201: bit 0x1 lies in the error mask, so the result is error although the warning bit is set
// too.
int LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// The priority differs from LogTypeFromMode: 0x201 gives 2 here through bit 0x200, while kLogError
// alone matches no mask and gives 0.
int ConsoleTypeFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

void SetLogMessageHook(LogMessageHook hook)
{
    g_MessageHook.store(hook, std::memory_order_release);
}

void SetLogCallback(LogCallback callback, bool threaded)
{
    // The flag is stored before the callback's release store. A thread that loads the new callback
    // with acquire therefore also sees the flag that came with it.
    g_LogCallbackThreaded.store(threaded, std::memory_order_relaxed);
    g_LogCallback.store(callback, std::memory_order_release);
}

void SetPrintConsoleHook(PrintConsoleHook hook)
{
    g_ConsoleHook.store(hook, std::memory_order_release);
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier, int reserved)
{
    if (!message)
        message = "";
    if (!file)
        file = "";
    if (LogMessageHook hook = g_MessageHook.load(std::memory_order_acquire))
    {
        // The hook gets copies because it may change the file, line, stack trace and extra text.
        // The strings live until LogMessageOutput returns, so passing their c_str() pointers is
        // valid.
        std::string messageCopy(message);
        std::string fileCopy(file);
        std::string stackTrace;
        std::string consoleExtra;
        int hookLine = line;
        hook(messageCopy, stackTrace, consoleExtra, errorNumber, fileCopy, &hookLine, mode, instanceID);
        LogMessageOutput(message, stackTrace.c_str(), consoleExtra.c_str(), errorNumber, fileCopy.c_str(),
                         hookLine, mode, instanceID, identifier, reserved);
        return;
    }
    LogMessageOutput(message, "", "", errorNumber, file, line, mode, instanceID, identifier, reserved);
}

void LogMessageOutput(const char* message, const char* stackTrace, const char* consoleExtra, int errorNumber,
                      const char* file, int line, int mode, int instanceID, int /*identifier*/,
                      int /*reserved*/)
{
    (void)instanceID; // not shown on the console
    if (!message)
        message = "";
    if (!file)
        file = "";
    const int logType = LogTypeFromMode(mode);
    // Reached when the log callback or the console hook logs from within an entry; going on would
    // recurse.
    if (t_WritingEntry)
        return;
    t_WritingEntry = true;

    if (LogCallback callback = g_LogCallback.load(std::memory_order_acquire))
    {
        // Off the main thread an unthreaded callback is skipped, but the entry still goes to the
        // console below.
        if (g_LogCallbackThreaded.load(std::memory_order_relaxed) || CurrentThreadIsMainThread())
            callback(std::string(message), std::string(stackTrace ? stackTrace : ""), logType);
    }

    TempString text(message);
    // An empty string that is not null still adds the line break. LogMessage passes non-null text
    // on both of its paths, so its entries take the multi-line form below: "hi" becomes "hi\n".
    if (consoleExtra)
    {
        text.append("\n", 1);
        text.append(consoleExtra, std::strlen(consoleExtra));
    }
    const int consoleType = ConsoleTypeFromMode(mode);
    if (text.find('\n') != TempString::npos)
    {
        if (errorNumber != 0)
            PrintTyped(consoleType, "%s \n(Error: %i Filename: %s Line: %i)\n\n", text.c_str(), errorNumber,
                       file, line);
        else
            PrintTyped(consoleType, "%s \n(Filename: %s Line: %i)\n\n", text.c_str(), file, line);
    }
    else
    {
        if (errorNumber != 0)
            PrintTyped(consoleType, "%s (Error: %i Filename: %s Line: %i)\n", text.c_str(), errorNumber, file,
                       line);
        else
            PrintTyped(consoleType, "%s (Filename: %s Line: %i)\n", text.c_str(), file, line);
    }

    // Cleared after the console output, so the console hook is covered as well as the callback.
    t_WritingEntry = false;
}

int PrintConsoleV(int consoleType, const char* format, va_list args)
{
    if (PrintConsoleHook hook = g_ConsoleHook.load(std::memory_order_acquire))
    {
        // The hook may consume its list and still hand the output on (result 1).
        va_list hookArgs;
        va_copy(hookArgs, args);
        int result = hook(consoleType, format, hookArgs);
        va_end(hookArgs);
        if (result != 1)
            return result;
    }
    FILE* out = stdout;
    if (!out)
        return 0;
    ScopedCNumericLocale cLocale;
    std::vfprintf(out, format, args);
    // Flushed on each call, so the text does not stay in the stdio buffer if the process ends
    // abruptly.
    std::fflush(out);
    return 0;
}

int PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // ConsoleTypeFromMode returns 0 to 3, so a console hook can tell this unclassified output by
    // its 5.
    int result = PrintConsoleV(5, format, args);
    va_end(args);
    return result;
}

// With a maximum of 4, "abcdef\n\ngh" prints as "abcd", "ef" and "gh". Null or empty text prints
// nothing.
void PrintLongMessage(const char* text, int maxLineLength)
{
    if (!text)
        return;
    // Anything but a positive maximum would never advance; it means the default.
    const size_t maximum = maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 1023;
    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    TempString piece;
    while (*p)
    {
        size_t length = std::strcspn(p, "\r\n");
        const bool cut = length > maximum;
        if (cut)
            length = maximum;
        piece.Init(p, length);
        PrintConsole("%s\n", piece.c_str());
        p += length;
        // After a cut, p stands inside the same line, so there is no line break to skip yet.
        if (!cut)
        {
            while (*p == '\r' || *p == '\n')
                ++p;
        }
    }
}

void LogStringOnce(std::string_view message, int mode, int instanceID)
{
    // The copy supplies the terminating null that a string_view need not have.
    OnceEntry entry{UtilityString(message.data(), message.size()), mode, instanceID};
    {
        std::lock_guard<std::mutex> lock(g_OnceMutex);
        // The set stores its own copy, so entry stays usable after the lock is released even if
        // another thread clears the set. When threads race with the same key, one insertion
        // succeeds and the others return.
        if (g_OnceSet && !g_OnceSet->insert(entry).second)
            return;
    }
    // Outside the lock: the callback may log once itself.
    LogMessage(entry.text.c_str(), 0, "", 0, mode, instanceID);
}

void ClearLogStringOnceSet()
{
    std::lock_guard<std::mutex> lock(g_OnceMutex);
    if (g_OnceSet)
        g_OnceSet->clear();
}

void InitializeLogStringOnceSet()
{
    std::lock_guard<std::mutex> lock(g_OnceMutex);
    // A second call keeps the existing set and what it remembers.
    if (!g_OnceSet)
        g_OnceSet = ORVEX_NEW(OnceSet, kMemUtility);
}

void CleanupLogStringOnceSet()
{
    OnceSet* set;
    {
        std::lock_guard<std::mutex> lock(g_OnceMutex);
        set = g_OnceSet;
        // Unhooked under the lock, then destroyed outside it: other threads reach the set through
        // this pointer with the mutex held, so none can still be using it.
        g_OnceSet = nullptr;
    }
    ORVEX_DELETE(set, kMemUtility);
}
