/*
 * Prices, sells and reports the continue offered when a run ends. RefreshSlot decides what the
 * next continue costs and why, and leaves the answer in m_CurrentCost and m_ContinueType.
 * PurchaseItemSlot later charges that stored cost and logs that stored type, so a refresh has to
 * come before a purchase. The perk and the owned balance are read again at purchase time, in the
 * same order as in the refresh. The helpers in the unnamed namespace look up the catalogue price,
 * take the payment and play sounds, and those that use a game singleton cope with its absence.
 */
#include "Game/StoreFront/StoreItemContinue.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <limits>
#include <string>

namespace
{
// The virtual-currency price of a purchasable catalogue item; null for an id the catalogue does
// not know, any other kind of item or any other price.
KestroKit::PurchaseWithVirtualItem* ContinueCellPriceOf(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return nullptr;
    KestroKit::VirtualItem* item = nullptr;
    try
    {
        item = KestroKit::StoreInfo::GetItemByItemId(KestroKit::Internal::ToUTF8(itemId));
    }
    catch (const Managed::ManagedException& raised)
    {
        // Only the not-found error turns into "no price"; any other managed exception carries on
        // to the caller.
        if (!Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<KestroKit::VirtualItemNotFoundException>()))
            throw;
        return nullptr;
    }
    // static_cast does no runtime check, so the class of the item, and below that of its purchase
    // type, is tested before each cast.
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(item);
    if (purchasable->m_PurchaseType == nullptr ||
        !Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(purchasable->m_PurchaseType);
}

int32_t ContinueCellContinuesUsed()
{
    cGameManager* game = cGameManager::GetInstance();
    // Without a game manager the count is 0, which the perk test reads as a run with no continue
    // used yet.
    return game != nullptr ? game->GetContinuesUsed() : 0;
}

void ContinueCellPlay(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, 0.0f, true);
}

bool ContinueCellIs(Managed::StringObject* text, const char* expected)
{
    return text != nullptr && KestroKit::Internal::ToUTF8(text) == expected;
}

// Takes the price, counts the paid continue and reports the spend with its statistic and missions.
void ContinueCellPay(Quillon::cQuilStoreManager& store, Managed::StringObject* currency, int32_t cost)
{
    // Callers pass a cost of at least 1. The paid count raised next is what ContinueCost doubles
    // by, so free and owned continues, which never come here, leave the next price alone.
    store.TakeItem(currency, cost, Managed::StringNew(""));
    if (cGameManager* game = cGameManager::GetInstance())
        game->IncreasePaidContinuesUses();
    if (cAnalyticsManager* analytics = cAnalyticsManager::GetInstance())
        analytics->LogSpentMoneyEvent(currency, cost, Managed::StringNew("Continue"));
    // Both values are set together or the function returns: a price in any other currency is still
    // taken and logged above, but moves no statistic and no mission.
    eIntStats stat;
    eMissionEventTypes missionEvent;
    if (ContinueCellIs(currency, "currency_microfilms"))
    {
        stat = INTSTAT_MICROFILMS_SPENT;
        missionEvent = MISSION_EVENT_SPEND_MICROFILMS;
    }
    else if (ContinueCellIs(currency, "currency_gems"))
    {
        stat = INTSTAT_GEMS_SPENT;
        missionEvent = MISSION_EVENT_SPEND_GEMS;
    }
    else
        return;
    // The statistic is raised before the missions are checked against it, so that the check can
    // count this spend.
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(stat, cost);
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->CheckMissionsWithStat(missionEvent, stat);
}
} // namespace

cStoreItemContinue::cStoreItemContinue()
    : m_FreeText(Managed::StringNew("FREE")), m_ContinueType(Managed::StringNew("Purchased"))
{
}

int32_t cStoreItemContinue::ContinueCost(int32_t basePrice, int32_t paidContinues)
{
    constexpr int64_t kHeld = std::numeric_limits<int32_t>::max();
    // A zero or negative base price comes back unchanged, as does any price before the first paid
    // continue.
    if (basePrice <= 0 || paidContinues <= 0)
        return basePrice;
    // From 31 doublings any positive price is past the limit; the shift stays in range.
    if (paidContinues >= 31)
        return static_cast<int32_t>(kHeld);
    // The shift is done in 64 bits, where even the largest int doubled 30 times fits. A base of
    // 100 after 3 paid continues gives 800; a base of 5 after 30 gives 5368709120, which is held
    // at 2147483647.
    const int64_t cost = static_cast<int64_t>(basePrice) << paidContinues;
    return static_cast<int32_t>(cost > kHeld ? kHeld : cost);
}

bool cStoreItemContinue::PerkGivesThisContinueFree()
{
    cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance();
    return perks != nullptr && perks->ShouldGiveFirstFreeContinue() && ContinueCellContinuesUsed() == 0;
}

