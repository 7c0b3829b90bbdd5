/*
 * Drives the whole store from macro tables: a row is expanded once into an id constant, once into
 * a static field, and again in the source file to build the item and register it with the managed
 * runtime. Because the same row feeds every expansion, ids, fields and managed names stay in step.
 * Price currencies are written as id texts and have to match the first table. Category members are
 * partly listed by hand in StaticConstructor(), so adding a row is not always the only edit.
 */
#pragma once
// QuilStore: the game's catalogue (managed "Quillon.QuilStore", an IStoreAssets): 6 currencies,
// 184 goods, 17 categories, version 9. The items are built once, on the class's first use (an
// instance made, or StaticConstructor()), into the static fields below, and are never replaced;
// each IStoreAssets call returns a new array of the same objects. The goods that come in runs
// (mission skips, daily play, daily challenge) sit in arrays indexed from tier or day 1; their
// managed static fields carry the single names ("MISSIONSKIP_TIER1_GOOD"). Main thread.

#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

// The tables: X(field, item id, name, description, price, price currency id).
#define QUIL_STORE_CURRENCIES(X)                                                                    \
    X(GEMS_CURRENCY, "currency_gems", "Diamonds")                                                   \
    X(MICROFILMS_CURRENCY, "currency_microfilms", "Microfilms")                                     \
    X(BLOCKYBRISKO_CURRENCY, "currency_blockybrisko", "Brisko Blocks")                              \
    X(BLOCKYRILEY_CURRENCY, "currency_blockyriley", "Rezur Blocks")                                 \
    X(SWIMSUIT_BRISKO_CURRENCY, "currency_swimsuitbrisko", "Brisko Summer Tokens")                  \
    X(SWIMSUIT_RADIRIZ_CURRENCY, "currency_swimsuitradiriz", "Radiriz Summer Token")

// X(prefix, base good id, name, level description, category name)
#define QUIL_STORE_CHAINS(X)                                                                        \
    X(JETPACK, "Upgrade_Jetpack", "Jetpack", "Fly for longer", "Jetpacks")                          \
    X(MAGNET, "Upgrade_Magnet", "Magnet", "Attract Diamonds for longer", "Magnets")                 \
    X(SLOWMO, "Upgrade_Slowmo", "Slow-Mo", "Slow time for longer", "SloMo")                         \
    X(CLOAK, "Upgrade_Cloak", "Invisible Cloak", "Invincible for longer", "Cloak")                  \
    X(MULTIPLIER_GADGET, "Upgrade_Multiplier_Gadget", "Multiplier Gadget", "Multiply score for longer", "Multiplier Gadget")

