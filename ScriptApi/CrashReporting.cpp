/*
 * Starts the crash-log client and feeds it the application's log. Init builds the client's parts
 * around one coroutine manager, keeps the handler in a static and registers a delegate on Log,
 * which it finds by name in the class's own method table. The log callback then lands in Log,
 * which hands the message to the handler with its type as a word. The static handler is also the
 * "already started" mark: Init refuses while it is set, Log does nothing while it is null, and
 * ResetForTesting clears it.
 */
#include "ScriptApi/CrashReporting.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CrashLog/ConfigService.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashHandler.h"
#include "ScriptApi/CrashLog/Rest.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SystemInfo.h"

#include <cstring>
#include <string>

namespace OrvexEngine::CrashLog
{
namespace
{
const char* CrashReportingDeviceTypeName(OrvexEngine::DeviceType type)
{
    switch (type)
    {
    case OrvexEngine::DeviceType::Handheld: return "Handheld";
    case OrvexEngine::DeviceType::Console: return "Console";
    case OrvexEngine::DeviceType::Desktop: return "Desktop";
    default: return "Unknown";
    }
}

// Takes the raw number because the log type is only forward-declared in the header. A number
// outside the five named types falls out of the switch and gives an empty string, so StringNew in
// Log still gets a valid pointer.
const char* CrashReportingLogTypeName(int32_t type)
{
    switch (OrvexEngine::LogType(type))
    {
    case OrvexEngine::LogType::Error: return "Error";
    case OrvexEngine::LogType::Assert: return "Assert";
    case OrvexEngine::LogType::Warning: return "Warning";
    case OrvexEngine::LogType::Log: return "Log";
    case OrvexEngine::LogType::Exception: return "Exception";
    }
    return "";
}

// Set once Init has made the callback. ResetForTesting unhooks the application's log only when
// this is not null.
LogCallback* s_CrashReportingLogHandler = nullptr;
} // namespace

void CrashReporting::Init(Managed::StringObject* projectId, Managed::StringObject* version,
                          Managed::StringObject* userId)
{
    // Counted before the check, so refused calls count too: two calls in a row leave 2 here and
    // one client.
    ++s_InitCalls;
    if (s_CrashHandler != nullptr)
    {
        // Returning here keeps the ids of the first Init; the arguments of the refused call are
        // dropped.
        Debug::LogError(Managed::StringNew("Already initialized remote logging."));
        return;
    }
    // A null argument becomes an empty copy. The handler below is given the managed strings
    // themselves, null included.
    auto text = [](Managed::StringObject* value)
    { return value != nullptr ? Managed::StringToUTF8(value) : std::string(); };
    s_ProjectId = text(projectId);
    s_BuildVersion = text(version);
    s_LoggerName = text(userId);

    // The manager comes first because the config service, the REST layer and the handler all take
    // it. They share this one, which is why ResetForTesting needs to destroy only one host object.
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::ConfigService* config = Util::ConfigService::New(coroutines);
    DeviceInfo* device = CreateDeviceInfo();
    Util::WWWFactory* factory = Util::WWWFactory::New();
    Util::Rest* rest = Util::Rest::New(coroutines, factory);
    // Set before the callback is registered, so the first message that reaches Log already finds a
    // handler.
    s_CrashHandler = CrashHandler::New(coroutines, config, device, rest, projectId, version, userId);

    const Managed::MethodRecord* log = nullptr;
    // The text must equal the name given in RegisterManagedClass. If the two differed, `log` would
    // stay null and the delegate would have no method.
    for (const Managed::MethodRecord* method : Managed::ClassOf<CrashReporting>()->m_Methods)
        if (std::strcmp(method->m_Name, "Log") == 0)
            log = method;
    // Log is static, so the delegate has no target.
    s_CrashReportingLogHandler = LogCallback::New(nullptr, log);
    Application::RegisterLogCallback(s_CrashReportingLogHandler);
}

void CrashReporting::Log(Managed::StringObject* message, Managed::StringObject* stackTrace, LogType logType)
{
    // The handler takes the type as text: LogType::Exception arrives as "Exception".
    if (s_CrashHandler != nullptr)
        s_CrashHandler->HandleLog(message, stackTrace, Managed::StringNew(CrashReportingLogTypeName(int32_t(logType))));
}

DeviceInfo* CrashReporting::CreateDeviceInfo()
{
    auto* info = static_cast<DeviceInfo*>(Managed::ObjectNewConstructed(Managed::ClassOf<DeviceInfo>()));
    info->DeviceType = Managed::StringNew(CrashReportingDeviceTypeName(SystemInfo::get_deviceType()));
    info->OperatingSystem = SystemInfo::get_operatingSystem();
    info->DeviceModel = SystemInfo::get_deviceModel();
    // The id is a number and the field is a string, so an id of 4098 is stored as "4098".
    info->GfxDeviceId = Managed::StringNew(std::to_string(SystemInfo::get_graphicsDeviceID()).c_str());
    return info;
}

void CrashReporting::ResetForTesting()
{
    // The log is unhooked before the client is taken apart, so messages logged during the teardown
    // do not reach the old handler.
    if (s_CrashReportingLogHandler != nullptr)
    {
        Application::RegisterLogCallback(nullptr);
        s_CrashReportingLogHandler = nullptr;
    }
    // The old client's host goes with it, and its coroutines with the host.
    if (s_CrashHandler != nullptr && s_CrashHandler->m_CoroutineManager != nullptr)
        if (Ref<GameObject> host = s_CrashHandler->m_CoroutineManager->m_GameObject; host != nullptr)
            Object::DestroyImmediate(Ref<Object>(host.Get()));
    // Cleared last, because the host above is reached through it. The three text copies and the
    // call count stay: the next Init overwrites the copies and counts on.
    s_CrashHandler = nullptr;
}

void CrashReporting::RegisterManagedClass()
{
    using namespace Managed;
    using R = CrashReporting;
    ClassBuilder<R>(kEngineAssemblyFileName, "OrvexEngine.CrashLog", "CrashReporting", nullptr, kSealed)
        .StaticField("s_CrashHandler", &R::s_CrashHandler, kFieldPrivate)
        .Method<&R::Init>("Init", kMethodPublic | kMethodStatic)
        .Method<&R::Log>("Log", kMethodPublic | kMethodStatic)
        .Method<&R::CreateDeviceInfo>("CreateDeviceInfo", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace OrvexEngine::CrashLog