void cStoreItemContinue::LogContinueEvent(Managed::StringObject* continueType)
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    Managed::StringObject* distance = stats != nullptr ? stats->GetDistanceRunCategory() : Managed::StringNew("");
    // Names and values alternate. For an "Owned" continue with a count of 2 the pairs are
    // Type=Owned, Owned=2 and Distance=the run's category. The array length and the loop bound
    // below must both match the number of entries.
    Managed::StringObject* texts[] = {Managed::StringNew("Type"), continueType, continueType,
                                      Managed::StringNew(std::to_string(ContinueCellContinuesUsed()).c_str()),
                                      Managed::StringNew("Distance"), distance};
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 6));
    for (int i = 0; i < 6; ++i)
        (*args)[i] = texts[i];
    analytics->LogEvent(Managed::StringNew("Continue"), args);
}

bool cStoreItemContinue::CanAfford()
{
    // Tests the cost stored by the last refresh, not a newly computed one.
    KestroKit::PurchaseWithVirtualItem* price = ContinueCellPriceOf(m_KestroItemID);
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    return price != nullptr && store != nullptr && store->CanAffordItem(price->TargetItemId, m_CurrentCost);
}

void cStoreItemContinue::RefreshSlot()
{
    // A cell without an item id skips the pricing and shows whatever m_CurrentCost already holds,
    // which is "FREE" for the initial 0.
    const bool named = !KestroKit::Internal::IsNullOrEmpty(m_KestroItemID);
    if (named)
    {
        // Runs before the price text is written at the end of this method, so the continue's own
        // price is the one that stays.
        SetupStoreItem();
        if (PerkGivesThisContinueFree())
        {
            m_ContinueType = Managed::StringNew("Perk");
            m_CurrentCost = 0;
        }
        else if (GetItemBalance(m_KestroItemID) >= 1)
        {
            m_CurrentCost = 0;
            m_ContinueType = Managed::StringNew("Owned");
        }
        else
        {
            KestroKit::PurchaseWithVirtualItem* price = ContinueCellPriceOf(m_KestroItemID);
            // With no virtual-currency price the refresh ends here: cost and type keep their
            // earlier values and the price text is not touched again.
            if (price == nullptr)
                return;
            cGameManager* game = cGameManager::GetInstance();
            // With a base price of 2 and two paid continues in this run the cost is 8; without a
            // game manager it is the plain base price.
            m_CurrentCost = ContinueCost(price->Amount, game != nullptr ? game->GetPaidContinuesUsed() : 0);
        }
    }
    if (m_CurrentCost != 0)
    {
        SetPriceText(Managed::StringNew(std::to_string(m_CurrentCost).c_str()));
        // Replaces a "Perk" or "Owned" left by an earlier refresh, now that the continue has a
        // price.
        m_ContinueType = Managed::StringNew("Purchased");
    }
    else
        SetPriceText(m_FreeText);
}

void cStoreItemContinue::PurchaseItemSlot()
{
    // Each attempt starts clean; only the branch for a player who cannot afford the cost sets the
    // flag again.
    m_AttemptedToBuy = false;
    KestroKit::PurchaseWithVirtualItem* price = ContinueCellPriceOf(m_KestroItemID);
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (price == nullptr || store == nullptr)
        return;
    Managed::StringObject* currency = price->TargetItemId;
    const int32_t cost = m_CurrentCost;
    // The perk is looked at before an owned continue, as the price shown does: a free continue
    // must not use up one the player owns.
    if (!PerkGivesThisContinueFree())
    {
        if (store->GetItemBalance(m_KestroItemID) >= 1)
            store->TakeItem(m_KestroItemID, 1, Managed::StringNew(""));
        else if (store->CanAffordItem(currency, cost))
        {
            // A cost of 0 takes nothing and does not count as a paid continue, yet the run still
            // resumes below.
            if (cost >= 1)
                ContinueCellPay(*store, currency, cost);
        }
        else
        {
            // This path returns before the run is resumed and before the event is logged, so a
            // failed attempt leaves no "Continue" event from here.
            store->HandleCantAffordItem(m_KestroItemID, currency, cost);
            m_AttemptedToBuy = true;
            ContinueCellPlay(UI_BUTTON_PRESS);
            return;
        }
    }
    // Reached by the perk, owned and paid paths alike, once anything due has been taken.
    if (cEasyMenu* menu = cEasyMenu::GetInstance())
        menu->ButtonContinuePressed();
    LogContinueEvent(m_ContinueType);
    ContinueCellPlay(UI_PURCHASE);
}

void cStoreItemContinue::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreItemContinue;
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    constexpr uint16_t kProtectedVirtual = 0x4 | kMethodVirtual;
    // Registering the Slot bodies under the plain names, with cStoreItem as parent, is what makes
    // the base class's public Refresh and PurchaseItem calls dispatch here. m_AttemptedToBuy is
    // marked as not serialized because it is runtime state.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreItemContinue", ClassOf<cStoreItem>())
        .Field("m_CurrentCost", &C::m_CurrentCost)
        .Field("m_FreeText", &C::m_FreeText)
        .Field("m_ContinueType", &C::m_ContinueType)
        .Field("m_AttemptedToBuy", &C::m_AttemptedToBuy, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::AfterEnableSlot>("AfterEnable", kProtectedVirtual)
        .Method<&C::RefreshSlot>("Refresh", kVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kVirtual)
        .Method<&C::HasAttemptedToBuy>("HasAttemptedToBuy")
        .Method<&C::SetAttemptedToBuy>("SetAttemptedToBuy")
        .Method<&C::CanAfford>("CanAfford")
        .Done();
}
