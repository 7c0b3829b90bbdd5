#pragma once
// The analytics manager in its least form so far: the singleton and its event log. Each event is
// written down in order (name, the amount when given, the key/value pairs) where the analytics
// services will later receive it. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct cAnalyticsManager : OrvexEngine::MonoBehaviour
{
    struct sLoggedEvent
    {
        std::string m_Name;
        bool m_HasAmount = false;
        double m_Amount = 0.0;
        std::vector<std::pair<std::string, std::string>> m_Pairs;
    };

    static cAnalyticsManager* s_Instance;
    static cAnalyticsManager* GetInstance() { return s_Instance; }

    // The pairs are alternating keys and values; a key without value gets "". Null texts read "".
    void LogEvent(Managed::StringObject* eventName, double amount, Managed::Array<Managed::StringObject*>* args);
    void LogEvent(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);

    // Logs "Free IGC - " + the currency id with the amount and the reason (pair "Reason"), then
    // credits the currency through the store manager (nothing is credited without one).
    void GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why);

    // Every event logged since the last clear, in order.
    static std::vector<sLoggedEvent>& LoggedEvents();

    static void RegisterManagedClass();
};
