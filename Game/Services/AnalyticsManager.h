#pragma once
// The game's analytics singleton: game scripts log their events through it (to the scene's
// AnalyticsInterface), and it turns the store's, the store manager's and the social managers'
// events into analytics events. Each event it passes on is also written down in order (name, the
// sum when given, the key/value pairs) for tests. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KestroKit
{
struct PurchasableVirtualItem;
}
namespace Managed
{
struct DelegateObject;
}
struct AnalyticsInterface;

struct cAnalyticsManager : OrvexEngine::MonoBehaviour
{
    struct sLoggedEvent
    {
        std::string m_Name;
        bool m_HasAmount = false;
        double m_Amount = 0.0;
        std::vector<std::pair<std::string, std::string>> m_Pairs;
    };

    // The scene's analytics front. Without one the events are only written down.
    AnalyticsInterface* m_Interface = nullptr;
    // The store events' handler HookUpActions added (removed again at OnDestroy).
    Managed::DelegateObject* m_ItemPurchasedHandler = nullptr;
    bool m_HookedUp = false;

    static cAnalyticsManager* s_Instance;
    static cAnalyticsManager* GetInstance() { return s_Instance; }

    void Awake();
    void Start();
    void OnDestroy();

    // Pass-throughs to the front. The pairs are alternating keys and values.
    void LogEvent(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurry(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurryBegin(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventFlurryEnd(Managed::StringObject* eventName, Managed::Array<Managed::StringObject*>* args);
    void LogEventCountly(Managed::StringObject* eventName, int32_t nCount, double dSum,
                         Managed::Array<Managed::StringObject*>* args);
    // The flurry event, then the countly one with count 1 and the sum.
    void LogEvent(Managed::StringObject* eventName, double sum, Managed::Array<Managed::StringObject*>* args);

    // The game's events. GiveCurrencyForFree only logs: it hears the store manager's grant, which
    // has credited the currency already.
    void GiveItemForFree(Managed::StringObject* itemId, Managed::StringObject* why);
    void RecievedCurrency(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why);
    void GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why);
    void onItemPurchased(KestroKit::PurchasableVirtualItem* item, Managed::StringObject* payload);
    void LogSpentMoneyEvent(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* type);
    void LogInFirstTimeFacebook();
    void LogInfirstTimeGameCenter();
    void OnLogInSocialFirstTime(Managed::StringObject* socialName);
    void OnShareSuccess();

    // Every event passed on since the last clear, in order, while service calls are recorded
    // (ServiceCallRecords.h).
    static std::vector<sLoggedEvent>& LoggedEvents();

    static void RegisterManagedClass();

private:
    void HookUpActions();
    void UnhookActions();
};
