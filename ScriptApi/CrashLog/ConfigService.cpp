#include "ScriptApi/CrashLog/ConfigService.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashLogSettings.h"
#include "ScriptApi/CrashLog/Json.h"
#include "ScriptApi/CrashLog/Rest.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/WWW.h"

#include <exception>
#include <string>

namespace OrvexEngine::CrashLog::Util
{
void ConfigRequest::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ConfigRequest>(kEngineAssemblyFileName, "OrvexEngine.CrashLog.Util", "ConfigRequest", nullptr, kSealed)
        .Field("Callback", &ConfigRequest::Callback)
        .Field("Key", &ConfigRequest::Key)
        .Done();
}

ConfigService* ConfigService::New(OrvexCoroutineManager* coroutineManager)
{
    auto* service = static_cast<ConfigService*>(Managed::ObjectNewConstructed(Managed::ClassOf<ConfigService>()));
    service->m_CoroutineManager = coroutineManager;
    service->m_Config = Managed::DictionaryNew();
    service->callbacks = static_cast<Managed::List<ConfigRequest*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<ConfigRequest*>>(), 0));
    return service;
}

void ConfigService::UrlFor(Managed::StringObject* key, StringCallback* resultCallback)
{
    if (m_Config->m_Count > 0)
    {
        Managed::ObjectHeader* value = nullptr;
        if (key != nullptr && Managed::DictionaryTryGetValue(m_Config, key, &value))
            InvokeCallback(resultCallback, value);
        else
        {
            const std::string text = "ConfigService could not find service url for service: " +
                                     (key != nullptr ? Managed::StringToUTF8(key) : std::string());
            Debug::LogError(Managed::StringNew(text.c_str()));
        }
        return;
    }
    auto* request = static_cast<ConfigRequest*>(Managed::ObjectNewConstructed(Managed::ClassOf<ConfigRequest>()));
    request->Callback = resultCallback;
    request->Key = key;
    Managed::ListAdd(callbacks, &request);
    m_CoroutineManager->StartCoroutine(CheckForConfigResponse());
}

Managed::Enumerator ConfigService::CheckForConfigResponse()
{
    const std::string base = GetCrashLogSettings().configServiceBase;
    if (base.empty())
        co_return; // no service configured: the lookups wait
    if (!IsHttpsUrl(base))
    {
        ReportNotHttps();
        co_return;
    }
    const std::string url = base + "/config/" + s_Environment;
    WWW* www = WWW::New(Managed::StringNew(url.c_str()));
    co_yield www;
    if (!www->get_isDone())
    {
        www->Dispose();
        co_return;
    }
    Managed::StringObject* error = www->get_error();
    if (!Managed::IsNullOrEmpty(error))
    {
        Debug::LogWarning(error);
        www->Dispose();
        co_return;
    }
    Managed::Array<uint8_t>* bytes = www->get_bytes();
    if (bytes != nullptr && bytes->m_Length > kMaxAnswerBytes)
    {
        Debug::LogWarning(Managed::StringNew("CrashLog: the configuration answer is over 64 KiB; it is ignored"));
        www->Dispose();
        co_return;
    }
    Managed::ObjectHeader* parsed = nullptr;
    try
    {
        parsed = Json::Deserialize(www->get_text());
    }
    catch (...)
    {
        www->Dispose();
        throw;
    }
    www->Dispose();
    if (parsed == nullptr || !Managed::ClassIsSubclassOf(parsed->m_Class, Managed::ClassOf<Managed::DictionaryObject>()))
        Managed::RaiseFromName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    auto* answer = static_cast<Managed::DictionaryObject*>(parsed);
    for (int32_t i = 0; i < answer->m_Count; ++i)
    {
        Managed::ObjectHeader* value = answer->m_Values->Elements()[i];
        if (value != nullptr && value->m_Class != Managed::Corlib().m_String)
            value = nullptr;
        Managed::DictionarySet(m_Config, answer->m_Keys->Elements()[i], value);
    }
    // An answer with no members leaves the configuration empty, where every replayed lookup would
    // queue itself again and start the next download at once, for as long as the service answers
    // so. Like a failed download, it leaves the lookups queued for the next lookup's download.
    if (m_Config->m_Count == 0)
        co_return;
    // Answer the waiting lookups in order; one whose callback raises does not keep the later ones
    // waiting (the first error is raised on afterwards).
    auto* waiting = callbacks;
    callbacks = static_cast<Managed::List<ConfigRequest*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<ConfigRequest*>>(), 0));
    std::exception_ptr first;
    for (int32_t i = 0; i < waiting->m_Size; ++i)
    {
        auto* request = *static_cast<ConfigRequest**>(Managed::ListElementAddress(waiting, i));
        try
        {
            UrlFor(request->Key, request->Callback);
        }
        catch (...)
        {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void ConfigService::RegisterManagedClass()
{
    using namespace Managed;
    using S = ConfigService;
    ClassBuilder<S>(kEngineAssemblyFileName, "OrvexEngine.CrashLog.Util", "ConfigService", nullptr, kSealed)
        .Field("m_CoroutineManager", &S::m_CoroutineManager, kFieldPrivate)
        .Field("m_Config", &S::m_Config, kFieldPrivate)
        .Field("callbacks", &S::callbacks, kFieldPrivate)
        .Method<&S::UrlFor>("UrlFor")
        .Done();
}
} // namespace OrvexEngine::CrashLog::Util