// Each row becomes an EquippableVG. This table also supplies the members of the Characters
// category and a stretch of the goods list, so a new row needs no other edit, and its position
// decides the order in both. The price belongs to the currency at the end of its row: Summer
// Brisko costs 100 of "currency_swimsuitbrisko", not 100 diamonds. The descriptions are text only;
// nothing in QuilStore applies the bonuses they mention.
#define QUIL_STORE_CHARACTERS(X)                                                                                              \
    X(BRISKO_SWIMSUIT_GOOD, "Character_Swimsuit_Brisko", "Summer Brisko", "Double diamonds collected in the jungle.", 100, "currency_swimsuitbrisko") \
    X(REZUR_BLOCKY_GOOD, "Character_Blocky_Rezur", "Blocky Rezur", "Run through crates!", 100, "currency_blockyriley")        \
    X(BLOCKY_BRISKO_GOOD, "Character_Blocky_Brisko", "Blocky Brisko", "Run through crates!", 100, "currency_blockybrisko")    \
    X(REZUR_GOOD, "Character_Rezur", "Rezur", "Magnet lasts 5 seconds longer.", 50000, "currency_gems")                      \
    X(REZUR_CAMO_GOOD, "Character_Rezur_Camo", "Camo Rezur", "The Invisibility Cloak lasts 3 seconds longer.", 175, "currency_microfilms") \
    X(REZUR_RETRO_GOOD, "Character_Rezur_Retro", "Retro Rezur", "The Jetpack lasts 3 seconds longer.", 25, "currency_microfilms") \
    X(BRISKO_JUNIOR_GOOD, "Character_Brisko_Junior", "Brisko Junior", "Jetpack collects Diamonds across all lanes.", 170000, "currency_gems") \
    X(BRISKO_JUNIOR_KUNGFU_GOOD, "Character_Brisko_Junior_Kungfu", "Kungfu Junior", "Double score for smashing crates.", 80, "currency_microfilms") \
    X(BRISKO_JUNIOR_FUTURE_GOOD, "Character_Brisko_Junior_Future", "Future Junior", "The Slow-Mo gadget lasts 5 seconds longer.", 125, "currency_microfilms") \
    X(GOLDEN_RADIRIZ_GOOD, "Character_Golden_Radiriz", "Golden Radiriz", "All gadgets last 5 seconds longer.", 850, "currency_microfilms") \
    X(GOLDEN_BRISKO_GOOD, "Character_Golden_Brisko", "Golden Brisko", "First continue is always free!", 850, "currency_microfilms") \
    X(THE_QUEEN_GOOD, "Character_The_Queen", "The Queen", "+5 Score Multiplier.", 500, "currency_microfilms")                \
    X(VERAVUR_GOOD, "Character_Veravur", "Veravur", "All gadgets last 5 seconds longer in the jungle.", 30000, "currency_gems") \
    X(VERAVUR_WRESTLER_GOOD, "Character_Veravur_Wrestler", "Wrestler Veravur", "Smash through crates in the town.", 40, "currency_microfilms") \
    X(DUDAZEZ_GOOD, "Character_Dudazez", "Dudazez", "+3 Score Multiplier.", 15000, "currency_gems")                          \
    X(DUDAZEZ_FORMAL_GOOD, "Character_Dudazez_Formal", "Formal Dudazez", "50% more diamonds collected in the town.", 20, "currency_microfilms") \
    X(VISCOUNT_VOODOO_GOOD, "Character_Viscount_Voodoo", "Viscount Voodoo", "The Slow-Mo gadget lasts 5 seconds longer.", 120000, "currency_gems") \
    X(DR__ROVARARERIVER_GOOD, "Character_Dr_Rovarareriver", "Dr. Rovarareriver", "+5 Score Multiplier when running in the town.", 80000, "currency_gems") \
    X(BIKINI_RADIRIZ_GOOD, "Character_Bikini_Radiriz", "Summer Radiriz", "Double diamonds collected in the jungle.", 100, "currency_swimsuitradiriz") \
    X(RETRO_RADIRIZ_GOOD, "Character_Retro_Radiriz", "Retro Radiriz", "All gadgets last 5 seconds longer in the town.", 65, "currency_microfilms") \
    X(CATGIRL_RADIRIZ_GOOD, "Character_Catgirl_Radiriz", "Catgirl Radiriz", "The Jetpack lasts 5 seconds longer.", 25, "currency_microfilms") \
    X(AVIATOR_RADIRIZ_GOOD, "Character_Aviator_Radiriz", "Aviator Radiriz", "+5 Score Multiplier when running in the jungle.", 50, "currency_microfilms") \
    X(RIZOZE_RADIRIZ_GOOD, "Character_Rizoze_Radiriz", "Rizoze Radiriz", "+1 Score Multiplier.", 5000, "currency_gems")       \
    X(SPY_GEAR_BRISKO_GOOD, "Character_Spy_Gear_Brisko", "Spy Gear Brisko", "All gadgets last 5 seconds longer in the snow.", 150, "currency_microfilms") \
    X(DINNER_JACKET_BRISKO_GOOD, "Character_Dinner_Jacket_Brisko", "Dinner Jacket Brisko", "+5 Score Multiplier when running in the snow.", 200, "currency_microfilms") \
    X(GROOVY_OUTFIT_BRISKO_GOOD, "Character_Groovy_Outfit_Brisko", "Groovy Outfit Brisko", "The Invisibility Cloak lasts 5 seconds longer.", 250, "currency_microfilms") \
    X(BRISKO_GOOD, "Character_Brisko", "Brisko", "Standard issue Agent!", 15000, "currency_gems")

