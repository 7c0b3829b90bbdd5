#pragma once
// OrvexEngine.CrashLog.CrashReporting, in least form: Init keeps the three texts it is given (the
// project id, the build version and the logger name); the crash log that sends reports comes later.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine::CrashLog
{
struct CrashReporting : Managed::ObjectHeader
{
    static void Init(Managed::StringObject* projectId, Managed::StringObject* buildVersion,
                     Managed::StringObject* loggerName);

    // What the last Init was given (kept as UTF-8 copies), and how often it ran.
    static inline std::string s_ProjectId;
    static inline std::string s_BuildVersion;
    static inline std::string s_LoggerName;
    static inline int s_InitCalls = 0;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine::CrashLog
