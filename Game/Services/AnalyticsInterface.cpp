/*
 * Turns managed event names and key/value arrays into C strings and hands them to the native
 * analytics entry points. Awake has to run first: it starts the native layer and sets
 * m_Initialised, and until then an event ends as a logged error. Six of the log methods go through
 * AnalyticsCall and differ only in the entry point they pass; the Countly form repeats its steps
 * because its entry point also takes a count and a sum.
 */
#include "Game/Services/AnalyticsInterface.h"

#include "Game/GameClasses.h"
#include "Libraries/Plugins/iOS/Analytics/AnalyticsEntryPoints.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Object.h"

#include <string>
#include <vector>

namespace
{
// A null string becomes an empty one, so the native side gets a valid pointer even for a setting
// or event name that is null.
std::string AnalyticsInterfaceText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// The array's texts as the entry points take them; a null element stays null (it ends the list
// where it stands as a key).
class cAnalyticsArgs
{
public:
    // Fills the texts completely before taking any pointer: a vector that grows moves its strings,
    // and a short string can keep its characters inside itself, so an earlier c_str() could
    // dangle. A null element still pushes an empty text to keep both vectors on the same index.
    // For {"Type", null} the texts are "Type" and "", the pointers one address and one null, and
    // Count() is 2.
    explicit cAnalyticsArgs(Managed::Array<Managed::StringObject*>* args)
    {
        if (args == nullptr)
            OrvexEngine::Binding::RaiseNullReference();
        m_Texts.reserve(static_cast<size_t>(args->m_Length));
        for (int i = 0; i < args->m_Length; ++i)
            m_Texts.push_back((*args)[i] != nullptr ? Managed::StringToUTF8((*args)[i]) : std::string());
        for (int i = 0; i < args->m_Length; ++i)
            m_Pointers.push_back((*args)[i] != nullptr ? m_Texts[static_cast<size_t>(i)].c_str() : nullptr);
    }
    int32_t Count() const { return static_cast<int32_t>(m_Pointers.size()); }
    // An empty array gives a null list together with a count of 0.
    const char** Pointers() { return m_Pointers.empty() ? nullptr : m_Pointers.data(); }

private:
    // Owns the characters that m_Pointers points into, so the pointers are good only while this
    // object lives.
    std::vector<std::string> m_Texts;
    std::vector<const char*> m_Pointers;
};

using AnalyticsEntryPoint = void (*)(int32_t, const char*, const char**);

// The started check comes before the array is touched: a null array raises its error only once the
// layer is started, and before that ends in the log message like any other event.
void AnalyticsCall(const AnalyticsInterface& front, AnalyticsEntryPoint entry, Managed::StringObject* eventName,
                   Managed::Array<Managed::StringObject*>* args)
{
    const std::string name = AnalyticsInterfaceText(eventName);
    if (!front.m_Initialised)
    {
        OrvexEngine::Debug::LogError(
            Managed::StringNew(("Event '" + name + "' occured before Analytics Framework is initialised.").c_str()));
        return;
    }
    cAnalyticsArgs list(args);
    // name and list outlive this call but not the function, so the pointers end with it.
    entry(list.Count(), name.c_str(), list.Pointers());
}
} // namespace

void AnalyticsInterface::Awake()
{
    // The temporary strings live until the end of this full statement, which covers the native
    // call.
    _Analytics_init(AnalyticsInterfaceText(m_IOS_FlurryAppID).c_str(), AnalyticsInterfaceText(m_IOS_CountlyServer).c_str(),
                    AnalyticsInterfaceText(m_IOS_CountlyAppKey).c_str());
    // Set only after the start call has returned; nothing in this class sets it back.
    m_Initialised = true;
}

void AnalyticsInterface::OnApplicationPause(bool)
{
}

void AnalyticsInterface::OnApplicationQuit()
{
}

void AnalyticsInterface::LogEvent(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEvent, eventName, args);
}

void AnalyticsInterface::LogEventBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEventBegin, eventName, args);
}

void AnalyticsInterface::LogEventEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEventEnd, eventName, args);
}

void AnalyticsInterface::LogEventFlurry(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEventFlurry, eventName, args);
}

void AnalyticsInterface::LogEventFlurryBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEventFlurryBegin, eventName, args);
}

void AnalyticsInterface::LogEventFlurryEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    AnalyticsCall(*this, &_Analytics_logEventFlurryEnd, eventName, args);
}

// Passes nCount and dSum on unchanged, and checks in the order AnalyticsCall does: started first,
// then the array.
void AnalyticsInterface::LogEventCountly(Managed::StringObject* eventName, int32_t nCount, double dSum,
                                         Managed::Array<Managed::StringObject*>* args)
{
    const std::string name = AnalyticsInterfaceText(eventName);
    if (!m_Initialised)
    {
        OrvexEngine::Debug::LogError(
            Managed::StringNew(("Event '" + name + "' occured before Analytics Framework is initialised.").c_str()));
        return;
    }
    cAnalyticsArgs list(args);
    _Analytics_logEventCountly(list.Count(), name.c_str(), nCount, dSum, list.Pointers());
}

void AnalyticsInterface::RegisterManagedClass()
{
    using namespace Managed;
    using A = AnalyticsInterface;
    // m_Initialised is registered as not serialized because it is run-time state: Awake sets it,
    // not the scene.
    ClassBuilder<A>(kGameAssemblyFileName, "", "AnalyticsInterface", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_IOS_Dev_FlurryAppID", &A::m_IOS_Dev_FlurryAppID)
        .Field("m_IOS_Dev_CountlyServer", &A::m_IOS_Dev_CountlyServer)
        .Field("m_IOS_Dev_CountlyAppKey", &A::m_IOS_Dev_CountlyAppKey)
        .Field("m_ANDROID_Dev_FlurryAppID", &A::m_ANDROID_Dev_FlurryAppID)
        .Field("m_ANDROID_Dev_CountlyServer", &A::m_ANDROID_Dev_CountlyServer)
        .Field("m_ANDROID_Dev_CountlyAppKey", &A::m_ANDROID_Dev_CountlyAppKey)
        .Field("m_IOS_FlurryAppID", &A::m_IOS_FlurryAppID)
        .Field("m_IOS_CountlyServer", &A::m_IOS_CountlyServer)
        .Field("m_IOS_CountlyAppKey", &A::m_IOS_CountlyAppKey)
        .Field("m_ANDROID_FlurryAppID", &A::m_ANDROID_FlurryAppID)
        .Field("m_ANDROID_CountlyServer", &A::m_ANDROID_CountlyServer)
        .Field("m_ANDROID_CountlyAppKey", &A::m_ANDROID_CountlyAppKey)
        .Field("m_Initialised", &A::m_Initialised, kFieldPrivate | kFieldNotSerialized)
        .Method<&A::Awake>("Awake", kMethodPrivate)
        .Method<&A::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&A::OnApplicationQuit>("OnApplicationQuit", kMethodPrivate)
        .Method<&A::LogEvent>("LogEvent")
        .Method<&A::LogEventBegin>("LogEventBegin")
        .Method<&A::LogEventEnd>("LogEventEnd")
        .Method<&A::LogEventFlurry>("LogEventFlurry")
        .Method<&A::LogEventFlurryBegin>("LogEventFlurryBegin")
        .Method<&A::LogEventFlurryEnd>("LogEventFlurryEnd")
        .Method<&A::LogEventCountly>("LogEventCountly")
        .Done();
}
