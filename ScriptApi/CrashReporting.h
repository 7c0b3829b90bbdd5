#pragma once
// OrvexEngine.CrashLog.CrashReporting: the crash-log client's entry point. Init (once per process;
// a second call only logs an error) makes the client (ScriptApi/CrashLog) and hooks the
// application's log, whose exception messages it then queues and posts.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
enum class LogType : int32_t;
}

namespace OrvexEngine::CrashLog
{
struct CrashHandler;
struct DeviceInfo;

struct CrashReporting : Managed::ObjectHeader
{
    static void Init(Managed::StringObject* projectId, Managed::StringObject* version, Managed::StringObject* userId);
    // The log callback.
    static void Log(Managed::StringObject* message, Managed::StringObject* stackTrace, LogType logType);
    static DeviceInfo* CreateDeviceInfo();

    static inline CrashHandler* s_CrashHandler = nullptr;

    // What the first Init was given (UTF-8 copies), and how often Init ran.
    static inline std::string s_ProjectId;
    static inline std::string s_BuildVersion;
    static inline std::string s_LoggerName;
    static inline int s_InitCalls = 0;

    // Tests: unhooks the log and forgets the client, so the next Init makes a new one.
    static void ResetForTesting();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine::CrashLog
