#include "ScriptApi/CrashReporting.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine::CrashLog
{
void CrashReporting::Init(Managed::StringObject* projectId, Managed::StringObject* buildVersion,
                          Managed::StringObject* loggerName)
{
    auto text = [](Managed::StringObject* value)
    { return value != nullptr ? Managed::StringToUTF8(value) : std::string(); };
    s_ProjectId = text(projectId);
    s_BuildVersion = text(buildVersion);
    s_LoggerName = text(loggerName);
    ++s_InitCalls;
}

void CrashReporting::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<CrashReporting>(kEngineAssemblyFileName, "OrvexEngine.CrashLog", "CrashReporting", nullptr,
                                 kSealed)
        .Method<&CrashReporting::Init>("Init", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine::CrashLog