// Equippable like the characters, but the Weapons category names its two members by hand, so a
// third row must be added there too. The ids follow no common pattern ("item_262" for the golden
// gun), so use the constants, such as GOLDEN_GUN_GOOD_ITEM_ID, rather than composing an id from
// the name.
#define QUIL_STORE_WEAPONS(X)                                                                       \
    X(SILENCED_GUN_GOOD, "equip_silenced_gun", "Silenced Gun", "", 10000, "currency_gems")          \
    X(GOLDEN_GUN_GOOD, "item_262", "Golden Gun", "", 25000, "currency_gems")

// Equippable goods for the place a run starts in, 200 diamonds each. They share the StartingAreas
// category with the unlock goods further down, and that category is listed by hand. The snow row
// is SNOW_AREA_GOOD because SNOW_GOOD is already taken by a wallpaper, and two equal field names
// would clash in the class.
#define QUIL_STORE_AREAS(X)                                                                         \
    X(TOWN_GOOD, "Starting_Area_Town", "Town", "Start in the Town", 200, "currency_gems")           \
    X(SNOW_AREA_GOOD, "Starting_Area_Snow", "Snow", "Start in the Snow", 200, "currency_gems")      \
    X(JUNGLE_GOOD, "Starting_Area_Jungle", "Jungle", "Start in the Jungle", 200, "currency_gems")

// Lifetime goods at 10000 diamonds each. The shown name can differ from the field and the id:
// SPY_DROP_GOOD has the id "wallpaper_spydrop" and is displayed as "Kids". Look a wallpaper up by
// id, not by name. The Wallpapers category lists these three by hand.
#define QUIL_STORE_WALLPAPERS(X)                                                                    \
    X(SPY_DROP_GOOD, "wallpaper_spydrop", "Kids", "Kids Wallpaper", 10000, "currency_gems")         \
    X(VILLIANS_GOOD, "wallpaper_villians", "Brisko", "Brisko Wallpaper", 10000, "currency_gems")    \
    X(SNOW_GOOD, "wallpaper_snow", "Running", "Running Wallpaper", 10000, "currency_gems")

// Lifetime goods, kept apart from the equippable areas of the same places:
// "Starting_Area_Unlock_Snow" is a different item from "Starting_Area_Snow". They are paid for in
// microfilms (0, 25 and 15), while the areas cost diamonds. The jungle row still gets a price
// object, with the amount 0. The counts in the descriptions, such as x3, are display text that
// this class does not evaluate.
#define QUIL_STORE_UNLOCKS(X)                                                                       \
    X(JUNGLE_UNLOCK_GOOD, "Starting_Area_Unlock_Jungle", "Start In Jungle", "Achieve x3 or unlock now", 0, "currency_microfilms") \
    X(SNOW_UNLOCK_GOOD, "Starting_Area_Unlock_Snow", "Start In Snow", "Achieve x10 or unlock now", 25, "currency_microfilms") \
    X(TOWN_UNLOCK_GOOD, "Starting_Area_Unlock_Town", "Start In Town", "Achieve x5 to unlock now", 15, "currency_microfilms")

// The boosts in the order the catalogue builds them; each has a category of its own.
#define QUIL_STORE_BOOSTS(X)                                                                        \
    X(AIRDROP_GOOD, "Boost_AirDrop", "Airdrop", "Parachute in style to the first villain base.", 2000, "currency_gems") \
    X(CONTINUE_GOOD, "Continue_Running", "Continue", "Continue running!", 1, "currency_microfilms") \
    X(FIVEX_MULTIPLIER_GOOD, "5X_Multiplier", "+5 Multiplier", "+5 multiplier increase for a single run", 3000, "currency_gems") \
    X(STANDARD_DRONE_GOOD, "Standard_Drone", "Drone", "This little guy protects you from crashing for [SECONDS] seconds", 500, "currency_gems") \
    X(MYSTERY_BOX_GOOD, "Mystery_Box", "Mystery Briefcase", "Open now to win a prize!", 750, "currency_gems")

