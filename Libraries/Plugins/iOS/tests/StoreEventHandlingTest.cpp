// The native store notifications: names, senders and user info, posted synchronously.

#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"

#include "Libraries/Plugins/iOS/tests/KestroTestFixture.h"

#include <json/value.h>

namespace
{
// A copy of one notification, kept so that the checks can run after the post has returned.
struct PostedNotification
{
    std::string m_Name;
    // Compared by address only and never dereferenced, so it may point to any type.
    const void* m_Object;
    // Empty when the notification came with a null user info pointer, which is different from an
    // empty JSON object.
    std::optional<Json::Value> m_UserInfo;
};

class StoreEventHandlingTest : public KestroTest
{
protected:
    // The fixture's address is the observer key. The same pointer is used later to count the
    // registrations and to remove them.
    void ObserveAll()
    {
        StoreEventHandling::observeAllEventsWithObserverWithSelector(this, [this](const Foundation::Notification& n) {
            PostedNotification posted{n.m_Name, n.m_Object, std::nullopt};
            // User info arrives as an untyped pointer, so the cast relies on the poster passing a
            // Json::Value. The value is copied here because it may be a local of the poster, as in
            // the relay loop below.
            if (n.m_UserInfo != nullptr)
                posted.m_UserInfo = *static_cast<const Json::Value*>(n.m_UserInfo);
            m_Posted.push_back(posted);
        });
    }
    std::vector<PostedNotification> m_Posted;
};

// Builds the expected object from key and value pairs. A repeated key would keep its last value.
Json::Value UserInfo(std::initializer_list<std::pair<const char*, Json::Value>> entries)
{
    Json::Value info(Json::objectValue);
    for (const auto& [key, value] : entries)
        info[key] = value;
    return info;
}
} // namespace

TEST_F(StoreEventHandlingTest, EachPostCarriesItsUserInfoInsideThePost)
{
    ObserveAll();
    struct Case
    {
        // Held as a function so that the post happens inside the loop, after the record has been
        // cleared.
        std::function<void()> m_Post;
        const char* m_Name;
        std::optional<Json::Value> m_UserInfo;
    };
    // Each row pairs a post with its expected name and user info. In the balance rows the first
    // argument becomes "balance" and the last "amountAdded", so (1200, "currency_gems", -300)
    // gives 1200 and -300. Absent optionals differ by event: an upgrade without an id leaves
    // "UpgradeVG" out, while a purchase without a payload still carries "DeveloperPayload" as an
    // empty string.
    const Case cases[] = {
        {[] { StoreEventHandling::postChangedBalanceForCurrencyWithAmount(1200, "currency_gems", -300); },
         "ChangedCurrencyBalance", UserInfo({{"VirtualCurrency", "currency_gems"}, {"balance", 1200}, {"amountAdded", -300}})},
        {[] { StoreEventHandling::postChangedBalanceForGoodWithAmount(3, "good_jetpack", 1); }, "ChangedGoodBalance",
         UserInfo({{"VirtualGood", "good_jetpack"}, {"balance", 3}, {"amountAdded", 1}})},
        {[] { StoreEventHandling::postGoodEquipped("char_jack"); }, "VirtualGoodEquipped", UserInfo({{"EquippableVG", "char_jack"}})},
        {[] { StoreEventHandling::postGoodUnEquipped("char_jack"); }, "VirtualGoodUNEQUIPPED", UserInfo({{"EquippableVG", "char_jack"}})},
        {[] { StoreEventHandling::postGoodUpgradeWithGoodUpgrade("good_magnet", std::string("good_magnet_2")); }, "VirtualGoodUpgrade",
         UserInfo({{"VirtualGood", "good_magnet"}, {"UpgradeVG", "good_magnet_2"}})},
        {[] { StoreEventHandling::postGoodUpgradeWithGoodUpgrade("good_magnet", std::nullopt); }, "VirtualGoodUpgrade",
         UserInfo({{"VirtualGood", "good_magnet"}})},
        {[] { StoreEventHandling::postItemPurchaseStarted("good_jetpack"); }, "ItemPurchaseProcessStarted",
         UserInfo({{"PurchasableVirtualItemId", "good_jetpack"}})},
        {[] { StoreEventHandling::postItemPurchasedWithPayload("good_jetpack", std::string("p-1")); }, "ItemPurchased",
         UserInfo({{"PurchasableVirtualItemId", "good_jetpack"}, {"DeveloperPayload", "p-1"}})},
        {[] { StoreEventHandling::postItemPurchasedWithPayload("good_jetpack", std::nullopt); }, "ItemPurchased",
         UserInfo({{"PurchasableVirtualItemId", "good_jetpack"}, {"DeveloperPayload", ""}})},
        {[] { StoreEventHandling::postKestroStoreInitialized(); }, "KestroStoreInitialized", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Cleared for each row, so the size of 1 below counts this row's post alone.
        m_Posted.clear();
        c.m_Post();
        ASSERT_EQ(m_Posted.size(), 1u); // delivered before the post returned
        EXPECT_EQ(m_Posted[0].m_Name, c.m_Name);
        EXPECT_EQ(m_Posted[0].m_Object, StoreEventHandling::sender());
        EXPECT_EQ(m_Posted[0].m_UserInfo, c.m_UserInfo);
        // The optional is tested before it is dereferenced, since the last row has no user info at
        // all.
        if (m_Posted[0].m_UserInfo && m_Posted[0].m_UserInfo->isMember("balance"))
        {
            EXPECT_TRUE((*m_Posted[0].m_UserInfo)["balance"].isInt());
        }
    }
}

// Posts every name by hand from a foreign sender, which shows that the registration filters by
// name and not by sender.
TEST_F(StoreEventHandlingTest, ObserveAllRegistersTheNineNamesInOrderFromAnySender)
{
    ObserveAll();
    Foundation::NotificationCenter& centre = Foundation::NotificationCenter::Default();
    EXPECT_EQ(centre.ObserverCount(this), 9);
    const char* const names[] = {"ChangedCurrencyBalance", "ChangedGoodBalance", "VirtualGoodEquipped",
                                 "VirtualGoodUNEQUIPPED",  "VirtualGoodUpgrade", "ItemPurchased",
                                 "ItemPurchaseProcessStarted", "UnexpectedErrorInStore", "KestroStoreInitialized"};
    // another sender (the relay's pushes post with their own)
    int relay = 0;
    for (const char* name : names)
    {
        // One registration per name, together with the total of 9, rules out both duplicates and
        // extra names.
        EXPECT_EQ(centre.ObserverCount(this, name), 1) << name;
        Json::Value info(Json::objectValue);
        info["error_code"] = 7;
        // The center gets the address of a local that ends with this iteration. That works because
        // delivery is synchronous and the handler copies the value.
        centre.Post(name, &relay, &info);
    }
    ASSERT_EQ(m_Posted.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(m_Posted[i].m_Name, names[i]);
        EXPECT_EQ(m_Posted[i].m_Object, &relay);
    }
    // Removing by observer key drops all nine registrations at once. The post that follows must
    // leave the record at 9 entries.
    centre.RemoveObserver(this);
    StoreEventHandling::postKestroStoreInitialized();
    EXPECT_EQ(m_Posted.size(), 9u);
}
