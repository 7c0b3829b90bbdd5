#pragma once
// The relay from the native store notifications to the scripts: one observer of all nine
// notifications for the process, which turns each into a deferred script message to the object
// "StoreEvents" (method name and JSON text), and the eventDispatcher_ entry points through which
// the script side starts the relay and posts the events that began on its side, with the relay as
// sender, so the relay never forwards them back. Malformed input (a missing item id or number, a
// push text that is no JSON object) is logged under "KESTRO Orvex OrvexStoreEventDispatcher" and
// goes nowhere. Main thread.

#ifdef __cplusplus
#include "Platform/Foundation/NotificationCenter.h"

class OrvexStoreEventDispatcher
{
public:
    // Makes the one instance (registered for every store notification) unless there is one.
    static void initialize();
    // The instance, null before the first initialize.
    static OrvexStoreEventDispatcher* instance();

    // The observer callback: queues the script message of a notification another sender posted.
    void handleEvent(const Foundation::Notification& notification);

    // Tests: the instance unregistered and dropped, as in a new process.
    static void resetForTesting();

private:
    OrvexStoreEventDispatcher();
};

extern "C" {
#endif

// Starts the relay (once per process; later calls do nothing more).
void eventDispatcher_Init(void);
// The message text is not read; posts "KestroStoreInitialized" without user info.
void eventDispatcher_PushEventKestroStoreInitialized(const char* message);
// Posts "UnexpectedErrorInStore" with "error_code" 0; the message is not carried.
void eventDispatcher_PushEventUnexpectedStoreError(const char* message);
// A JSON object with "itemId" (and the event's other fields) each.
void eventDispatcher_PushEventCurrencyBalanceChanged(const char* json);
void eventDispatcher_PushEventGoodBalanceChanged(const char* json);
void eventDispatcher_PushEventGoodEquipped(const char* json);
void eventDispatcher_PushEventGoodUnEquipped(const char* json);
void eventDispatcher_PushEventGoodUpgrade(const char* json);
void eventDispatcher_PushEventItemPurchased(const char* json);
void eventDispatcher_PushEventItemPurchaseStarted(const char* json);

#ifdef __cplusplus
}
#endif