// Single-use goods, 26 of them, which together with the mystery box make up the MysteryBoxes
// category. Box first and then these rows in table order is also how the goods list begins, so
// moving a row changes both. The number in a row goes into the item's price like any other: tier 1
// is built with a price of 100 "currency_gems". Shown names do not always repeat the currency's
// name ("BriskoCrafts" against "Brisko Blocks"), so relate a prize to its currency by the id in
// the last column.
#define QUIL_STORE_PRIZES(X)                                                                        \
    X(MYSTERY_BOX_PRIZE_TIER1_GEMS_GOOD, "mystery_prize_tier1_gems_currency", "Mystery Prize - Tier 1 Diamonds", "Tier 1 Diamonds", 100, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER2_GEMS_GOOD, "mystery_prize_tier2_gems_currency", "Mystery Prize - Tier 2 Diamonds", "Tier 2 Diamonds", 250, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER3_GEMS_GOOD, "mystery_prize_tier3_gems_currency", "Mystery Prize - Tier 3 Diamonds", "Tier 3 Diamonds", 500, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER4_GEMS_GOOD, "mystery_prize_tier4_gems_currency", "Mystery Prize - Tier 4 Diamonds", "Tier 4 Diamonds", 1000, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER5_GEMS_GOOD, "mystery_prize_tier5_gems_currency", "Mystery Prize - Tier 5 Diamonds", "Tier 5 Diamonds", 2500, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER6_GEMS_GOOD, "mystery_prize_tier6_gems_currency", "Mystery Prize - Tier 6 Diamonds", "Tier 6 Diamonds", 5000, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_TIER7_GEMS_GOOD, "mystery_prize_tier7_gems_currency", "Mystery Prize - Tier 7 Diamonds", "Tier 7 Diamonds", 100000, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_SMALL_MICROFILMS_GOOD, "mystery_prize_small_microfilms_currency", "Mystery Prize - Small Microfilms", "Small Microfilms", 1, "currency_microfilms") \
    X(MYSTERY_BOX_PRIZE_MEDIUM_MICROFILMS_GOOD, "mystery_prize_medium_microfilms_currency", "Mystery Prize - Medium Microfilms", "Medium Microfilms", 2, "currency_microfilms") \
    X(MYSTERY_BOX_PRIZE_LARGE_MICROFILMS_GOOD, "mystery_prize_large_microfilms_currency", "Mystery Prize - Large Microfilms", "Large Microfilms", 3, "currency_microfilms") \
    X(MYSTERY_BOX_PRIZE_SMALL_BLOCKYBRISKO_GOOD, "mystery_prize_small_blockybrisko_currency", "Mystery Prize - Small BriskoCrafts", "Small BriskoCrafts", 1, "currency_blockybrisko") \
    X(MYSTERY_BOX_PRIZE_MEDIUM_BLOCKYBRISKO_GOOD, "mystery_prize_medium_blockybrisko_currency", "Mystery Prize - Medium BriskoCrafts", "Medium BriskoCrafts", 3, "currency_blockybrisko") \
    X(MYSTERY_BOX_PRIZE_LARGE_BLOCKYBRISKO_GOOD, "mystery_prize_large_blockybrisko_currency", "Mystery Prize - Large BriskoCrafts", "Large BriskoCrafts", 5, "currency_blockybrisko") \
    X(MYSTERY_BOX_PRIZE_SMALL_BLOCKYRILEY_GOOD, "mystery_prize_small_blockyriley_currency", "Mystery Prize - Small RezurCrafts", "Small RezurCrafts", 1, "currency_blockyriley") \
    X(MYSTERY_BOX_PRIZE_MEDIUM_BLOCKYRILEY_GOOD, "mystery_prize_medium_blockyriley_currency", "Mystery Prize - Medium RezurCrafts", "Medium RezurCrafts", 3, "currency_blockyriley") \
    X(MYSTERY_BOX_PRIZE_LARGE_BLOCKYRILEY_GOOD, "mystery_prize_large_blockyriley_currency", "Mystery Prize - Large RezurCrafts", "Large RezurCrafts", 5, "currency_blockyriley") \
    X(MYSTERY_BOX_PRIZE_SMALL_SWIMSUIT_BRISKO_GOOD, "mystery_prize_small_swimsuit_brisko_currency", "Mystery Prize - Small Brisko Spades", "Small Brisko Spades", 1, "currency_swimsuitbrisko") \
    X(MYSTERY_BOX_PRIZE_MEDIUM_SWIMSUIT_BRISKO_GOOD, "mystery_prize_medium_swimsuit_brisko_currency", "Mystery Prize - Medium Brisko Spades", "Medium Brisko Spades", 3, "currency_swimsuitbrisko") \
    X(MYSTERY_BOX_PRIZE_LARGE_SWIMSUIT_BRISKO_GOOD, "mystery_prize_large_swimsuit_brisko_currency", "Mystery Prize - Large Brisko Spades", "Large Brisko Spades", 5, "currency_swimsuitbrisko") \
    X(MYSTERY_BOX_PRIZE_SMALL_SWIMSUIT_RADIRIZ_GOOD, "mystery_prize_small_swimsuit_radiriz_currency", "Mystery Prize - Small Radiriz Buckets", "Small Radiriz Buckets", 1, "currency_swimsuitradiriz") \
    X(MYSTERY_BOX_PRIZE_MEDIUM_SWIMSUIT_RADIRIZ_GOOD, "mystery_prize_medium_swimsuit_radiriz_currency", "Mystery Prize - Medium Radiriz Buckets", "Medium Radiriz Buckets", 3, "currency_swimsuitradiriz") \
    X(MYSTERY_BOX_PRIZE_LARGE_SWIMSUIT_RADIRIZ_GOOD, "mystery_prize_large_swimsuit_radiriz_currency", "Mystery Prize - Large Radiriz Buckets", "Large Radiriz Buckets", 5, "currency_swimsuitradiriz") \
    X(MYSTERY_BOX_PRIZE_FIVEX_MULTIPLIERS_GOOD, "mystery_prize_5X_multipliers", "Mystery Prize - x5 Multipliers", "X5 Multipliers", 1, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_AIRDROPS_GOOD, "mystery_prize_airdrops", "Mystery Prize - AirDrops", "Airdrops", 1, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_WALLPAPERS_GOOD, "mystery_prize_wallpapers", "Mystery Prize - Wallpapers", "Wallpapers", 1, "currency_gems") \
    X(MYSTERY_BOX_PRIZE_DRONES_GOOD, "mystery_prize_drones", "Mystery Prize - Drones", "Drones", 1, "currency_gems")

