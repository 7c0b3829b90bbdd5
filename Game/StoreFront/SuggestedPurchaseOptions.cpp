/*
 * Turns an option's listed kinds into one suggestion that the player can still buy.
 * SetupSuggestions enters the listed kinds in a per-kind table, GetRandomPurchaseSuggestion
 * filters them by waiting period and by availability, draws one and stamps it with the current
 * run. SetupSuggestions has to run first, because a new option has no entries and yields no kind
 * until then. The availability checks keep no state in the option: they ask the store, mission and
 * character managers anew on each draw.
 */
#include "Game/StoreFront/SuggestedPurchaseOptions.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Random.h"

#include <cstdio>

// A value outside the name table is written into a per-thread buffer, so that pointer holds its
// text only until the next such call on the same thread.
const char* GetSuggestedPurchaseTypeName(eSuggestedPurchaseType type)
{
    const int32_t index = static_cast<int32_t>(type);
    if (index >= 0 && index < kSuggestedPurchaseTypeCount)
        return kSuggestedPurchaseTypeNames[index];
    // Enum names of other values print as the number; few are ever asked for.
    static thread_local char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(index));
    return number;
}

// The pointer parameter is never read; its type alone selects the overload for this enum.
void RegisterManagedClass(eSuggestedPurchaseType*)
{
    Managed::ClassBuilder<eSuggestedPurchaseType>(kGameAssemblyFileName, "", "eSuggestedPurchaseType").Done();
}

void RegisterManagedClass(eRuleType*)
{
    Managed::ClassBuilder<eRuleType>(kGameAssemblyFileName, "", "eRuleType").Done();
}

void RegisterManagedClass(eRuleComparison*)
{
    Managed::ClassBuilder<eRuleComparison>(kGameAssemblyFileName, "", "eRuleComparison").Done();
}

namespace
{
// The values index both arrays in SuggestedItemId, so a new item needs its id at the same position
// in kIds and must stand before ITEM_COUNT.
enum eSuggestedItem
{
    ITEM_MAGNET,
    ITEM_CLOAK,
    ITEM_SLOWMO,
    ITEM_JETPACK,
    ITEM_MULTIPLIER_GADGET,
    ITEM_DOUBLE_AGENT,
    ITEM_AIRDROP,
    ITEM_COUNT
};

// The catalogue ids the availability checks ask about, made once (a check runs every few runs
// and allocates nothing).
Managed::StringObject* SuggestedItemId(eSuggestedItem item)
{
    static Managed::StringObject* ids[ITEM_COUNT] = {};
    // Each id is made on its first request; later requests return the same string object.
    if (ids[item] == nullptr)
    {
        static constexpr const char* kIds[ITEM_COUNT] = {"Upgrade_Magnet", "Upgrade_Cloak", "Upgrade_Slowmo",
                                                         "Upgrade_Jetpack", "Upgrade_Multiplier_Gadget",
                                                         "Double_Agent", "Boost_AirDrop"};
        ids[item] = Managed::StringNew(kIds[item]);
        Managed::GCHandleNew(ids[item]); // kept for the process's life
    }
    return ids[item];
}

bool SuggestedGoodNotFullyUpgraded(eSuggestedItem item)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // Without a store manager the answer is false, so the upgrade is not suggested.
    return store != nullptr && !store->IsVirtualGoodFullyUpgraded(SuggestedItemId(item));
}

// A good the catalogue does not have reads as none owned.
bool SuggestedGoodNoneOwned(eSuggestedItem item)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // No store at all means no suggestion, unlike a good missing from an existing store, which
    // counts as none owned below.
    if (store == nullptr)
        return false;
    try
    {
        return store->GetItemBalance(SuggestedItemId(item)) <= 0;
    }
    catch (const Managed::ManagedException& raised)
    {
        // Only the not-found exception is turned into an answer; any other one is passed on
        // unchanged to the caller.
        if (!Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<KestroKit::VirtualItemNotFoundException>()))
            throw;
        return true;
    }
}
} // namespace

cSuggestedPurchaseOptions::cSuggestedPurchaseOptions()
    : m_OptionName(Managed::StringNew("")),
      m_Rules(static_cast<Managed::List<cSuggestedPurchaseRules*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cSuggestedPurchaseRules*>>(), 0))),
      m_Suggestions(static_cast<Managed::List<eSuggestedPurchaseType>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<eSuggestedPurchaseType>>(), 0)))
{
    for (int32_t& previous : m_PreviousSuggestions)
        previous = -1;
}

void cSuggestedPurchaseOptions::SetupSuggestions()
{
    // Running the set-up again also forgets when each kind was last suggested.
    for (int32_t& previous : m_PreviousSuggestions)
        previous = -1;
    m_EntryCount = 0;
    if (m_Suggestions == nullptr)
        return;
    for (int i = 0; i < m_Suggestions->m_Size; ++i)
    {
        const int32_t type = *static_cast<int32_t*>(Managed::ListElementAddress(m_Suggestions, i));
        // The table doubles as the record of kinds already seen: the first sighting changes -1 to
        // 0, so a repeat fails the last test. A list of 3, 1, 3 gives the order 3, 1 and a count
        // of 2. The range test comes first because the value is used as an index.
        if (type < 0 || type >= kSuggestedPurchaseTypeCount || m_PreviousSuggestions[type] != -1)
            continue;
        m_PreviousSuggestions[type] = 0;
        m_EntryOrder[m_EntryCount++] = type;
    }
}

