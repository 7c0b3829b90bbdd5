/*
 * Builds the store catalogue from the tables in the header and hands it out as managed arrays.
 * StaticConstructor() makes the currencies and goods, then the categories, which refer to goods by
 * id text, and last fills the three ordered lists from the finished fields. The Get calls make
 * sure the build has run and copy those lists into new arrays. Registration binds the addresses of
 * the static fields, so it does not depend on the build having happened.
 */
#include "Game/Economy/QuilStore.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/TraceableContainers.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <cstdio>
#include <deque>
#include <vector>

namespace Quillon
{
namespace
{
using namespace KestroKit;

// Set at the start of the build and never cleared, so the catalogue lives as long as the process.
bool s_Built = false;
// The goods in GetGoods() order and the categories in GetCategories() order (the items stay
// reachable through the fields too).
TracedVector<VirtualGood*> s_Goods;
// This order differs from the order of the category fields: here Weapons comes third, while its
// field is the seventh.
TracedVector<VirtualCategory*> s_Categories;
TracedVector<VirtualCurrency*> s_Currencies;

// Diamond price of upgrade levels 1 to 6, shared by all the chains and read at level - 1; level 3
// costs 4000.
constexpr int32_t kLevelPrices[6] = {750, 1500, 4000, 10000, 30000, 60000};
// Read at day - 1. The last entry is in microfilms and the rest are in diamonds, so day 9 costs
// 1000 diamonds and day 10 costs 2 microfilms. With fewer entries than days, the language would
// fill the remainder with 0 and still compile.
constexpr int32_t kDailyPlayPrices[QuilStore::kDailyPlayDays] = {400, 450, 500, 550, 600, 650, 700, 800, 1000, 2};
// Read at day - 1 and always in diamonds; the fifth day is priced at 0.
constexpr int32_t kDailyChallengePrices[QuilStore::kDailyChallengeDays] = {500, 750, 1000, 1500, 0};

Managed::StringObject* S(const char* text)
{
    return Managed::StringNew(text);
}
Managed::StringObject* S(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}

// Each good gets a price object of its own. The currency is given by id text, not by pointer, so
// the text must be one of the ids in QUIL_STORE_CURRENCIES.
PurchaseWithVirtualItem* Price(const char* currencyId, int32_t amount)
{
    return PurchaseWithVirtualItem::New(S(currencyId), amount);
}

// Takes std::string because the runs compose their names and ids at run time; the table rows pass
// literals, which convert.
SingleUseVG* SingleUse(const std::string& name, const std::string& description, const std::string& id,
                       int32_t amount, const char* currencyId)
{
    PurchaseWithVirtualItem* price = Price(currencyId, amount);
    return SingleUseVG::New(S(name), S(description), S(id), price);
}
LifetimeVG* Lifetime(const char* name, const char* description, const char* id, int32_t amount, const char* currencyId)
{
    PurchaseWithVirtualItem* price = Price(currencyId, amount);
    return LifetimeVG::New(S(name), S(description), S(id), price);
}
EquippableVG* Equippable(const char* name, const char* description, const char* id, int32_t amount,
                         const char* currencyId)
{
    PurchaseWithVirtualItem* price = Price(currencyId, amount);
    // Characters, weapons and starting areas all come through here, so all three share the
    // Category() equipping model.
    return EquippableVG::New(EquippingModel::Category(), S(name), S(description), S(id), price);
}

// The base good and its six levels.
void BuildChain(LifetimeVG*& base, UpgradeVG** levels[6], const char* baseId, const char* name,
                const char* levelDescription)
{
    // The base good is priced at 0 microfilms, while its levels below are paid for in diamonds.
    base = Lifetime(name, "Unlock early", baseId, 0, QuilStore::MICROFILMS_CURRENCY_ITEM_ID);
    // Slots 1 to 6 hold the level ids; 0 and 7 pad the ends so that level - 1 and level + 1 stay
    // inside the table for the first and last level. The longest id,
    // "Upgrade_Multiplier_Gadget_001", has 29 characters and fits well within 64.
    char ids[8][64];
    std::snprintf(ids[0], sizeof(ids[0]), "%s", "");
    // The format must give the same text as the prefix##_UPGRADE_ITEM_ID_n constants in the
    // header, which join the literals "_001" to "_006" at compile time.
    for (int level = 1; level <= 6; ++level)
        std::snprintf(ids[level], sizeof(ids[level]), "%s_%03d", baseId, level);
    std::snprintf(ids[7], sizeof(ids[7]), "%s", "");
    for (int level = 1; level <= 6; ++level)
    {
        // Each level is linked to its neighbours by id: level 2 of the jetpack passes
        // "Upgrade_Jetpack_003", then "Upgrade_Jetpack_001", and its own id "Upgrade_Jetpack_002"
        // further on. The base is named by its id as well, so no level needs another object to
        // exist first.
        PurchaseWithVirtualItem* price = Price(QuilStore::GEMS_CURRENCY_ITEM_ID, kLevelPrices[level - 1]);
        *levels[level - 1] = UpgradeVG::New(S(baseId), S(ids[level + 1]), S(ids[level - 1]), S(name),
                                            S(levelDescription), S(ids[level]), price);
    }
}

VirtualCategory* Category(const char* name, const std::vector<std::string>& members)
{
    return VirtualCategory::New(name, members);
}

std::vector<std::string> Ids(std::initializer_list<const char*> ids)
{
    return std::vector<std::string>(ids.begin(), ids.end());
}

// Each item once under its own field name, for the class's static fields.
const char* Persistent(const std::string& text)
{
    // A deque does not move its existing elements when it grows at the end, so each returned
    // pointer stays valid for the life of the process. In a vector, a reallocation would move
    // short strings and leave earlier pointers dangling.
    static std::deque<std::string> s_Names;
    return s_Names.emplace_back(text).c_str();
}
} // namespace

std::string QuilStore::MissionSkipItemId(int tier)
{
    // The prefix has 13 characters and an int prints as at most 11, so 32 bytes hold the id for
    // any tier, including ones out of range.
    char id[32];
    std::snprintf(id, sizeof(id), "Mission_Skip_%03d", tier);
    return id;
}

std::string QuilStore::DailyPlayItemId(int day)
{
    char id[32];
    std::snprintf(id, sizeof(id), "DailyPlay_%02d", day);
    return id;
}

std::string QuilStore::DailyChallengeItemId(int day)
{
    char id[32];
    std::snprintf(id, sizeof(id), "DailyChallenge_Day%02d", day);
    return id;
}

int32_t QuilStore::MissionSkipPrice(int tier)
{
    // Tier 1 costs 1700 and tier 39 costs 5500. Tier 40 starts the second slope at 5800, a step of
    // 300, and tier 65 reaches 10800.
    return tier < 40 ? 1600 + 100 * tier : 5800 + 200 * (tier - 40);
}

void QuilStore::StaticConstructor()
{
    if (s_Built)
        return;
    // Set before the work, so a call arriving from inside the build returns at once instead of
    // starting a second one. The lists below are appended to, and a second pass would double them.
    s_Built = true;

// A currency row has just three columns: field, id and name. The build passes name first and id
// last, the reverse of the table.
#define QUIL_BUILD_CURRENCY(field, id, name) field = VirtualCurrency::New(S(name), S(""), S(id));
    QUIL_STORE_CURRENCIES(QUIL_BUILD_CURRENCY)
#undef QUIL_BUILD_CURRENCY

#define QUIL_BUILD_CHAIN(prefix, id, name, levelDescription, category)                              \
    {                                                                                               \
        UpgradeVG** levels[6] = {&prefix##_ITEM_BASE_UPGRADE_1, &prefix##_ITEM_BASE_UPGRADE_2,        \
                                 &prefix##_ITEM_BASE_UPGRADE_3, &prefix##_ITEM_BASE_UPGRADE_4,        \
                                 &prefix##_ITEM_BASE_UPGRADE_5, &prefix##_ITEM_BASE_UPGRADE_6};       \
        BuildChain(prefix##_ITEM_BASE, levels, id, name, levelDescription);                         \
    }
    QUIL_STORE_CHAINS(QUIL_BUILD_CHAIN)
#undef QUIL_BUILD_CHAIN

#define QUIL_BUILD_EQUIPPABLE(field, id, name, description, amount, currency)                       \
    field = Equippable(name, description, id, amount, currency);
#define QUIL_BUILD_LIFETIME(field, id, name, description, amount, currency)                         \
    field = Lifetime(name, description, id, amount, currency);
#define QUIL_BUILD_SINGLE_USE(field, id, name, description, amount, currency)                       \
    field = SingleUse(name, description, id, amount, currency);
    QUIL_STORE_CHARACTERS(QUIL_BUILD_EQUIPPABLE)
    QUIL_STORE_WEAPONS(QUIL_BUILD_EQUIPPABLE)
    QUIL_STORE_BOOSTS(QUIL_BUILD_SINGLE_USE)
    QUIL_STORE_PRIZES(QUIL_BUILD_SINGLE_USE)
    QUIL_STORE_WALLPAPERS(QUIL_BUILD_LIFETIME)
    QUIL_STORE_UNLOCKS(QUIL_BUILD_LIFETIME)
    QUIL_STORE_AREAS(QUIL_BUILD_EQUIPPABLE)
#undef QUIL_BUILD_EQUIPPABLE
#undef QUIL_BUILD_LIFETIME
#undef QUIL_BUILD_SINGLE_USE

    for (int tier = kMissionSkipTiers; tier >= 1; --tier)
        MISSIONSKIP_TIER_GOODS[tier] = SingleUse("MissionSkip_Tier" + std::to_string(tier), "", MissionSkipItemId(tier),
                                                 MissionSkipPrice(tier), GEMS_CURRENCY_ITEM_ID);
    // For day 10 the condition switches the currency to microfilms, in step with the last entry of
    // kDailyPlayPrices; the two must change together.
    for (int day = 1; day <= kDailyPlayDays; ++day)
        DAILYPLAY_DAY_GOODS[day] = SingleUse("DailyPlay_Day" + std::to_string(day), "", DailyPlayItemId(day),
                                             kDailyPlayPrices[day - 1],
                                             day == kDailyPlayDays ? MICROFILMS_CURRENCY_ITEM_ID : GEMS_CURRENCY_ITEM_ID);
    // The id doubles as the name here, unlike the other runs, where day 3 of daily play is named
    // "DailyPlay_Day3" but has the id "DailyPlay_03".
    for (int day = 1; day <= kDailyChallengeDays; ++day)
        DAILYCHALLENGE_DAY_GOODS[day] = SingleUse(DailyChallengeItemId(day), "", DailyChallengeItemId(day),
                                                  kDailyChallengePrices[day - 1], GEMS_CURRENCY_ITEM_ID);

    // Categories, in the order of their fields.
    std::vector<std::string> characters;
// Gathers the id column alone, so the category follows the table's rows and their order without a
// second list to maintain.
#define QUIL_ID_OF(field, id, ...) characters.push_back(id);
    QUIL_STORE_CHARACTERS(QUIL_ID_OF)
#undef QUIL_ID_OF
    std::vector<std::string> prizes = {MYSTERY_BOX_GOOD_ITEM_ID};
// Appends after the mystery box itself, which was placed first when the vector was made.
#define QUIL_ID_OF(field, id, ...) prizes.push_back(id);
    QUIL_STORE_PRIZES(QUIL_ID_OF)
#undef QUIL_ID_OF
    std::vector<std::string> missionSkips, dailyPlay, dailyChallenge;
    // The three runs are listed from the highest number down in their categories:
    // "Mission_Skip_065" comes first and "Mission_Skip_001" last. The goods list further down does
    // this for the mission skips only.
    for (int tier = kMissionSkipTiers; tier >= 1; --tier)
        missionSkips.push_back(MissionSkipItemId(tier));
    for (int day = kDailyPlayDays; day >= 1; --day)
        dailyPlay.push_back(DailyPlayItemId(day));
    for (int day = kDailyChallengeDays; day >= 1; --day)
        dailyChallenge.push_back(DailyChallengeItemId(day));

    // From here on membership is by id text. Only the Characters and MysteryBoxes members come
    // from a table; for weapons, wallpapers, areas, unlocks and boosts, a new row must also be
    // added by hand to the right list below.
    CHARACTERS_CATEGORY = Category("Characters", characters);
    JETPACKS_CATEGORY = Category("Jetpacks", Ids({JETPACK_GOOD_ITEM_ID}));
    MAGNETS_CATEGORY = Category("Magnets", Ids({MAGNET_GOOD_ITEM_ID}));
    SLOMO_CATEGORY = Category("SloMo", Ids({SLOWMO_GOOD_ITEM_ID}));
    CLOAK_CATEGORY = Category("Cloak", Ids({CLOAK_GOOD_ITEM_ID}));
    MULTIPLIER_GADGET_CATEGORY = Category("Multiplier Gadget", Ids({MULTIPLIER_GADGET_GOOD_ITEM_ID}));
    WEAPONS_CATEGORY = Category("Weapons", Ids({SILENCED_GUN_GOOD_ITEM_ID, GOLDEN_GUN_GOOD_ITEM_ID}));
    WALLPAPERS_CATEGORY =
        Category("Wallpapers", Ids({SPY_DROP_GOOD_ITEM_ID, VILLIANS_GOOD_ITEM_ID, SNOW_GOOD_ITEM_ID}));
    // Holds both the three starting areas and the three goods that unlock them, the latter in the
    // order of their own table.
    STARTINGAREAS_CATEGORY =
        Category("StartingAreas", Ids({TOWN_GOOD_ITEM_ID, SNOW_AREA_GOOD_ITEM_ID, JUNGLE_GOOD_ITEM_ID,
                                       JUNGLE_UNLOCK_GOOD_ITEM_ID, SNOW_UNLOCK_GOOD_ITEM_ID, TOWN_UNLOCK_GOOD_ITEM_ID}));
    AIRDROP_CATEGORY = Category("AirDrop", Ids({AIRDROP_GOOD_ITEM_ID}));
    CONTINUE_CATEGORY = Category("Continue", Ids({CONTINUE_GOOD_ITEM_ID}));
    DRONES_CATEGORY = Category("Drones", Ids({STANDARD_DRONE_GOOD_ITEM_ID}));
    MYSTERY_BOX_CATEGORY = Category("MysteryBoxes", prizes);
    MULTIPLIERS_CATEGORY = Category("Multipliers", Ids({FIVEX_MULTIPLIER_GOOD_ITEM_ID}));
    MISSIONSKIP_CATEGORY = Category("MissionSkip", missionSkips);
    DAILYPLAY_CATEGORY = Category("DailyPlay", dailyPlay);
    DAILYCHALLENGE_CATEGORY = Category("DailyChallenge", dailyChallenge);

    // What the IStoreAssets calls hand out.
#define QUIL_ADD_CURRENCY(field, ...) s_Currencies.push_back(field);
    // From this point the lists read the fields, so every item must have been assigned above; a
    // field not yet built would be added as null.
    QUIL_STORE_CURRENCIES(QUIL_ADD_CURRENCY)
#undef QUIL_ADD_CURRENCY
#define QUIL_ADD_GOOD(field, ...) s_Goods.push_back(field);
    s_Goods.push_back(MYSTERY_BOX_GOOD);
    // The prizes follow the mystery box directly, as they do in its category.
    QUIL_STORE_PRIZES(QUIL_ADD_GOOD)
    s_Goods.push_back(AIRDROP_GOOD);
    // The boosts are added one by one because the order here is not that of QUIL_STORE_BOOSTS, and
    // because the mystery box from that table already heads the list. A new boost row needs its
    // own push_back.
    s_Goods.push_back(FIVEX_MULTIPLIER_GOOD);
    s_Goods.push_back(STANDARD_DRONE_GOOD);
    s_Goods.push_back(CONTINUE_GOOD);
    // Both daily runs go in ascending order here, the opposite of their categories.
    for (int day = 1; day <= kDailyChallengeDays; ++day)
        s_Goods.push_back(DAILYCHALLENGE_DAY_GOODS[day]);
    for (int day = 1; day <= kDailyPlayDays; ++day)
        s_Goods.push_back(DAILYPLAY_DAY_GOODS[day]);
    for (int tier = kMissionSkipTiers; tier >= 1; --tier)
        s_Goods.push_back(MISSIONSKIP_TIER_GOODS[tier]);
// Only the chain bases go in at this point; their levels close the list, after all the other
// goods.
#define QUIL_ADD_BASE(prefix, ...) s_Goods.push_back(prefix##_ITEM_BASE);
    QUIL_STORE_CHAINS(QUIL_ADD_BASE)
#undef QUIL_ADD_BASE
    QUIL_STORE_WALLPAPERS(QUIL_ADD_GOOD)
    QUIL_STORE_UNLOCKS(QUIL_ADD_GOOD)
    QUIL_STORE_CHARACTERS(QUIL_ADD_GOOD)
    QUIL_STORE_WEAPONS(QUIL_ADD_GOOD)
    QUIL_STORE_AREAS(QUIL_ADD_GOOD)
#define QUIL_ADD_LEVELS(prefix, ...)                                                                \
    for (VirtualGood* level : {prefix##_ITEM_BASE_UPGRADE_1, prefix##_ITEM_BASE_UPGRADE_2, prefix##_ITEM_BASE_UPGRADE_3, \
                               prefix##_ITEM_BASE_UPGRADE_4, prefix##_ITEM_BASE_UPGRADE_5, prefix##_ITEM_BASE_UPGRADE_6}) \
        s_Goods.push_back(level);
    QUIL_STORE_CHAINS(QUIL_ADD_LEVELS)
#undef QUIL_ADD_LEVELS
#undef QUIL_ADD_GOOD
    s_Categories = {CHARACTERS_CATEGORY,  JETPACKS_CATEGORY,       WEAPONS_CATEGORY,     WALLPAPERS_CATEGORY,
                    MAGNETS_CATEGORY,     STARTINGAREAS_CATEGORY,  SLOMO_CATEGORY,       CLOAK_CATEGORY,
                    MULTIPLIER_GADGET_CATEGORY, AIRDROP_CATEGORY,  CONTINUE_CATEGORY,    MISSIONSKIP_CATEGORY,
                    DAILYPLAY_CATEGORY,   MYSTERY_BOX_CATEGORY,    DAILYCHALLENGE_CATEGORY, MULTIPLIERS_CATEGORY,
                    DRONES_CATEGORY};
}

namespace
{
// Copies a list into a managed array of the list's element type. For goods that type is the base
// VirtualGood, so one array holds single-use, lifetime, equippable and upgrade goods together.
template <typename T>
Managed::Array<T*>* NewArrayOf(const TracedVector<T*>& items)
{
    // A fresh array for each call means a caller can reorder or overwrite its slots without
    // touching the list behind it; the items themselves are shared.
    auto* array = static_cast<Managed::Array<T*>*>(Managed::ArrayNew(Managed::ClassOf<T>(), static_cast<int>(items.size())));
    for (size_t i = 0; i < items.size(); ++i)
        *array->ReferenceAt(static_cast<int>(i)) = items[i];
    return array;
}
} // namespace

int32_t QuilStore::GetVersion()
{
    return kVersion;
}

Managed::Array<VirtualCurrency*>* QuilStore::GetCurrencies()
{
    StaticConstructor();
    return NewArrayOf(s_Currencies);
}

Managed::Array<VirtualGood*>* QuilStore::GetGoods()
{
    // Guards the case where no build has run yet, when the list would still be empty; after that
    // it costs one flag test.
    StaticConstructor();
    return NewArrayOf(s_Goods);
}

Managed::Array<VirtualCategory*>* QuilStore::GetCategories()
{
    StaticConstructor();
    return NewArrayOf(s_Categories);
}

QuilStore* QuilStore::New()
{
    return static_cast<QuilStore*>(Managed::ObjectNewConstructed(Managed::ClassOf<QuilStore>()));
}

void QuilStore::RegisterManagedClass()
{
    using namespace Managed;
    // Public, virtual and final, the shape of a method that implements an interface and is not
    // open to further overriding.
    const uint16_t implementation = kMethodPublic | kMethodVirtual | kMethodFinal;
    const uint16_t constant = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<QuilStore> builder(kGameAssemblyFileName, "Quillon", "QuilStore");
    builder.Interface(ClassOf<IStoreAssets>());
// The field name becomes both the managed name and the address taken, so the two cannot drift
// apart. Because an address is registered rather than a value, the field may still be null now and
// be filled by the build later.
#define QUIL_STATIC(field, ...) builder.StaticField(#field, &field, constant);
    QUIL_STORE_CURRENCIES(QUIL_STATIC)
    QUIL_STORE_CHARACTERS(QUIL_STATIC)
    QUIL_STORE_WEAPONS(QUIL_STATIC)
    QUIL_STORE_BOOSTS(QUIL_STATIC)
    QUIL_STORE_PRIZES(QUIL_STATIC)
    QUIL_STORE_WALLPAPERS(QUIL_STATIC)
    QUIL_STORE_UNLOCKS(QUIL_STATIC)
    QUIL_STORE_AREAS(QUIL_STATIC)
    QUIL_STORE_CATEGORIES(QUIL_STATIC)
#undef QUIL_STATIC
#define QUIL_STATIC_CHAIN(prefix, ...)                                                              \
    builder.StaticField(#prefix "_ITEM_BASE", &prefix##_ITEM_BASE, constant)                        \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_1", &prefix##_ITEM_BASE_UPGRADE_1, constant)       \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_2", &prefix##_ITEM_BASE_UPGRADE_2, constant)       \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_3", &prefix##_ITEM_BASE_UPGRADE_3, constant)       \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_4", &prefix##_ITEM_BASE_UPGRADE_4, constant)       \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_5", &prefix##_ITEM_BASE_UPGRADE_5, constant)       \
        .StaticField(#prefix "_ITEM_BASE_UPGRADE_6", &prefix##_ITEM_BASE_UPGRADE_6, constant);
    QUIL_STORE_CHAINS(QUIL_STATIC_CHAIN)
#undef QUIL_STATIC_CHAIN
    for (int tier = 1; tier <= kMissionSkipTiers; ++tier)
        builder.StaticField(Persistent("MISSIONSKIP_TIER" + std::to_string(tier) + "_GOOD"), &MISSIONSKIP_TIER_GOODS[tier],
                            constant);
    // These names are composed at run time, so they go through Persistent(); the names above are
    // literals and last by themselves.
    for (int day = 1; day <= kDailyPlayDays; ++day)
        builder.StaticField(Persistent("DAILYPLAY_DAY" + std::to_string(day) + "_GOOD"), &DAILYPLAY_DAY_GOODS[day], constant);
    for (int day = 1; day <= kDailyChallengeDays; ++day)
        builder.StaticField(Persistent("DAILYCHALLENGE_DAY" + std::to_string(day) + "_GOOD"), &DAILYCHALLENGE_DAY_GOODS[day],
                            constant);
    // The four names and their flags answer for the IStoreAssets interface declared at the top of
    // this builder.
    builder.Method<&QuilStore::GetVersion>("GetVersion", implementation)
        .Method<&QuilStore::GetCurrencies>("GetCurrencies", implementation)
        .Method<&QuilStore::GetGoods>("GetGoods", implementation)
        .Method<&QuilStore::GetCategories>("GetCategories", implementation)
        .Done();
}
} // namespace Quillon