// X(field, name)
#define QUIL_STORE_CATEGORIES(X)                                                                    \
    X(CHARACTERS_CATEGORY, "Characters")                                                            \
    X(JETPACKS_CATEGORY, "Jetpacks")                                                                \
    X(MAGNETS_CATEGORY, "Magnets")                                                                  \
    X(SLOMO_CATEGORY, "SloMo")                                                                      \
    X(CLOAK_CATEGORY, "Cloak")                                                                      \
    X(MULTIPLIER_GADGET_CATEGORY, "Multiplier Gadget")                                              \
    X(WEAPONS_CATEGORY, "Weapons")                                                                  \
    X(WALLPAPERS_CATEGORY, "Wallpapers")                                                            \
    X(STARTINGAREAS_CATEGORY, "StartingAreas")                                                      \
    X(AIRDROP_CATEGORY, "AirDrop")                                                                  \
    X(CONTINUE_CATEGORY, "Continue")                                                                \
    X(DRONES_CATEGORY, "Drones")                                                                    \
    X(MYSTERY_BOX_CATEGORY, "MysteryBoxes")                                                         \
    X(MULTIPLIERS_CATEGORY, "Multipliers")                                                          \
    X(MISSIONSKIP_CATEGORY, "MissionSkip")                                                          \
    X(DAILYPLAY_CATEGORY, "DailyPlay")                                                              \
    X(DAILYCHALLENGE_CATEGORY, "DailyChallenge")

namespace Quillon
{
// Has no instance fields: the items, lists and build flag are all static, so any two instances
// give the same answers and dropping one loses nothing. The instance exists because the
// interface's methods are called on an object.
struct QuilStore : Managed::ObjectHeader
{
    // Kept by hand and returned by GetVersion(). Nothing derives it from the tables, so an edit to
    // a row leaves it unchanged.
    static constexpr int32_t kVersion = 9;
    // Sizes the goods array and bounds the loops that build, list, categorise and register the
    // run, so a change here carries through all of them. Prices come from a formula, not a table:
    // a tier 66 would cost 5800 + 200 * 26 = 11000 diamonds.
    static constexpr int kMissionSkipTiers = 65;
    // Also sizes the price table in the source file and marks the one day paid in microfilms.
    // Raising it to 11 alone would move the microfilm price to day 11, with an amount of 0, and
    // turn day 10's amount of 2 into diamonds, so the price table has to be edited with it.
    static constexpr int kDailyPlayDays = 10;
    // Sizes its price table as well; a day added without a price would get the amount 0, just as
    // the fifth day has now.
    static constexpr int kDailyChallengeDays = 5;

