// The game's catalogue after its round trip through the native and the script registries.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"

#include <map>
#include <set>

namespace KestroKit
{
using Quillon::QuilStore;

namespace
{
// The cast is unchecked, so the good must be one sold for a virtual item; a good with another
// purchase type would be read through the wrong class.
int32_t CatalogueAmount(VirtualGood* good)
{
    return static_cast<PurchaseWithVirtualItem*>(good->m_PurchaseType)->Amount;
}
std::string CatalogueCurrency(VirtualGood* good)
{
    return Internal::ToUTF8(static_cast<PurchaseWithVirtualItem*>(good->m_PurchaseType)->TargetItemId);
}
// Looks in the script registry rather than in QuilStore, so the store must have been started
// first. Tests that only need the name or description of an item read it from GetItemByItemId
// without this cast.
VirtualGood* CatalogueGood(const std::string& id)
{
    return Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(id));
}
// Keeps the array's order, so an index into the result is also the index in the catalogue. Each
// element is dereferenced, so the array must hold no null.
std::vector<std::string> CatalogueIds(Managed::Array<VirtualGood*>* goods)
{
    std::vector<std::string> ids;
    for (int i = 0; i < goods->m_Length; ++i)
        ids.push_back((*goods)[i]->ItemId());
    return ids;
}
} // namespace

// The fixture adds no state. Each test starts the store itself, because the order test first reads
// QuilStore directly and only later needs the registries.
class QuilStoreTest : public EconomyTest
{
};

TEST_F(QuilStoreTest, RoundTripKeepsCountsKindsAndVersion)
{
    StartQuilStore();
    // The leading colons pick the native registry; the plain name StoreInfo in this namespace is
    // the script one. Comparing both shows that nothing was lost on either side.
    const ::StoreInfo& native = ::StoreInfo::getInstance();
    EXPECT_EQ(native.currentVersion(), 9);
    EXPECT_EQ(native.virtualCurrencies().size(), 6u);
    EXPECT_EQ(native.virtualGoods().size(), 184u);
    EXPECT_EQ(native.virtualCategories().size(), 17u);
    EXPECT_EQ(StoreInfo::Currencies()->size(), 6u);
    EXPECT_EQ(StoreInfo::Goods()->size(), 184u);
    EXPECT_EQ(StoreInfo::Categories()->size(), 17u);

    // Counts by exact runtime class. The whole map is compared, so a good of a fifth kind fails as
    // well as a wrong count; 111 + 11 + 32 + 30 gives the 184 goods above.
    std::map<std::string, int> kinds;
    for (VirtualGood* good : *StoreInfo::Goods())
        kinds[Managed::ObjectGetClass(good)->m_Name]++;
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"SingleUseVG", 111}, {"LifetimeVG", 11}, {"EquippableVG", 32}, {"UpgradeVG", 30}}));
    EXPECT_EQ(Managed::ObjectGetClass(CatalogueGood("Starting_Area_Unlock_Town"))->m_Name, std::string("LifetimeVG"));
    EXPECT_EQ(Managed::ObjectGetClass(CatalogueGood("Upgrade_Cloak"))->m_Name, std::string("LifetimeVG"));
    EXPECT_EQ(Managed::ObjectGetClass(CatalogueGood("wallpaper_villians"))->m_Name, std::string("LifetimeVG"));
    // The area itself is equippable, while the good that unlocks an area, such as the Town one
    // above, is a lifetime good. The similar ids make the two easy to confuse.
    auto* area = Internal::CastTo<EquippableVG>(CatalogueGood("Starting_Area_Jungle"));
    EXPECT_EQ(area->Equipping, EquippingModel::Category());
}

