// The store manager's queries over the started store with the game's catalogue, its category
// population frame by frame, and the currency icons.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Platform/ManagedRuntime/Dictionary.h"

namespace KestroKit
{
using Quillon::cQuilStoreManager;
using Quillon::QuilStore;
using EconomyTests::Made;
using EconomyTests::RecordingStoreCategory;

// Each test drives one cQuilStoreManager against a started store and compares what it answers.
// Items reach the manager through StoreInventory grants followed by Step(), which runs a frame
// before the result is read. Category registrations go into queues held by the manager class.
// Later frames drain those queues, and the cells made show up in the shared Made() list as
// "category:item". That list keeps growing, so a test that checks frames one by one clears it in
// between.
class QuilStoreManagerTest : public EconomyTest
{
protected:
    // The base fixture goes first and the manager is made last, so every test body begins with a
    // started store and a usable m_Manager.
    void SetUp() override
    {
        EconomyTest::SetUp();
        Managed::ClassOf<RecordingStoreCategory>();
        StartQuilStore();
        m_Manager = MakeStoreManager("Store manager");
    }

    // The name is also the category key, so cells appear only if the catalogue has a category of
    // that name. Two calls with one name give two separate objects that share a key, which the
    // duplicate registration checks rely on.
    RecordingStoreCategory* Category(const char* name)
    {
        auto* category = Make<RecordingStoreCategory>(name);
        category->m_StoreCategory = S(name);
        return category;
    }

    cQuilStoreManager* m_Manager = nullptr;
};

// The repricing writes to the registry's own object, so the manager's next lookup sees it. The
// static_cast is unchecked and holds only while this good is bought with a virtual item.
TEST_F(QuilStoreManagerTest, CostsNamesAndPacksComeFromTheRegistry)
{
    // A price of a million: one of the catalogue's own goods, repriced in place.
    static_cast<PurchaseWithVirtualItem*>(Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId("Boost_AirDrop"))->m_PurchaseType)
        ->Amount = 1000000;
    struct Case
    {
        const char* id;
        const char* cost;
        double asDouble;
    };
    // The text groups thousands and the number does not: 750 has no separator, 10800 has one and
    // 1000000 has two. A price of 0 reads as "0", not as empty text.
    const Case cases[] = {
        {"Boost_AirDrop", "1,000,000", 1000000.0},
        {"Upgrade_Jetpack_001", "750", 750.0},
        {"Upgrade_Jetpack", "0", 0.0},
        {"Mission_Skip_065", "10,800", 10800.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(T(m_Manager->GetItemCost(S(c.id))), c.cost) << c.id;
        // Exact comparison works here because whole numbers of this size have exact double values.
        EXPECT_EQ(m_Manager->GetItemCostAsDouble(S(c.id)), c.asDouble) << c.id;
    }
    // The id is known, as its name is read below, but a currency is not a good with a price. The
    // cost query therefore raises a cast error instead of answering 0.
    const StoreKitScriptTests::RaisedError cast = StoreKitScriptTests::CatchRaised([&] { m_Manager->GetItemCost(S("currency_gems")); });
    EXPECT_EQ(cast.m_Class, "InvalidCastException");
    // Here the lookup itself fails, which gives a different error class from the failed cast
    // above.
    const StoreKitScriptTests::RaisedError unknown = StoreKitScriptTests::CatchRaised([&] { m_Manager->GetItemName(S("Gem_Cloner")); });
    EXPECT_EQ(unknown.m_Class, "VirtualItemNotFoundException");

    // Empty and null ids are answered with empty text, unlike an unknown id, which raises.
    EXPECT_EQ(T(m_Manager->GetItemName(S(""))), "");
    EXPECT_EQ(T(m_Manager->GetItemName(nullptr)), "");
    EXPECT_EQ(T(m_Manager->GetItemDescription(S(""))), "");
    EXPECT_EQ(T(m_Manager->GetItemName(S("currency_gems"))), "Diamonds");
    // The [SECONDS] placeholder comes back as stored; filling it in is left to the caller.
    EXPECT_EQ(T(m_Manager->GetItemDescription(S("Standard_Drone"))),
              "This little guy protects you from crashing for [SECONDS] seconds");
    // A single good and an empty id both give 0, so 0 does not tell a caller which of the two it
    // asked about.
    EXPECT_EQ(m_Manager->GetNumItemsInPack(S("Standard_Drone")), 0);
    EXPECT_EQ(m_Manager->GetNumItemsInPack(S("")), 0);
    EXPECT_EQ(T(m_Manager->GetLastPurchaseItemName()), "");
}

TEST_F(QuilStoreManagerTest, UpgradeQueriesOutsideASyncAnswerTheKit)
{
    EXPECT_FALSE(m_Manager->IsWaitingForKestroSync());
    // The two queries differ at this point: no sync is running, yet the wider one already reports
    // waiting.
    EXPECT_TRUE(m_Manager->IsWaitingForKestroSyncOrFirstStateSync());
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 0);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Jetpack"))), "");
    EXPECT_FALSE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Jetpack")));

