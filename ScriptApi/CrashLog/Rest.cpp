#include "ScriptApi/CrashLog/Rest.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/LegacyNetworking/Ping.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashLogSettings.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Ping.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/WWW.h"

#include <cstring>
#include <string>

namespace OrvexEngine::CrashLog::Util
{
namespace
{
constexpr const char* kRestUtilNamespace = "OrvexEngine.CrashLog.Util";

// The shared callbacks that do nothing; static, since they are bound with no target object.
struct RestDoNothing : Managed::ObjectHeader
{
    static void OnBool(bool) {}
    static void OnWWW(Managed::ObjectHeader*) {}
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<RestDoNothing>(kEngineAssemblyFileName, kRestUtilNamespace, "<>c__DoNothing", nullptr,
                                             kSealed)
            .Method<&RestDoNothing::OnBool>("OnBool")
            .Method<&RestDoNothing::OnWWW>("OnWWW")
            .Done();
    }
};

BoolCallback* s_RestIdleConnectivity = nullptr;
WWWCallback* s_RestNoResult = nullptr;
int32_t s_RestCheckSerial = 0;

BoolCallback* RestIdleConnectivity()
{
    if (s_RestIdleConnectivity == nullptr)
        s_RestIdleConnectivity = static_cast<BoolCallback*>(
            BindCallback(Managed::ClassOf<BoolCallback>(), nullptr, "OnBool"));
    return s_RestIdleConnectivity;
}

WWWCallback* RestNoResult()
{
    if (s_RestNoResult == nullptr)
        s_RestNoResult = static_cast<WWWCallback*>(BindCallback(Managed::ClassOf<WWWCallback>(), nullptr, "OnWWW"));
    return s_RestNoResult;
}

std::string RestText(const Managed::StringObject* s)
{
    return s != nullptr ? Managed::StringToUTF8(s) : std::string();
}

void RestAppendHeaders(std::string& out, Managed::DictionaryObject* headers)
{
    for (int32_t i = 0; i < headers->m_Count; ++i)
    {
        const std::string key = RestText(headers->m_Keys->Elements()[i]);
        Managed::ObjectHeader* value = headers->m_Values->Elements()[i];
        std::string shown;
        if (IsSecretHeader(key))
            shown = "<redacted>";
        else if (value != nullptr && value->m_Class == Managed::Corlib().m_String)
            shown = RestText(static_cast<Managed::StringObject*>(value));
        out += "  key:" + key + " value:" + shown + "\n";
    }
}
} // namespace

// ---- callbacks