TEST_F(QuilStoreTest, ChainsHaveSixLinkedLevelsInNoCategory)
{
    StartQuilStore();
    // Gathered over all categories before the chains are examined, because a base must be found in
    // it and its six levels must not.
    std::set<std::string> members;
    for (VirtualCategory* category : *StoreInfo::Categories())
        for (const std::string& id : category->GoodIds())
        {
            members.insert(id);
            // Every member is a registered good.
            EXPECT_NE(Internal::FindItemOrNull(id), nullptr) << id;
        }
    for (const char* base : {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Slowmo", "Upgrade_Cloak", "Upgrade_Multiplier_Gadget"})
    {
        SCOPED_TRACE(base);
        EXPECT_EQ(members.count(base), 1u);
        const std::shared_ptr<StoreInfo::UpgradeList> levels = StoreInfo::GetUpgradesForVirtualGood(base);
        // The list is checked before its size is read, since a null pointer would crash there. A
        // failed ASSERT leaves the whole test, so the remaining bases are then not examined.
        ASSERT_TRUE(levels);
        ASSERT_EQ(levels->size(), 6u);
        // One price table serves all five chains. Levels count from 1 and the array from 0, so
        // level 3 is compared with prices[2], which is 4000.
        const int32_t prices[] = {750, 1500, 4000, 10000, 30000, 60000};
        for (int level = 1; level <= 6; ++level)
        {
            char id[64], prev[64], next[64];
            std::snprintf(id, sizeof(id), "%s_%03d", base, level);
            // Level 1 skips the first formatting below and level 6 the second. Without these
            // terminators the comparisons would read uninitialised characters.
            prev[0] = next[0] = '\0';
            if (level > 1)
                std::snprintf(prev, sizeof(prev), "%s_%03d", base, level - 1);
            if (level < 6)
                std::snprintf(next, sizeof(next), "%s_%03d", base, level + 1);
            auto* upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(id));
            EXPECT_EQ(Internal::ToUTF8(upgrade->PrevItemId), prev);
            EXPECT_EQ(Internal::ToUTF8(upgrade->NextItemId), next);
            EXPECT_EQ(Internal::ToUTF8(upgrade->GoodItemId), base);
            EXPECT_EQ(CatalogueAmount(upgrade), prices[level - 1]);
            EXPECT_EQ(CatalogueCurrency(upgrade), "currency_gems");
            EXPECT_EQ(members.count(id), 0u) << id;
            // Asking for the category of a good that is in none raises an exception instead of
            // returning null, so callers must expect it for upgrade levels.
            EXPECT_EQ(StoreKitScriptTests::CatchRaised([&] { StoreInfo::GetCategoryForVirtualGood(id); }).m_Class,
                      "VirtualItemNotFoundException");
        }
    }
    EXPECT_EQ(Internal::ToUTF8(StoreInfo::GetItemByItemId("Upgrade_Slowmo_004")->Name), "Slow-Mo");
    EXPECT_EQ(Internal::ToUTF8(StoreInfo::GetItemByItemId("Upgrade_Magnet_002")->Description), "Attract Diamonds for longer");
    EXPECT_EQ(Internal::ToUTF8(StoreInfo::GetItemByItemId("Upgrade_Magnet")->Description), "Unlock early");
}

TEST_F(QuilStoreTest, PricesOfTheTablesAndFormulas)
{
    StartQuilStore();
    struct Case
    {
        const char* id;
        int32_t amount;
        const char* currency;
    };
    // The mission skips are sampled where the price step changes. From tier 1 to 39 the price
    // grows by 100 a tier on average (1700 + 38 * 100 = 5500), from 41 to 65 by 200 (6000 + 24 *
    // 200 = 10800), and tier 40 lies between. DailyPlay_09 and DailyPlay_10 straddle the change of
    // currency.
    const Case cases[] = {
        {"Upgrade_Jetpack", 0, "currency_microfilms"},
        {"Starting_Area_Unlock_Jungle", 0, "currency_microfilms"},
        {"DailyChallenge_Day05", 0, "currency_gems"},
        {"Mission_Skip_001", 1700, "currency_gems"},
        {"Mission_Skip_039", 5500, "currency_gems"},
        {"Mission_Skip_040", 5800, "currency_gems"},
        {"Mission_Skip_041", 6000, "currency_gems"},
        {"Mission_Skip_065", 10800, "currency_gems"},
        {"DailyPlay_09", 1000, "currency_gems"},
        {"DailyPlay_10", 2, "currency_microfilms"},
        {"Character_Swimsuit_Brisko", 100, "currency_swimsuitbrisko"},
        {"Character_Bikini_Radiriz", 100, "currency_swimsuitradiriz"},
        {"mystery_prize_tier7_gems_currency", 100000, "currency_gems"},
        {"Continue_Running", 1, "currency_microfilms"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CatalogueAmount(CatalogueGood(c.id)), c.amount) << c.id;
        EXPECT_EQ(CatalogueCurrency(CatalogueGood(c.id)), c.currency) << c.id;
    }
    // The display names follow no common rule: mission skips and daily plays drop the zeros of the
    // id's number, while a daily challenge keeps its id as its name.
    EXPECT_EQ(Internal::ToUTF8(CatalogueGood("Mission_Skip_007")->Name), "MissionSkip_Tier7");
    EXPECT_EQ(Internal::ToUTF8(CatalogueGood("DailyPlay_03")->Name), "DailyPlay_Day3");
    EXPECT_EQ(Internal::ToUTF8(CatalogueGood("DailyChallenge_Day02")->Name), "DailyChallenge_Day02");
    EXPECT_EQ(Internal::ToUTF8(CatalogueGood("Starting_Area_Unlock_Town")->Description), "Achieve x5 to unlock now");
    EXPECT_EQ(Internal::ToUTF8(StoreInfo::GetItemByItemId("currency_swimsuitradiriz")->Name), "Radiriz Summer Token");
    EXPECT_EQ(Internal::ToUTF8(CatalogueGood("equip_silenced_gun")->Description), "");
}

TEST_F(QuilStoreTest, CategoriesKeepTheirMemberOrder)
{
    StartQuilStore();
    std::vector<std::string> names;
    for (VirtualCategory* category : *StoreInfo::Categories())
        names.push_back(Internal::ToUTF8(category->Name));
    // Comparing the whole list checks the number, spelling and order of the categories together.
    EXPECT_EQ(names, (Strings{"Characters", "Jetpacks", "Weapons", "Wallpapers", "Magnets", "StartingAreas", "SloMo", "Cloak",
                              "Multiplier Gadget", "AirDrop", "Continue", "MissionSkip", "DailyPlay", "MysteryBoxes",
                              "DailyChallenge", "Multipliers", "Drones"}));
    // Finds a category by its display name, so the spaces count: "Multiplier Gadget" is found,
    // "MultiplierGadget" is not.
    auto category = [](const char* name) {
        for (VirtualCategory* c : *StoreInfo::Categories())
            if (Internal::ToUTF8(c->Name) == name)
                return c->GoodIds();
        return Strings{};
    };
    // The areas come before their unlocks here, whereas the goods list has the unlocks first
    // (index 119 against 151). A category's order is therefore its own and cannot be derived from
    // the goods.
    EXPECT_EQ(category("StartingAreas"), (Strings{"Starting_Area_Town", "Starting_Area_Snow", "Starting_Area_Jungle",
                                                  "Starting_Area_Unlock_Jungle", "Starting_Area_Unlock_Snow",
                                                  "Starting_Area_Unlock_Town"}));
    const Strings skips = category("MissionSkip");
    ASSERT_EQ(skips.size(), 65u);
    EXPECT_EQ(skips.front(), "Mission_Skip_065");
    EXPECT_EQ(skips.back(), "Mission_Skip_001");
    EXPECT_EQ(category("DailyPlay").front(), "DailyPlay_10");
    EXPECT_EQ(category("DailyChallenge").back(), "DailyChallenge_Day01");
    const Strings boxes = category("MysteryBoxes");
    // Index 26 is read below, so the size must be certain first: the box itself at 0 and 26 prizes
    // after it.
    ASSERT_EQ(boxes.size(), 27u);
    EXPECT_EQ(boxes[0], "Mystery_Box");
    EXPECT_EQ(boxes[1], "mystery_prize_tier1_gems_currency");
    EXPECT_EQ(boxes[26], "mystery_prize_drones");
    const Strings characters = category("Characters");
    ASSERT_EQ(characters.size(), 27u);
    EXPECT_EQ(characters.front(), "Character_Swimsuit_Brisko");
    EXPECT_EQ(characters.back(), "Character_Brisko");
}

TEST_F(QuilStoreTest, GoodsComeInTheCatalogueOrderAsNewArraysOfTheSameObjects)
{
    QuilStore* store = QuilStore::New();
    Managed::Array<VirtualGood*>* first = store->GetGoods();
    Managed::Array<VirtualGood*>* second = QuilStore::New()->GetGoods();
    // The arrays must be distinct, because a null is written into the first one below and the
    // second is still read afterwards.
    ASSERT_NE(first, second);
    ASSERT_EQ(first->m_Length, 184);
    for (int i = 0; i < first->m_Length; ++i)
        EXPECT_EQ((*first)[i], (*second)[i]) << i;
    // Changing an array leaves the catalogue as it was.
    (*first)[0] = nullptr;
    // A third call still returns the box at index 0, so the null went into the caller's array
    // only.
    EXPECT_EQ((*store->GetGoods())[0], QuilStore::MYSTERY_BOX_GOOD);
    EXPECT_EQ(store->GetVersion(), 9);
    EXPECT_EQ(store->GetCurrencies()->m_Length, 6);
    EXPECT_EQ(store->GetCategories()->m_Length, 17);

    // Built from the second array, as the first now holds a null that CatalogueIds would
    // dereference.
    const Strings ids = CatalogueIds(second);
    EXPECT_EQ(ids[0], "Mystery_Box");
    EXPECT_EQ(ids[26], "mystery_prize_drones");
    // The end of the range is exclusive: indices 27 to 30, four ids.
    EXPECT_EQ(Strings(ids.begin() + 27, ids.begin() + 31),
              (Strings{"Boost_AirDrop", "5X_Multiplier", "Standard_Drone", "Continue_Running"}));
    EXPECT_EQ(ids[31], "DailyChallenge_Day01");
    EXPECT_EQ(ids[36], "DailyPlay_01");
    // The skips run downwards, so a tier sits at 111 minus its number: 65 at 46 and 1 at 110.
    EXPECT_EQ(ids[46], "Mission_Skip_065");
    EXPECT_EQ(ids[110], "Mission_Skip_001");
    EXPECT_EQ(ids[111], "Upgrade_Jetpack");
    EXPECT_EQ(ids[116], "wallpaper_spydrop");
    EXPECT_EQ(ids[119], "Starting_Area_Unlock_Jungle");
    EXPECT_EQ(ids[122], "Character_Swimsuit_Brisko");
    EXPECT_EQ(ids[149], "equip_silenced_gun");
    EXPECT_EQ(ids[151], "Starting_Area_Town");
    // Five chains of six levels fill the last 30 places, 154 to 183.
    EXPECT_EQ(ids[154], "Upgrade_Jetpack_001");
    EXPECT_EQ(ids[183], "Upgrade_Multiplier_Gadget_006");
    // The tier array is indexed by the tier number itself, with no shift by one and regardless of
    // the descending order of the goods list.
    EXPECT_EQ(QuilStore::MISSIONSKIP_TIER_GOODS[40]->ItemId(), "Mission_Skip_040");
    EXPECT_EQ(QuilStore::JETPACK_ITEM_BASE_UPGRADE_6->ItemId(), QuilStore::JETPACK_UPGRADE_ITEM_ID_6);

    // The registry keeps the catalogue's order within each kind.
    StartQuilStore();
    Strings singleUse;
    for (VirtualGood* good : *StoreInfo::Goods())
        if (Managed::ObjectGetClass(good) == Managed::ClassOf<SingleUseVG>())
            singleUse.push_back(good->ItemId());
    // The 111 single-use goods are the front of the catalogue, ending just before Upgrade_Jetpack
    // at index 111. Inserting another kind among them would break this slice and the indices
    // above.
    EXPECT_EQ(singleUse, Strings(ids.begin(), ids.begin() + 111));
}
} // namespace KestroKit