    StoreInventory::GiveItem("Upgrade_Jetpack_001", 1);
    StoreInventory::GiveItem("Upgrade_Jetpack_002", 1);
    Step();
    // The level is the position reached in the chain: with 001 and 002 given it is 2, and the
    // current upgrade is the item at that position. The chain has six levels, so 2 is not full.
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 2);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Jetpack"))), "Upgrade_Jetpack_002");
    EXPECT_FALSE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Jetpack")));
    for (const char* level : {"Upgrade_Jetpack_003", "Upgrade_Jetpack_004", "Upgrade_Jetpack_005", "Upgrade_Jetpack_006"})
        StoreInventory::GiveItem(level, 1);
    Step();
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Jetpack")), 6);
    EXPECT_TRUE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Jetpack")));
    // Another chain is untouched.
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Magnet")), 0);

    // A good without a chain.
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Continue_Running")), 0);
    // The answers match those for a chain with nothing bought, so level 0 cannot be used to tell
    // whether a good has upgrades.
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Continue_Running"))), "");
    EXPECT_FALSE(m_Manager->IsVirtualGoodFullyUpgraded(S("Continue_Running")));
}

TEST_F(QuilStoreManagerTest, BalancesAffordabilityAndEquipping)
{
    auto* jetpack = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId("Upgrade_Jetpack"));
    auto* drone = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId("Standard_Drone"));
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_microfilms")), 0);
    // Price 0: affordable with no microfilms at all.
    EXPECT_TRUE(m_Manager->CanAffordItem(jetpack));
    // The drone fails with no gems and passes with 500, so its price lies between those two
    // balances.
    EXPECT_FALSE(m_Manager->CanAffordItem(drone));
    StoreInventory::GiveItem("currency_gems", 500);
    Step();
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 500);
    EXPECT_TRUE(m_Manager->CanAffordItem(drone));
    // The limit is inclusive: a balance of 500 covers 500 but not 501.
    EXPECT_TRUE(m_Manager->CanAffordItem(S("currency_gems"), 500));
    EXPECT_FALSE(m_Manager->CanAffordItem(S("currency_gems"), 501));
    // The cast picks the overload that takes a good, since a bare nullptr would also fit the one
    // taking an id. A null good has balance 0.
    EXPECT_EQ(m_Manager->GetItemBalance(static_cast<VirtualGood*>(nullptr)), 0);

    EXPECT_FALSE(m_Manager->IsEquipped(S("Character_Brisko")));
    StoreInventory::GiveItem("Character_Brisko", 1);
    StoreInventory::EquipVirtualGood("Character_Brisko");
    Step();
    EXPECT_TRUE(m_Manager->IsEquipped(S("Character_Brisko")));
}

