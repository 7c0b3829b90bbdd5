#include "Game/Services/AnalyticsManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

cAnalyticsManager* cAnalyticsManager::s_Instance = nullptr;

namespace
{
std::string AnalyticsText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

cAnalyticsManager::sLoggedEvent AnalyticsEventOf(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    cAnalyticsManager::sLoggedEvent event;
    event.m_Name = AnalyticsText(eventName);
    const int count = args != nullptr ? args->m_Length : 0;
    for (int i = 0; i < count; i += 2)
        event.m_Pairs.emplace_back(AnalyticsText((*args)[i]), i + 1 < count ? AnalyticsText((*args)[i + 1]) : std::string());
    return event;
}
} // namespace

std::vector<cAnalyticsManager::sLoggedEvent>& cAnalyticsManager::LoggedEvents()
{
    static std::vector<sLoggedEvent> s_Logged;
    return s_Logged;
}

void cAnalyticsManager::LogEvent(Managed::StringObject* eventName, double amount, Managed::Array<Managed::StringObject*>* args)
{
    sLoggedEvent event = AnalyticsEventOf(eventName, args);
    event.m_HasAmount = true;
    event.m_Amount = amount;
    LoggedEvents().push_back(std::move(event));
}

void cAnalyticsManager::LogEvent(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args)
{
    LoggedEvents().push_back(AnalyticsEventOf(eventName, args));
}

void cAnalyticsManager::GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why)
{
    sLoggedEvent event;
    event.m_Name = "Free IGC - " + AnalyticsText(currencyId);
    event.m_HasAmount = true;
    event.m_Amount = amount;
    event.m_Pairs.emplace_back("Reason", AnalyticsText(why));
    LoggedEvents().push_back(std::move(event));
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(currencyId, amount, why);
}

void cAnalyticsManager::RegisterManagedClass()
{
    using namespace Managed;
    using WithAmount = void (cAnalyticsManager::*)(StringObject*, double, Array<StringObject*>*);
    using PairsOnly = void (cAnalyticsManager::*)(StringObject*, Array<StringObject*>*);
    ClassBuilder<cAnalyticsManager>(kGameAssemblyFileName, "", "cAnalyticsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &cAnalyticsManager::s_Instance, kFieldPrivate)
        .Method<static_cast<WithAmount>(&cAnalyticsManager::LogEvent)>("LogEvent")
        .Method<static_cast<PairsOnly>(&cAnalyticsManager::LogEvent)>("LogEvent")
        .Method<&cAnalyticsManager::GiveCurrencyForFree>("GiveCurrencyForFree")
        .Done();
}
