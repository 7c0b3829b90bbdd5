/*
 * Carries store notifications to the script object as queued messages, and script events back into
 * the notification center. Outgoing, handleEvent finds a route by name, MessageText builds the
 * JSON, and the native queue takes it. Incoming, the eventDispatcher_Push functions rebuild a user
 * info from the script's text and post it with the dispatcher itself as sender. That sender mark
 * is what keeps a pushed event from returning to the script. eventDispatcher_Init has to run
 * before anything is forwarded.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <json/value.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace
{
const char kTag[] = "KESTRO Orvex OrvexStoreEventDispatcher";
const char kScriptObject[] = "StoreEvents";

// Both the single dispatcher and the sender mark of pushed events. Null until initialize runs, and
// again after resetForTesting.
OrvexStoreEventDispatcher* s_Instance = nullptr;

void LogError(const std::string& message)
{
    KestroUtils::LogErrorWithMessage(kTag, message);
}

// How one notification becomes a message: its user-info key of the item, and whether it carries
// the two numbers, an optional upgrade or a payload.
enum class Extra
{
    kNone,
    kBalance,
    kUpgrade,
    kPayload,
};

// One row of the forwarding table. A new event needs a row here, and its item key must be the one
// its poster uses, or MessageText drops the event.
struct Route
{
    const char* m_Notification;
    const char* m_Method;
    const char* m_ItemKey; // null: the empty text, no JSON
    Extra m_Extra;
};

// First match wins, in this order; a name not listed is not forwarded.
const Route kRoutes[] = {
    {StoreNotification::kChangedCurrencyBalance, "onCurrencyBalanceChanged", StoreNotification::kVirtualCurrency, Extra::kBalance},
    {StoreNotification::kChangedGoodBalance, "onGoodBalanceChanged", StoreNotification::kVirtualGood, Extra::kBalance},
    {StoreNotification::kVirtualGoodEquipped, "onGoodEquipped", StoreNotification::kEquippableVG, Extra::kNone},
    {StoreNotification::kVirtualGoodUnequipped, "onGoodUnequipped", StoreNotification::kEquippableVG, Extra::kNone},
    {StoreNotification::kVirtualGoodUpgrade, "onGoodUpgrade", StoreNotification::kVirtualGood, Extra::kUpgrade},
    {StoreNotification::kItemPurchased, "onItemPurchased", StoreNotification::kPurchasableVirtualItemId, Extra::kPayload},
    {StoreNotification::kItemPurchaseProcessStarted, "onItemPurchaseStarted", StoreNotification::kPurchasableVirtualItemId, Extra::kNone},
    {StoreNotification::kKestroStoreInitialized, "onKestroStoreInitialized", nullptr, Extra::kNone},
};

const Route* FindRoute(const char* name)
{
    // strcmp must not be given null, so a notification without a name simply matches no route.
    if (name == nullptr)
        return nullptr;
    for (const Route& route : kRoutes)
        if (std::strcmp(route.m_Notification, name) == 0)
            return &route;
    return nullptr;
}

// The message's JSON text, or none (logged) when the user info lacks what the event needs.
std::optional<std::string> MessageText(const Route& route, const Json::Value* userInfo)
{
    // An empty text differs from none: the caller still sends the empty one, while none cancels
    // the message.
    if (route.m_ItemKey == nullptr)
        return std::string();
    // The order matters: null and non-object user infos are ruled out before the key lookup, which
    // is valid only on an object.
    if (userInfo == nullptr || !userInfo->isObject() || !(*userInfo)[route.m_ItemKey].isString())
    {
        LogError(std::string(route.m_Notification) + " without its item id is not forwarded.");
        return std::nullopt;
    }
    Json::Value message(Json::objectValue);
    message["itemId"] = (*userInfo)[route.m_ItemKey];
    switch (route.m_Extra)
    {
    case Extra::kBalance:
        for (const char* key : {StoreNotification::kBalance, StoreNotification::kAmountAdded})
        {
            const Json::Value& number = (*userInfo)[key];
            // Both numbers are required, and one missing or unfit number drops the whole message.
            // JsonCpp counts a real without a fraction as integral, so 5.0 passes while 5.5 and
            // the text "5" do not.
            if (!number.isIntegral())
            {
                LogError(std::string(route.m_Notification) + " without an integer \"" + key + "\" is not forwarded.");
                return std::nullopt;
            }
            message[key] = number;
        }
        break;
    case Extra::kUpgrade:
    {
        const Json::Value& upgrade = (*userInfo)[StoreNotification::kUpgradeVG];
        // The key is written even without an upgrade, with "" as its value. A good "sword"
        // upgraded to "sword_2" gives itemId "sword" and upgradeItemId "sword_2"; with the upgrade
        // removed, upgradeItemId is "".
        message["upgradeItemId"] = upgrade.isString() ? upgrade.asString() : std::string();
        break;
    }
    case Extra::kPayload:
    {
        const Json::Value& payload = (*userInfo)[StoreNotification::kDeveloperPayload];
        message["payload"] = payload.isString() ? payload.asString() : std::string();
        break;
    }
    case Extra::kNone:
        break;
    }
    return KestroUtils::dictToJsonString(message);
}

// The user info of a pushed item event from the script's JSON text; none (logged) for a text that
// is no object or has no "itemId".
std::optional<Json::Value> PushedUserInfo(const char* entry, const char* json, const char* itemKey)
{
    // Checked here so that the parser is never handed a null pointer.
    if (json == nullptr)
    {
        LogError(std::string(entry) + ": no text, nothing posted.");
        return std::nullopt;
    }
    std::optional<Json::Value> parsed = KestroUtils::jsonStringToDict(json);
    if (!parsed || !parsed->isObject() || !(*parsed)["itemId"].isString())
    {
        LogError(std::string(entry) + ": not a JSON object with an \"itemId\", nothing posted.");
        return std::nullopt;
    }
    Json::Value userInfo(Json::objectValue);
    // The script uses "itemId" for every event, while native observers look the id up under a key
    // that depends on the event, so the caller names that key.
    userInfo[itemKey] = (*parsed)["itemId"];
    // Optional fields are copied with whatever JSON type they have and are left out when absent.
    // Members not listed here are dropped.
    const std::pair<const char*, const char*> renamed[] = {
        {"upgradeItemId", StoreNotification::kUpgradeVG},
        {"payload", StoreNotification::kDeveloperPayload},
        {"balance", StoreNotification::kBalance},
        {"amountAdded", StoreNotification::kAmountAdded},
    };
    for (const auto& [from, to] : renamed)
        if (parsed->isMember(from))
            userInfo[to] = (*parsed)[from];
    return userInfo;
}

void PostAsRelay(const char* name, const Json::Value* userInfo)
{
    // The user info belongs to the caller and lives only until this call returns, so an observer
    // that needs it later has to copy it.
    Foundation::NotificationCenter::Default().Post(name, s_Instance, userInfo);
}

// Nothing unwinds into the script side.
template <typename Body>
void Guarded(const char* entry, Body&& body)
{
    // Building the log text allocates and can throw as well, hence the inner try: an exception
    // leaving the handler would otherwise unwind through the C entry point.
    try
    {
        body();
    }
    catch (const std::exception& error)
    {
        try
        {
            LogError(std::string(entry) + ": " + error.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
    }
}

void PushItemEvent(const char* entry, const char* json, const char* notification, const char* itemKey)
{
    Guarded(entry, [&] {
        // With no user info the reason is already logged, and nothing is posted.
        if (std::optional<Json::Value> userInfo = PushedUserInfo(entry, json, itemKey))
            PostAsRelay(notification, &*userInfo);
    });
}
} // namespace

OrvexStoreEventDispatcher::OrvexStoreEventDispatcher()
{
    // The callback captures this, so the registration must not outlive the object; resetForTesting
    // removes it before deleting.
    StoreEventHandling::observeAllEventsWithObserverWithSelector(
        this, [this](const Foundation::Notification& notification) { handleEvent(notification); });
}

void OrvexStoreEventDispatcher::initialize()
{
    // Repeated calls change nothing. A second dispatcher would register a second observer, and
    // events would reach the script twice.
    if (s_Instance == nullptr)
        s_Instance = new OrvexStoreEventDispatcher;
}

OrvexStoreEventDispatcher* OrvexStoreEventDispatcher::instance()
{
    return s_Instance;
}

void OrvexStoreEventDispatcher::handleEvent(const Foundation::Notification& notification)
{
    // Compares the sender's address, not the event's name, so the same event posted by native code
    // is still forwarded.
    if (notification.m_Object == this)
        return; // pushed from the script side, which raised it already
    const Route* route = FindRoute(notification.m_Name);
    if (route == nullptr)
        return;
    // The user info arrives untyped. The cast relies on every poster of a routed notification
    // passing a Json::Value or null, so the route has to be found first.
    const std::optional<std::string> text = MessageText(*route, static_cast<const Json::Value*>(notification.m_UserInfo));
    // Tests for none, not for an empty text, so the initialized event still goes out with "".
    if (!text)
        return;
    NativeMessageQueue::Enqueue(kScriptObject, route->m_Method, text->c_str());
}

void OrvexStoreEventDispatcher::resetForTesting()
{
    if (s_Instance == nullptr)
        return;
    // Unregistering comes first; a notification arriving after the delete would call into a freed
    // object.
    Foundation::NotificationCenter::Default().RemoveObserver(s_Instance);
    delete s_Instance;
    s_Instance = nullptr;
}

extern "C" {

void eventDispatcher_Init(void)
{
    Guarded("eventDispatcher_Init", [] {
        KestroUtils::LogDebugWithMessage(kTag, "Initializing StoreEventHandler ...");
        OrvexStoreEventDispatcher::initialize();
    });
}

void eventDispatcher_PushEventKestroStoreInitialized(const char*)
{
    // The argument is ignored and the event carries no user info, matching its route, which has no
    // item key.
    Guarded("eventDispatcher_PushEventKestroStoreInitialized",
            [] { PostAsRelay(StoreNotification::kKestroStoreInitialized, nullptr); });
}

void eventDispatcher_PushEventUnexpectedStoreError(const char*)
{
    Guarded("eventDispatcher_PushEventUnexpectedStoreError", [] {
        Json::Value userInfo(Json::objectValue);
        // The text passed in is not read, so observers get code 0 for every pushed error. This
        // notification has no route, so it is not forwarded whoever posts it.
        userInfo[StoreNotification::kErrorCode] = 0;
        PostAsRelay(StoreNotification::kUnexpectedErrorInStore, &userInfo);
    });
}

void eventDispatcher_PushEventCurrencyBalanceChanged(const char* json)
{
    // The balance numbers are not checked on this path: an event with only "itemId" is still
    // posted, just without them.
    PushItemEvent("eventDispatcher_PushEventCurrencyBalanceChanged", json, StoreNotification::kChangedCurrencyBalance,
                  StoreNotification::kVirtualCurrency);
}

void eventDispatcher_PushEventGoodBalanceChanged(const char* json)
{
    PushItemEvent("eventDispatcher_PushEventGoodBalanceChanged", json, StoreNotification::kChangedGoodBalance,
                  StoreNotification::kVirtualGood);
}

void eventDispatcher_PushEventGoodEquipped(const char* json)
{
    PushItemEvent("eventDispatcher_PushEventGoodEquipped", json, StoreNotification::kVirtualGoodEquipped,
                  StoreNotification::kEquippableVG);
}

void eventDispatcher_PushEventGoodUnEquipped(const char* json)
{
    PushItemEvent("eventDispatcher_PushEventGoodUnEquipped", json, StoreNotification::kVirtualGoodUnequipped,
                  StoreNotification::kEquippableVG);
}

void eventDispatcher_PushEventGoodUpgrade(const char* json)
{
    // The good goes under the same key as in a good balance event, and the upgrade's id is added
    // when the script gives one.
    PushItemEvent("eventDispatcher_PushEventGoodUpgrade", json, StoreNotification::kVirtualGoodUpgrade,
                  StoreNotification::kVirtualGood);
}

void eventDispatcher_PushEventItemPurchased(const char* json)
{
    // A "payload" member, when present, reaches observers as the developer payload.
    PushItemEvent("eventDispatcher_PushEventItemPurchased", json, StoreNotification::kItemPurchased,
                  StoreNotification::kPurchasableVirtualItemId);
}

void eventDispatcher_PushEventItemPurchaseStarted(const char* json)
{
    PushItemEvent("eventDispatcher_PushEventItemPurchaseStarted", json, StoreNotification::kItemPurchaseProcessStarted,
                  StoreNotification::kPurchasableVirtualItemId);
}
} // extern "C"