TEST_F(QuilStoreManagerTest, PendingChangesCountOnlyWhileSyncing)
{
    StoreInventory::GiveItem("currency_gems", 5);
    StoreInventory::GiveItem("Upgrade_Magnet_001", 1);
    Step();
    // This is the manager's own set of orders, so entries written here are seen by the next query
    // without a Step.
    Quillon::sQueuedOrders* orders = cQuilStoreManager::QueuedOrders();
    orders->m_balanceChanges["currency_gems"] = -3;
    orders->m_upgrades["Upgrade_Magnet"] = 3;
    orders->m_upgrades["Upgrade_Cloak"] = 9;
    orders->m_equipping["Character_Rezur"] = Quillon::EQUIP;
    // Not syncing: the kit's values.
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 5);
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Magnet")), 1);
    EXPECT_FALSE(m_Manager->IsEquipped(S("Character_Rezur")));

    m_Manager->m_KestroSyncState = Quillon::STATE_SYNC;
    // A queued balance is a difference added to the kit's value: 5 - 3 = 2. Affordability uses the
    // same sum, so a price of 3 is refused although the kit still holds 5.
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 2);
    EXPECT_FALSE(m_Manager->CanAffordItem(S("currency_gems"), 3));
    // A queued upgrade is a level that replaces the kit's, not an addition: level 1 with 3 queued
    // reads 3, not 4.
    EXPECT_EQ(m_Manager->GetVirtualGoodUpgradeLevel(S("Upgrade_Magnet")), 3);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Magnet"))), "Upgrade_Magnet_003");
    // No kit level: from the first level, stopping at the last.
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Cloak"))), "Upgrade_Cloak_006");
    // The queued 9 is beyond the six levels of the chain and still counts as fully upgraded.
    EXPECT_TRUE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Cloak")));
    EXPECT_FALSE(m_Manager->IsVirtualGoodFullyUpgraded(S("Upgrade_Magnet")));
    EXPECT_TRUE(m_Manager->IsEquipped(S("Character_Rezur")));

    // The post-sync wait counts as syncing; cleared orders read as the kit again.
    m_Manager->m_KestroSyncState = Quillon::NONE;
    // Either condition is enough by itself: the state is back to NONE and only this flag keeps the
    // queued orders in the answers.
    m_Manager->m_WaitingAfterSyncFinished = true;
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 2);
    orders->Clear();
    EXPECT_EQ(m_Manager->GetItemBalance(S("currency_gems")), 5);
    EXPECT_EQ(T(m_Manager->GetVirtualGoodCurrentUpgrade(S("Upgrade_Magnet"))), "Upgrade_Magnet_001");
}