    // One text constant per item id; the runs have theirs below as functions.
#define QUIL_STORE_ITEM_ID(field, id, ...) static constexpr const char* field##_ITEM_ID = id;
    // Pastes the suffix onto the field name: GEMS_CURRENCY yields GEMS_CURRENCY_ITEM_ID with the
    // text "currency_gems". These are compile-time constants, so they can be used before the
    // catalogue is built, unlike the item fields, which are null until then. The chains use a
    // separate macro below because one row there yields seven ids, from JETPACK_GOOD_ITEM_ID,
    // "Upgrade_Jetpack", to JETPACK_UPGRADE_ITEM_ID_6, "Upgrade_Jetpack_006".
    QUIL_STORE_CURRENCIES(QUIL_STORE_ITEM_ID)
    QUIL_STORE_CHARACTERS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_WEAPONS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_AREAS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_WALLPAPERS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_UNLOCKS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_BOOSTS(QUIL_STORE_ITEM_ID)
    QUIL_STORE_PRIZES(QUIL_STORE_ITEM_ID)
#undef QUIL_STORE_ITEM_ID
#define QUIL_STORE_CHAIN_IDS(prefix, id, ...)                                                       \
    static constexpr const char* prefix##_GOOD_ITEM_ID = id;                                        \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_1 = id "_001";                            \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_2 = id "_002";                            \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_3 = id "_003";                            \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_4 = id "_004";                            \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_5 = id "_005";                            \
    static constexpr const char* prefix##_UPGRADE_ITEM_ID_6 = id "_006";
    QUIL_STORE_CHAINS(QUIL_STORE_CHAIN_IDS)
#undef QUIL_STORE_CHAIN_IDS

    // "Mission_Skip_001" to "Mission_Skip_065", "DailyPlay_01" to "DailyPlay_10",
    // "DailyChallenge_Day01" to "DailyChallenge_Day05".
    static std::string MissionSkipItemId(int tier);
    // Pads to two digits, where the mission skips use three. The day is not checked: 11 gives
    // "DailyPlay_11", an id that no good in the catalogue has.
    static std::string DailyPlayItemId(int day);
    // Serves as the good's name as well as its id, so a change of format alters both. As with the
    // other two id functions, a day outside the run still yields a text, but one without a good
    // behind it.
    static std::string DailyChallengeItemId(int day);
    // Tier n: 1600 + 100 n up to 39, then 5800 + 200 (n - 40) "currency_gems".
    static int32_t MissionSkipPrice(int tier);