int32_t cSuggestedPurchaseOptions::GetPreviousSuggestion(eSuggestedPurchaseType type) const
{
    const int32_t index = static_cast<int32_t>(type);
    // An out-of-range value gets the same -1 as a kind that is not listed.
    return index >= 0 && index < kSuggestedPurchaseTypeCount ? m_PreviousSuggestions[index] : -1;
}

eSuggestedPurchaseType cSuggestedPurchaseOptions::GetRandomPurchaseSuggestion()
{
    cSuggestedPurchaseManager* manager = cSuggestedPurchaseManager::GetInstance();
    const int32_t run = manager != nullptr ? manager->GetCumulativeRunTotal() : 0;
    int32_t candidates[kSuggestedPurchaseTypeCount];
    int32_t count = 0;
    for (int i = 0; i < m_EntryCount; ++i)
    {
        const int32_t type = m_EntryOrder[i];
        const int32_t last = m_PreviousSuggestions[type];
        // A stamp of 0 means never suggested and skips the waiting period. With a stamp of 10 and
        // a wait of 5, runs 11 to 14 are refused and run 15 is allowed, since 15 - 10 is no longer
        // below 5.
        if (last != 0 && run - last < m_AllowSameSuggestionAfterNoRuns)
            continue;
        if (IsOptionAvailableForPurchase(static_cast<eSuggestedPurchaseType>(type)))
            candidates[count++] = type;
    }
    if (count == 0)
        return kNoSuggestedPurchase;
    // The draw is used directly as an index, so it relies on Range leaving out its upper bound;
    // the empty case has returned before.
    const int32_t chosen = candidates[OrvexEngine::Random::Range(0, count)];
    // Only the drawn kind is stamped; candidates that lost the draw stay available for the next
    // one.
    m_PreviousSuggestions[chosen] = run;
    return static_cast<eSuggestedPurchaseType>(chosen);
}

bool cSuggestedPurchaseOptions::IsOptionAvailableForPurchase(eSuggestedPurchaseType type)
{
    using enum eSuggestedPurchaseType;
    // Upgrades are offered until fully upgraded, the two counted goods only while none is owned,
    // and areas without a condition. Unhandled values, kNoSuggestedPurchase included, are never
    // available.
    switch (type)
    {
    case MAGNET:
        return SuggestedGoodNotFullyUpgraded(ITEM_MAGNET);
    case DOUBLE_AGENT:
        return SuggestedGoodNoneOwned(ITEM_DOUBLE_AGENT);
    case CLOAK:
        return SuggestedGoodNotFullyUpgraded(ITEM_CLOAK);
    case AREAS:
        return true;
    case AIRDROP:
        return SuggestedGoodNoneOwned(ITEM_AIRDROP);
    case SLOWMO:
        return SuggestedGoodNotFullyUpgraded(ITEM_SLOWMO);
    case JETPACK:
        return SuggestedGoodNotFullyUpgraded(ITEM_JETPACK);
    case SKIP_OBJECTIVE:
    {
        cMissionManager* missions = cMissionManager::GetInstance();
        return missions != nullptr && missions->GetActiveMissionsComplete() < cMissionManager::MAX_ACTIVE_MISSIONS;
    }
    case BUY_CHARACTER:
    {
        cCharacterManager* characters = cCharacterManager::GetInstance();
        // Brisko as the character to buy is taken as nothing to offer. The kind is also held back
        // while either gold character is equipped.
        if (characters == nullptr || characters->GetRandomCharacterToBuy() == Brisko)
            return false;
        return !characters->IsCharacterEquipped(Brisko_Gold) && !characters->IsCharacterEquipped(RizozeRadiriz_gold);
    }
    case MULTIPLIER_GADGET:
        return SuggestedGoodNotFullyUpgraded(ITEM_MULTIPLIER_GADGET);
    default:
        return false;
    }
}

void cSuggestedPurchaseRules::RegisterManagedClass()
{
    using namespace Managed;
    using R = cSuggestedPurchaseRules;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cSuggestedPurchaseRules", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_RuleType", &R::m_RuleType)
        .Field("m_Comparison", &R::m_Comparison)
        .Field("m_Value", &R::m_Value)
        .Done();
}

void cSuggestedPurchaseOptions::RegisterManagedClass()
{
    using namespace Managed;
    using O = cSuggestedPurchaseOptions;
    // The stamps, the entry order and the entry count are not registered, so only the edited
    // settings appear as managed fields.
    ClassBuilder<O>(kGameAssemblyFileName, "", "cSuggestedPurchaseOptions", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_OptionName", &O::m_OptionName)
        .Field("m_Priority", &O::m_Priority)
        .Field("m_Rules", &O::m_Rules)
        .Field("m_Suggestions", &O::m_Suggestions)
        .Field("m_AllowSameSuggestionAfterNoRuns", &O::m_AllowSameSuggestionAfterNoRuns)
        .Method<&O::SetupSuggestions>("SetupSuggestions")
        .Method<&O::GetRandomPurchaseSuggestion>("GetRandomPurchaseSuggestion")
        .Method<&O::IsOptionAvailableForPurchase>("IsOptionAvailableForPurchase", kMethodPublic | kMethodStatic)
        .Done();
}