TEST_F(QuilStoreManagerTest, CategoriesArePopulatedOnePerFrameOnceTheKitIsInitialised)
{
    RecordingStoreCategory* weapons = Category("Weapons");
    RecordingStoreCategory* again = Category("Weapons");
    RecordingStoreCategory* areas = Category("StartingAreas");
    cQuilStoreManager::RegisterStoreCategory(weapons, true);
    // The flag decides what a repeated key does. With true, the second object waits in the
    // second-pass queue and the lookup keeps the first. With false, as tried further down,
    // registration raises and neither queue grows.
    cQuilStoreManager::RegisterStoreCategory(again, true);
    cQuilStoreManager::RegisterStoreCategory(areas, false);
    EXPECT_EQ(cQuilStoreManager::GetStoreCategoryObject(S("Weapons")), weapons);
    EXPECT_EQ(cQuilStoreManager::GetStoreCategoryObject(S("Drones")), nullptr);
    EXPECT_EQ(cQuilStoreManager::m_PopuplateQueue.size(), 2u);
    ASSERT_EQ(cQuilStoreManager::m_PopulateSecondPassQueue.size(), 1u);
    EXPECT_EQ(cQuilStoreManager::m_PopulateSecondPassQueue[0], again);

    // Refused by the map, and not queued.
    const StoreKitScriptTests::RaisedError duplicate =
        StoreKitScriptTests::CatchRaised([&] { cQuilStoreManager::RegisterStoreCategory(Category("Weapons"), false); });
    EXPECT_EQ(duplicate.m_Class, "ArgumentException");
    EXPECT_EQ(cQuilStoreManager::m_PopuplateQueue.size(), 2u);
    EXPECT_EQ(cQuilStoreManager::m_PopulateSecondPassQueue.size(), 1u);

    // Not before the kit says it is initialised.
    Step(10);
    EXPECT_TRUE(Made().empty());
    m_Manager->KestroHasBeenInitialised();
    Step();
    // One frame handles one category: StartingAreas was already queued, but nothing of it appears
    // until the next Step.
    EXPECT_EQ(Made(), (Strings{"Weapons:equip_silenced_gun", "Weapons:item_262"}));
    Made().clear();
    Step();
    EXPECT_EQ(Made(), (Strings{"StartingAreas:Starting_Area_Town", "StartingAreas:Starting_Area_Snow",
                               "StartingAreas:Starting_Area_Jungle", "StartingAreas:Starting_Area_Unlock_Jungle",
                               "StartingAreas:Starting_Area_Unlock_Snow", "StartingAreas:Starting_Area_Unlock_Town"}));
    Made().clear();
    // The second pass comes after every first-pass category.
    Step();
    // The entries equal those of the first frame because both objects carry the key "Weapons";
    // this time they come from the one in the second-pass queue.
    EXPECT_EQ(Made(), (Strings{"Weapons:equip_silenced_gun", "Weapons:item_262"}));
    Made().clear();
    // Both queues are now empty, and further frames do not fill any category again.
    Step(3);
    EXPECT_TRUE(Made().empty());
}

TEST_F(QuilStoreManagerTest, MissionSkipsArePopulatedInTheCategoryOrder)
{
    RecordingStoreCategory* skips = Category("MissionSkip");
    cQuilStoreManager::RegisterStoreCategory(skips, true);
    // Setting the field directly opens the same gate that KestroHasBeenInitialised opens in the
    // test above.
    m_Manager->m_KestroInitialised = true;
    Step();
    // All 65 cells come from a single frame, as the limit is on categories and not on items. The
    // size is asserted because front() and back() need a list that is not empty.
    ASSERT_EQ(Made().size(), 65u);
    EXPECT_EQ(Made().front(), "MissionSkip:Mission_Skip_065");
    EXPECT_EQ(Made().back(), "MissionSkip:Mission_Skip_001");
}

TEST_F(QuilStoreManagerTest, AnIdListedTwiceGivesTwoCells)
{
    for (VirtualCategory* category : *StoreInfo::Categories())
        if (Internal::ToUTF8(category->Name) == "Weapons")
        {
            // ListAdd takes the address of the element, so each id needs a named variable. The
            // list is changed before registration, so the cells are made from the longer list.
            Managed::StringObject* again = S("item_262");
            Managed::StringObject* missing = S("Gem_Cloner");
            Managed::ListAdd(category->GoodItemIds, &again);
            Managed::ListAdd(category->GoodItemIds, &missing);
        }
    cQuilStoreManager::RegisterStoreCategory(Category("Weapons"), true);
    m_Manager->m_KestroInitialised = true;
    Step();
    // Ids are not made unique, so item_262 appears twice. Gem_Cloner, which the registry does not
    // know, is passed over without stopping the rest.
    EXPECT_EQ(Made(), (Strings{"Weapons:equip_silenced_gun", "Weapons:item_262", "Weapons:item_262"}));
}

