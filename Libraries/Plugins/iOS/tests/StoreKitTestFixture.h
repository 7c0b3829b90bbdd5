#pragma once
// The store side's test set-up over the kit's: the native registry and the event relay dropped (a
// new process), a recording observer of the nine store notifications, a small catalogue document,
// and a way to replace the key-value file by one that is no database.
//
// The document: currency "cur"; single-use "su"; lifetime "life" and "gad"; equippable "eqA"
// (local) and "eqB" (category), both in category "cat", and "eqG" (global); the upgrade chain
// A, B, C of "gad" stored as C, A, B; pack "suPack" of 3 "su".

#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/tests/KestroTestFixture.h"

#include <json/reader.h>
#include <sqlite3.h>
#include <json/value.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

struct RecordedStoreNotification
{
    std::string m_Name;
    Json::Value m_UserInfo; // null when the post had none
    const void* m_Sender = nullptr;
};

// The dynamic type of the entity a pointer holds.
template <class T> const std::type_info& HeldType(const std::shared_ptr<T>& held)
{
    const T& entity = *held;
    return typeid(entity);
}

class StoreKitTest : public KestroTest
{
protected:
    void SetUp() override
    {
        KestroTest::SetUp();
        StoreInfo::resetForTesting();
        OrvexStoreEventDispatcher::resetForTesting();
    }
    void TearDown() override
    {
        OrvexStoreEventDispatcher::resetForTesting();
        StoreInfo::resetForTesting();
        KestroTest::TearDown();
    }

    void RecordStoreNotifications()
    {
        StoreEventHandling::observeAllEventsWithObserverWithSelector(this, [this](const Foundation::Notification& n) {
            RecordedStoreNotification posted{n.m_Name, Json::Value(), n.m_Object};
            if (n.m_UserInfo != nullptr)
                posted.m_UserInfo = *static_cast<const Json::Value*>(n.m_UserInfo);
            m_Notifications.push_back(posted);
        });
    }

    // The recorded names, each followed by the good it names ("VirtualGood" or "EquippableVG").
    std::vector<std::string> PostedNames() const
    {
        std::vector<std::string> names;
        for (const RecordedStoreNotification& posted : m_Notifications)
        {
            std::string name = posted.m_Name;
            for (const char* key : {"VirtualGood", "EquippableVG"})
                if (posted.m_UserInfo.isMember(key))
                    name += " " + posted.m_UserInfo[key].asString();
            names.push_back(name);
        }
        return names;
    }

    // The key-value file replaced by bytes that are no database (a new process reads it).
    void BreakStoreFile()
    {
        KeyValueStorage::resetForTesting();
        std::filesystem::create_directories(ApplicationSupport());
        WriteFile(StorePath(), "this is not a key-value database");
        Restart();
        KeyValueStorage::kvDatabase();
    }

    // Runs sql on the key-value file with a connection of the test's own.
    void RunOnStoreFile(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(StorePath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    static Json::Value ParseJsonText(const std::string& text)
    {
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(text);
        EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
        return value;
    }

    static std::string SampleCatalogue(int32_t suPrice = 5)
    {
        return R"({
  "currencies": [{"className": "VirtualCurrency", "name": "Coins", "description": "coins", "itemId": "cur"}],
  "goods": {
    "singleUse": [{"name": "Su", "description": "one use", "itemId": "su",
                   "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": )" +
               std::to_string(suPrice) + R"(}}],
    "lifetime": [{"name": "Life", "itemId": "life", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 100}},
                 {"name": "Gadget", "itemId": "gad", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 50}}],
    "equippable": [{"name": "A", "itemId": "eqA", "equipping": "local", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 10}},
                   {"name": "B", "itemId": "eqB", "equipping": "category", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 20}},
                   {"name": "G", "itemId": "eqG", "equipping": "global", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 30}}],
    "goodUpgrades": [{"name": "C", "itemId": "gadC", "good_itemId": "gad", "prev_itemId": "gadB", "next_itemId": "",
                      "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 300}},
                     {"name": "A", "itemId": "gadA", "good_itemId": "gad", "prev_itemId": "", "next_itemId": "gadB",
                      "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 100}},
                     {"name": "B", "itemId": "gadB", "good_itemId": "gad", "prev_itemId": "gadA", "next_itemId": "gadC",
                      "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 200}}],
    "goodPacks": [{"name": "Pack", "itemId": "suPack", "good_itemId": "su", "good_amount": 3,
                   "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 12}}]
  },
  "categories": [{"className": "VirtualCategory", "name": "cat", "goods_itemIds": ["eqA", "eqB"]}]
})";
    }

    std::vector<RecordedStoreNotification> m_Notifications;
};