    // The item fields.
#define QUIL_STORE_FIELD_CURRENCY(field, ...) static inline KestroKit::VirtualCurrency* field = nullptr;
// For characters, weapons and starting areas. As with the other field macros, static inline puts
// the definition in the header while the whole program shares one variable, so no separate
// definition is needed in a source file.
#define QUIL_STORE_FIELD_EQUIPPABLE(field, ...) static inline KestroKit::EquippableVG* field = nullptr;
// For wallpapers and area unlocks. The chain bases have this type too, but get their field from
// the chain macro.
#define QUIL_STORE_FIELD_LIFETIME(field, ...) static inline KestroKit::LifetimeVG* field = nullptr;
// For boosts and mystery box prizes. The numbered runs are single-use goods as well, but live in
// the arrays below.
#define QUIL_STORE_FIELD_SINGLE_USE(field, ...) static inline KestroKit::SingleUseVG* field = nullptr;
// The objects behind these fields take their names and members from the Category() calls in
// StaticConstructor(), which must assign each one before the category list is filled.
#define QUIL_STORE_FIELD_CATEGORY(field, ...) static inline KestroKit::VirtualCategory* field = nullptr;
// One row makes seven fields: a lifetime base and six upgrades. The count of six is written out
// here, in the id constants, in the level prices, in BuildChain() and in the macros that build,
// list and register the levels, so a seventh level means changing every one of those places.
#define QUIL_STORE_FIELD_CHAIN(prefix, ...)                                                         \
    static inline KestroKit::LifetimeVG* prefix##_ITEM_BASE = nullptr;                              \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_1 = nullptr;                     \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_2 = nullptr;                     \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_3 = nullptr;                     \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_4 = nullptr;                     \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_5 = nullptr;                     \
    static inline KestroKit::UpgradeVG* prefix##_ITEM_BASE_UPGRADE_6 = nullptr;
    // Each table is paired with the macro for its kind of good. StaticConstructor() pairs the same
    // tables with builders, and both sides have to agree: wallpapers are lifetime fields here and
    // go through Lifetime() there. With the chains and categories included, this produces 127
    // fields.
    QUIL_STORE_CURRENCIES(QUIL_STORE_FIELD_CURRENCY)
    QUIL_STORE_CHAINS(QUIL_STORE_FIELD_CHAIN)
    QUIL_STORE_CHARACTERS(QUIL_STORE_FIELD_EQUIPPABLE)
    QUIL_STORE_WEAPONS(QUIL_STORE_FIELD_EQUIPPABLE)
    QUIL_STORE_BOOSTS(QUIL_STORE_FIELD_SINGLE_USE)
    QUIL_STORE_PRIZES(QUIL_STORE_FIELD_SINGLE_USE)
    QUIL_STORE_WALLPAPERS(QUIL_STORE_FIELD_LIFETIME)
    QUIL_STORE_UNLOCKS(QUIL_STORE_FIELD_LIFETIME)
    QUIL_STORE_AREAS(QUIL_STORE_FIELD_EQUIPPABLE)
    QUIL_STORE_CATEGORIES(QUIL_STORE_FIELD_CATEGORY)
#undef QUIL_STORE_FIELD_CURRENCY
#undef QUIL_STORE_FIELD_EQUIPPABLE
#undef QUIL_STORE_FIELD_LIFETIME
#undef QUIL_STORE_FIELD_SINGLE_USE
#undef QUIL_STORE_FIELD_CATEGORY
#undef QUIL_STORE_FIELD_CHAIN
    // Index 0 unused: MISSIONSKIP_TIER_GOODS[n] is MISSIONSKIP_TIERn_GOOD, and so on.
    static inline KestroKit::SingleUseVG* MISSIONSKIP_TIER_GOODS[kMissionSkipTiers + 1] = {};
    // Indexed by the day itself, whereas the price table behind it starts at 0: day 1 is element 1
    // here and takes price 0 of the table. Element 10 is the good priced in microfilms.
    static inline KestroKit::SingleUseVG* DAILYPLAY_DAY_GOODS[kDailyPlayDays + 1] = {};
    // Elements 1 to 5 are null until the build, like the single fields. A loop over the run starts
    // at 1 and includes kDailyChallengeDays; starting at 0 would pick up a null.
    static inline KestroKit::SingleUseVG* DAILYCHALLENGE_DAY_GOODS[kDailyChallengeDays + 1] = {};

    // The default constructor runs the static constructor first, as a managed class's first use.
    QuilStore() { StaticConstructor(); }
    // Builds every item once; later calls do nothing.
    static void StaticConstructor();

    // Returns the constant without touching the catalogue, so it does not start a build by itself.
    int32_t GetVersion();
    // Six entries in table order, diamonds first. Like the two calls below, it builds the
    // catalogue first if that has not happened yet.
    Managed::Array<KestroKit::VirtualCurrency*>* GetCurrencies();
    // The order is that of the goods list, not of the tables: mystery box and prizes, the other
    // boosts, the daily runs, mission skips from tier 65 down, chain bases, wallpapers, unlocks,
    // characters, weapons, areas, and finally the upgrade levels chain by chain.
    Managed::Array<KestroKit::VirtualGood*>* GetGoods();
    // Starts with Characters, Jetpacks and Weapons and ends with Drones, which is not the order of
    // the fields. A category holds item ids, so finding its goods means matching those ids against
    // GetGoods().
    Managed::Array<KestroKit::VirtualCategory*>* GetCategories();

    // A new catalogue handle (the store manager hands one to the store's start).
    static QuilStore* New();

    // Publishes the static fields by address and the four instance methods as the implementation
    // of IStoreAssets. It neither builds nor needs the catalogue. The arrays are registered
    // element by element, from 1, so managed code sees single fields and no array.
    static void RegisterManagedClass();
};
} // namespace Quillon