TEST_F(QuilStoreManagerTest, CurrencyIconsAreHandedOutByCurrencyId)
{
    using Quillon::cCurrencyIcons;
    auto texture = [] {
        return static_cast<OrvexEngine::Texture2D*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::Texture2D>()));
    };
    auto* gems = static_cast<cCurrencyIcons*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCurrencyIcons>()));
    EXPECT_EQ(T(gems->GetCurrencyName()), "");
    gems->m_CurrencyName = S("currency_gems");
    gems->m_IconSmall = texture();
    gems->m_IconMedium = texture();
    gems->m_IconLarge = texture();
    auto* films = static_cast<cCurrencyIcons*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCurrencyIcons>()));
    films->m_CurrencyName = S("currency_microfilms");
    Managed::ListAdd(m_Manager->m_CurrencyIcons, &films);
    Managed::ListAdd(m_Manager->m_CurrencyIcons, &gems);
    // The lookup is built once both entries are in the list. Gems were added second, so a match by
    // position instead of by currency id would show up below.
    m_Manager->BuildCurrencyIconLookup();

    struct Case
    {
        // The size is kept as an int so that values outside the three sizes, 3 and -1, can be cast
        // and shown to give null.
        int size;
        OrvexEngine::Texture2D* expected;
    };
    const Case cases[] = {{0, gems->m_IconSmall.Get()}, {1, gems->m_IconMedium.Get()}, {2, gems->m_IconLarge.Get()},
                          {3, nullptr}, {-1, nullptr}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Manager->GetCurrencyIcon(S("currency_gems"), static_cast<Quillon::eCurrencyIconSizes>(c.size)).Get(),
                  c.expected)
            << c.size;
        EXPECT_EQ(gems->GetCurrencyIcon(static_cast<Quillon::eCurrencyIconSizes>(c.size)).Get(), c.expected) << c.size;
    }
    EXPECT_EQ(m_Manager->GetCurrencyIconSmall(S("currency_gems")).Get(), gems->m_IconSmall.Get());
    EXPECT_EQ(m_Manager->GetCurrencyIconMedium(S("currency_gems")).Get(), gems->m_IconMedium.Get());
    EXPECT_EQ(m_Manager->GetCurrencyIconLarge(S("currency_gems")).Get(), gems->m_IconLarge.Get());
    // Unset icons and unknown currencies give null.
    for (int size = 0; size < 3; ++size)
        EXPECT_EQ(m_Manager->GetCurrencyIcon(S("currency_microfilms"), static_cast<Quillon::eCurrencyIconSizes>(size)).Get(),
                  nullptr);
    EXPECT_EQ(m_Manager->GetCurrencyIconSmall(S("currency_blockyriley")).Get(), nullptr);
    EXPECT_EQ(m_Manager->GetCurrencyIcon(S("Gem_Cloner"), Quillon::CURRENCY_ICON_LARGE).Get(), nullptr);
}

TEST_F(QuilStoreManagerTest, PopupRequestsOnlyRaiseEvents)
{
    Strings heard;
    // The handlers capture nothing, so they reach the local list through this static pointer,
    // which has to be set before an event is raised with them attached.
    static Strings* s_Heard = nullptr;
    s_Heard = &heard;
    // Nothing listens but the empty handler: nothing happens.
    m_Manager->ShowWaitPopup();
    m_Manager->ForceSyncMessage();
    cQuilStoreManager::OnStartStoreWait.Add(nullptr, [](Managed::ObjectHeader*) { s_Heard->push_back("start wait"); });
    cQuilStoreManager::OnEndStoreWait.Add(nullptr, [](Managed::ObjectHeader*) { s_Heard->push_back("end wait"); });
    cQuilStoreManager::OnStoreAccessDuringSync.Add(nullptr, [](Managed::ObjectHeader*, Managed::StringObject* text, bool silent) {
        s_Heard->push_back(Internal::ToUTF8(text) + (silent ? " silent" : " shown"));
    });
    m_Manager->ShowWaitPopup();
    m_Manager->CloseWaitPopup();
    m_Manager->ForceSyncMessage();
    // Exactly three entries: the two requests made before the handlers were added are not
    // replayed. ForceSyncMessage passes its own name as the text, with silent false.
    EXPECT_EQ(heard, (Strings{"start wait", "end wait", "ForceSyncMessage shown"}));
    EXPECT_EQ(T(m_Manager->m_WaitPopupName), "popup_wait");
}
} // namespace KestroKit