void BoolCallback::RegisterManagedClass()
{
    Managed::ClassBuilder<BoolCallback>(kEngineAssemblyFileName, kRestUtilNamespace, "BoolCallback",
                                        Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

void StringCallback::RegisterManagedClass()
{
    Managed::ClassBuilder<StringCallback>(kEngineAssemblyFileName, kRestUtilNamespace, "StringCallback",
                                          Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

void WWWCallback::RegisterManagedClass()
{
    Managed::ClassBuilder<WWWCallback>(kEngineAssemblyFileName, kRestUtilNamespace, "WWWCallback",
                                       Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

Managed::DelegateObject* BindCallback(Managed::ClassRecord* delegateClass, Managed::ObjectHeader* target,
                                      const char* name)
{
    const Managed::ClassRecord* owner = target != nullptr ? target->m_Class : Managed::ClassOf<RestDoNothing>();
    for (; owner != nullptr; owner = owner->m_Parent)
        for (const Managed::MethodRecord* method : owner->m_Methods)
            if (std::strcmp(method->m_Name, name) == 0)
                return Managed::DelegateNew(delegateClass, target, method);
    return nullptr;
}

void InvokeCallback(Managed::DelegateObject* callback, bool value)
{
    if (callback == nullptr)
        return;
    void* args[1] = {&value};
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

void InvokeCallback(Managed::DelegateObject* callback, Managed::ObjectHeader* value)
{
    if (callback == nullptr)
        return;
    void* args[1] = {value};
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// ---- RestParams

RestParams* RestParams::New()
{
    auto* params = static_cast<RestParams*>(Managed::ObjectNewConstructed(Managed::ClassOf<RestParams>()));
    params->url = Managed::StringNew("");
    params->acceptType = Managed::StringNew("*/*");
    params->body = nullptr;
    params->customHeaders = Managed::DictionaryNew();
    params->resultCallback = RestNoResult();
    params->verb = int32_t(RestVerb::Get);
    return params;
}

Managed::StringObject* RestParams::GetBodySafe()
{
    return body != nullptr ? body : Managed::StringNew("<null>");
}

Managed::StringObject* RestParams::ToString()
{
    std::string out;
    out += std::string("verb:") + (verb == int32_t(RestVerb::Post) ? "Post" : "Get") + "\n";
    out += "url:" + RestText(url) + "\n";
    out += "accept-type:" + RestText(acceptType) + "\n";
    out += "body:" + RestText(GetBodySafe()) + "\n";
    if (customHeaders != nullptr && customHeaders->m_Count > 0)
    {
        out += "customHeaders:\n";
        RestAppendHeaders(out, customHeaders);
    }
    return Managed::StringNew(out.c_str());
}

void RestParams::RegisterManagedClass()
{
    using namespace Managed;
    using P = RestParams;
    ClassBuilder<P>(kEngineAssemblyFileName, kRestUtilNamespace, "RestParams", nullptr, kSealed)
        .Field("url", &P::url)
        .Field("acceptType", &P::acceptType)
        .Field("body", &P::body)
        .Field("customHeaders", &P::customHeaders)
        .Field("resultCallback", &P::resultCallback)
        .Field("verb", &P::verb)
        .Method<&P::GetBodySafe>("GetBodySafe")
        .Done();
}

// ---- BaseWWW and OrvexWWW

Managed::StringObject* BaseWWW::GetHeader(Managed::StringObject* key)
{
    Managed::DictionaryObject* headers = static_cast<OrvexWWW*>(this)->get_responseHeaders();
    if (headers == nullptr || key == nullptr)
        return nullptr;
    std::string upper = RestText(key);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    Managed::ObjectHeader* value = nullptr;
    if (!Managed::DictionaryTryGetValue(headers, upper.c_str(), &value) || value == nullptr ||
        value->m_Class != Managed::Corlib().m_String)
        return nullptr;
    return static_cast<Managed::StringObject*>(value);
}

int32_t BaseWWW::get_statusCode()
{
    return StatusCodeOf(GetHeader(Managed::StringNew("STATUS")));
}

int32_t BaseWWW::StatusCodeOf(Managed::StringObject* status)
{
    if (status == nullptr)
        return 0;
    // Split at spaces into at most three parts; the second is the code.
    const std::string text = RestText(status);
    const size_t first = text.find(' ');
    if (first == std::string::npos)
        return 0;
    const size_t second = text.find(' ', first + 1);
    const std::string code = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (code.empty() || code.size() > 10)
        return 0;
    int64_t value = 0;
    size_t i = 0;
    const bool negative = code[0] == '-';
    if (code[0] == '-' || code[0] == '+')
        ++i;
    if (i == code.size())
        return 0;
    for (; i < code.size(); ++i)
    {
        if (code[i] < '0' || code[i] > '9')
            return 0;
        value = value * 10 + (code[i] - '0');
    }
    if (negative)
        value = -value;
    return value < INT32_MIN || value > INT32_MAX ? 0 : int32_t(value);
}

Managed::StringObject* BaseWWW::ToString()
{
    auto* self = static_cast<OrvexWWW*>(this);
    std::string out;
    if (Managed::StringObject* error = self->get_error(); error != nullptr)
        out += "Error:" + RestText(error) + "\n";
    out += "Headers:\n";
    if (Managed::DictionaryObject* headers = self->get_responseHeaders(); headers != nullptr)
        RestAppendHeaders(out, headers);
    if (Managed::Array<uint8_t>* bytes = self->get_bytes(); bytes != nullptr && bytes->m_Length > 0)
        out += "Body:" + std::string(reinterpret_cast<const char*>(bytes->Elements()), size_t(bytes->m_Length)) + "\n";
    return Managed::StringNew(out.c_str());
}

void BaseWWW::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<BaseWWW>(kEngineAssemblyFileName, kRestUtilNamespace, "BaseWWW", nullptr,
                          kTypeAttrPublic | kTypeAttrAbstract)
        .Field("m_WWW", &BaseWWW::m_WWW, kFieldPrivate)
        .Method<&BaseWWW::GetHeader>("GetHeader")
        .Method<&BaseWWW::get_statusCode>("get_statusCode")
        .Done();
}

OrvexWWW* OrvexWWW::New(WWW* www)
{
    auto* wrapper = static_cast<OrvexWWW*>(Managed::ObjectNewConstructed(Managed::ClassOf<OrvexWWW>()));
    wrapper->m_WWW = www;
    return wrapper;
}

Managed::Array<uint8_t>* OrvexWWW::get_bytes()
{
    return m_WWW != nullptr ? m_WWW->get_bytes() : nullptr;
}

Managed::StringObject* OrvexWWW::get_error()
{
    return m_WWW != nullptr ? m_WWW->get_error() : nullptr;
}

Managed::DictionaryObject* OrvexWWW::get_responseHeaders()
{
    return m_WWW != nullptr ? m_WWW->get_responseHeaders() : nullptr;
}

void OrvexWWW::Dispose()
{
    if (m_WWW != nullptr)
        m_WWW->Dispose();
}

void OrvexWWW::RegisterManagedClass()
{
    using namespace Managed;
    using W = OrvexWWW;
    ClassBuilder<W>(kEngineAssemblyFileName, kRestUtilNamespace, "OrvexWWW", ClassOf<BaseWWW>(), kSealed)
        .Method<&W::get_bytes>("get_bytes")
        .Method<&W::get_error>("get_error")
        .Method<&W::get_responseHeaders>("get_responseHeaders")
        .Method<&W::Dispose>("Dispose")
        .Done();
}

WWWFactory* WWWFactory::New()
{
    return static_cast<WWWFactory*>(Managed::ObjectNewConstructed(Managed::ClassOf<WWWFactory>()));
}

OrvexWWW* WWWFactory::newWWW(Managed::StringObject* url, Managed::Array<uint8_t>* body,
                             Managed::DictionaryObject* headers)
{
    return OrvexWWW::New(WWW::New(url, body, headers));
}

void WWWFactory::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<WWWFactory>(kEngineAssemblyFileName, kRestUtilNamespace, "WWWFactory", nullptr, kSealed)
        .Method<&WWWFactory::newWWW>("newWWW")
        .Done();
}

// ---- Rest

Rest* Rest::New(OrvexCoroutineManager* coroutineManager, WWWFactory* factory)
{
    auto* rest = static_cast<Rest*>(Managed::ObjectNewConstructed(Managed::ClassOf<Rest>()));
    rest->m_CoroutineManager = coroutineManager;
    rest->m_wwwFactory = factory;
    rest->InternetConnectivityCallback = RestIdleConnectivity();
    return rest;
}

void Rest::InternetConnected(BoolCallback* callback)
{
    InternetConnectivityCallback = static_cast<BoolCallback*>(
        Managed::DelegateCombine(InternetConnectivityCallback, callback));
    m_CoroutineManager->StartCoroutine(CheckConnection());
}

Managed::Enumerator Rest::CheckConnection()
{
    const int32_t serial = s_RestCheckSerial++;
    const float started = Time::get_timeSinceLevelLoad();
    OrvexEngine::Ping* ping = nullptr;
    if (!GetPingRunner())
        ping = OrvexEngine::Ping::New(Managed::StringNew(GetCrashLogSettings().pingTarget.c_str()));
    bool connected = false;
    for (;;)
    {
        int32_t time = kPingPending;
        if (ping == nullptr)
            time = GetPingRunner() ? GetPingRunner()(serial) : -1;
        else if (ping->get_isDone())
            time = ping->pingWrapper != nullptr ? static_cast<::Ping*>(ping->pingWrapper)->GetTime() : -1;
        if (time != kPingPending)
        {
            // Only an echo means connected; a ping that timed out or failed does not.
            connected = time >= 0;
            break;
        }
        if (Time::get_timeSinceLevelLoad() - started > kConnectionTimeout)
            break;
        co_yield WaitForEndOfFrame::New();
    }
    if (ping != nullptr)
        ping->DestroyPing();
    BoolCallback* pending = InternetConnectivityCallback;
    InternetConnectivityCallback = RestIdleConnectivity();
    InvokeCallback(pending, connected);
}

void Rest::Execute(RestParams* restParams)
{
    Managed::DictionaryObject* headers = Managed::DictionaryNew();
    Managed::DictionarySet(headers, Managed::StringNew("Accept"), restParams->acceptType);
    if (Managed::DictionaryObject* custom = restParams->customHeaders; custom != nullptr)
        for (int32_t i = 0; i < custom->m_Count; ++i)
            Managed::DictionarySet(headers, custom->m_Keys->Elements()[i], custom->m_Values->Elements()[i]);
    if (restParams->body != nullptr)
        Managed::DictionarySet(headers, Managed::StringNew("Content-Type"), Managed::StringNew("application/json"));
    Managed::Array<uint8_t>* postData = nullptr;
    if (restParams->verb == int32_t(RestVerb::Post) && restParams->body != nullptr)
    {
        const std::string utf8 = Managed::StringToUTF8(restParams->body);
        postData = static_cast<Managed::Array<uint8_t>*>(Managed::ArrayNew(Managed::Corlib().m_Byte, int(utf8.size())));
        std::memcpy(postData->Elements(), utf8.data(), utf8.size());
    }
    m_CoroutineManager->StartCoroutine(Do(restParams, postData, headers));
}

Managed::Enumerator Rest::Do(RestParams* restParams, Managed::Array<uint8_t>* postData,
                             Managed::DictionaryObject* headers)
{
    OrvexWWW* www = m_wwwFactory->newWWW(restParams->url, postData, headers);
    co_yield www->get_WWW();
    Managed::ExceptionObject* exception = nullptr;
    if (restParams->resultCallback != nullptr)
    {
        void* args[1] = {www};
        Managed::DelegateInvoke(restParams->resultCallback, args, &exception);
    }
    www->Dispose();
    if (exception != nullptr)
        Managed::Raise(exception);
}

void Rest::LogError(RestParams* restParams, BaseWWW* www, Managed::StringObject* reason)
{
    std::string out = "REST Failed. Request was:\n";
    out += restParams != nullptr ? RestText(restParams->ToString()) : std::string();
    out += "Result:\n";
    out += www != nullptr ? RestText(www->ToString()) : std::string("There was no result\n");
    out += "Reason:\n";
    out += RestText(reason);
    Debug::LogWarning(Managed::StringNew(out.c_str()));
}

void Rest::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<Rest>(kEngineAssemblyFileName, kRestUtilNamespace, "Rest", nullptr, kSealed)
        .Field("m_CoroutineManager", &Rest::m_CoroutineManager, kFieldPrivate)
        .Field("m_wwwFactory", &Rest::m_wwwFactory, kFieldPrivate)
        .Field("InternetConnectivityCallback", &Rest::InternetConnectivityCallback)
        .Method<&Rest::InternetConnected>("InternetConnected")
        .Method<&Rest::Execute>("Execute")
        .Done();
}
} // namespace OrvexEngine::CrashLog::Util
