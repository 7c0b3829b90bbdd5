/*
 * Shows the row of daily prizes, the countdown and the current reward, and pays out when the word
 * is complete. Nothing is set up until the store is ready: either cDailyChallengeScreenInit or the
 * screen's own refresh then calls InitItems, which subscribes to the manager's events once. From
 * then on a finished word leads to CollectReward, a collected letter to ShowNotification and a new
 * word to RefreshItems. Prices come from the store catalogue, while the day and the reward flag
 * come from the player record. The amount and currency of the day are also passed to the manager,
 * where a screen without an item for that day reads them.
 */
#include "Game/Progression/DailyChallengeScreen.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeLettersDisplay.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/UI/NotificationManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"

#include <string>

namespace
{
// The catalogue item of a day, or null when the catalogue has no item of that id.
KestroKit::VirtualItem* DailyChallengeCatalogueItem(Managed::StringObject* itemId)
{
    // A null id counts as not found, so callers can pass an item's id unchecked.
    if (itemId == nullptr)
        return nullptr;
    auto items = KestroKit::StoreInfo::VirtualItems();
    auto found = items->find(Managed::StringToUTF8(itemId));
    return found != items->end() ? found->second : nullptr;
}

// The price of a purchasable item in a virtual item, else null.
KestroKit::PurchaseWithVirtualItem* DailyChallengePriceOf(KestroKit::VirtualItem* item)
{
    // Both casts depend on these class checks: an item may not be purchasable, and a purchasable
    // one may have another kind of price. Either case gives null.
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    Managed::ObjectHeader* price = static_cast<KestroKit::PurchasableVirtualItem*>(item)->m_PurchaseType;
    if (price == nullptr || !Managed::ObjectIsInstance(price, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(price);
}

// The day's cost as the screen shows it; 0 (a briefcase) for an item the catalogue lacks.
int DailyChallengeItemCost(cDailyChallengeItem* item)
{
    if (DailyChallengeCatalogueItem(item->m_KestroItemID) == nullptr)
        return 0;
    // The cast drops any fraction, so a cost of 0.5 would count as 0 and show as a briefcase.
    return static_cast<int>(item->GetItemCostAsDouble(item->m_KestroItemID));
}

Managed::StringObject* DailyChallengeItemCurrency(cDailyChallengeItem* item)
{
    // Checked first so that GetCurrencyID is asked only for items the catalogue has; others get an
    // empty currency.
    if (DailyChallengeCatalogueItem(item->m_KestroItemID) == nullptr)
        return Managed::StringNew("");
    return item->GetCurrencyID();
}

cSaveDataPlayer* DailyChallengeRecord()
{
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}

bool DailyChallengeScreenAlive(Managed::ObjectHeader* target)
{
    // The event hands back a plain object, so it is wrapped in a Ref to tell whether the screen
    // can still be used.
    return OrvexEngine::Ref<cDailyChallengeScreen>(static_cast<cDailyChallengeScreen*>(target)) != nullptr;
}

void DailyChallengeSetActive(const OrvexEngine::Ref<OrvexEngine::GameObject>& object, bool active)
{
    if (object)
        object->SetActive(active);
}
} // namespace

// ---- the day item

cDailyChallengeItem::cDailyChallengeItem() : m_CurrencyType(Managed::StringNew("")) {}

// RefreshItems calls this again for each day, so both steps must be repeatable; they overwrite
// values and add nothing up.
void cDailyChallengeItem::Init()
{
    RefreshCurrencyIcon();
    SetupReward();
}

void cDailyChallengeItem::RefreshCurrencyIcon()
{
    // An item the catalogue lacks has no price to show; it pays a briefcase (SetupReward logs it).
    const bool known = DailyChallengeCatalogueItem(m_KestroItemID) != nullptr;
    if (known)
        Refresh();
    // Comes after Refresh so that the briefcase text is the last price text set for a free or
    // unknown item.
    if (!known || GetItemCostAsDouble(m_KestroItemID) <= 0.0)
        SetPriceText(Managed::StringNew("Mystery\nBriefcase"));
    if (!m_CurrencyIcon || !known)
        return;
    // The icon has to be set up before its sprite is read, because that sprite is then copied to
    // the images found under the same game object.
    SetupCurrencyIcon(m_KestroItemID);
    OrvexEngine::Ref<OrvexEngine::Sprite> sprite = m_CurrencyIcon->get_sprite();
    Managed::Array<OrvexEngine::UI::Image*>* images =
        m_CurrencyIcon->get_gameObject()->GetComponentsInChildren<OrvexEngine::UI::Image>(true);
    for (int i = 0; images != nullptr && i < images->m_Length; ++i)
        if ((*images)[i] != nullptr)
            (*images)[i]->set_sprite(sprite);
}

void cDailyChallengeItem::SetupReward()
{
    KestroKit::VirtualItem* item = DailyChallengeCatalogueItem(m_KestroItemID);
    if (item == nullptr)
    {
        const std::string id = m_KestroItemID != nullptr ? Managed::StringToUTF8(m_KestroItemID) : std::string();
        OrvexEngine::Debug::LogError(Managed::StringNew(("Couldn't find virtual item - " + id).c_str()));
        return;
    }
    // A day not priced in a virtual item keeps amount 0: a briefcase.
    if (KestroKit::PurchaseWithVirtualItem* price = DailyChallengePriceOf(item))
    {
        // GiveReward and the letter popup use these two fields later, so they must be filled
        // before a word can be completed; InitItems does this through Init. A price without a
        // target item gives an empty currency instead of null.
        m_RewardAmount = price->Amount;
        m_CurrencyType = price->TargetItemId != nullptr ? price->TargetItemId : Managed::StringNew("");
    }
}

void cDailyChallengeItem::SetPrizeVisible(bool shown)
{
    // The two objects are opposites, so exactly one of them is meant to be visible.
    DailyChallengeSetActive(m_Locked, !shown);
    DailyChallengeSetActive(m_Unlocked, shown);
}

void cDailyChallengeItem::GiveReward()
{
    // An amount below 1 stands for a briefcase, paid as a delayed mystery box. Anything else is
    // given through the store as m_RewardAmount units of m_CurrencyType. If the manager concerned
    // is absent, nothing is given.
    if (m_RewardAmount < 1)
    {
        if (cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance())
            boxes->AddDelayedMysteryBox();
        return;
    }
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(m_CurrencyType, m_RewardAmount, Managed::StringNew("Daily Challenge"));
}

void cDailyChallengeItem::RegisterManagedClass()
{
    using namespace Managed;
    using I = cDailyChallengeItem;
    ClassBuilder<I>(kGameAssemblyFileName, "", "cDailyChallengeItem", ClassOf<cStoreItem>())
        .Field("m_Locked", &I::m_Locked)
        .Field("m_Unlocked", &I::m_Unlocked)
        .Field("m_CurrencyType", &I::m_CurrencyType)
        .Field("m_RewardAmount", &I::m_RewardAmount)
        .Method<&I::Init>("Init")
        .Method<&I::RefreshCurrencyIcon>("RefreshCurrencyIcon")
        .Method<&I::SetupReward>("SetupReward")
        .Method<&I::SetPrizeVisible>("SetPrizeVisible")
        .Method<&I::GiveReward>("GiveReward")
        .Done();
}

// ---- the screen

bool cDailyChallengeScreen::IsStoreReady()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // Both conditions count: the store must be initialised and must not be waiting for a sync.
    return store != nullptr && store->HasKestroBeenInitialised() && !store->IsWaitingForKestroSync();
}

cDailyChallengeItem* cDailyChallengeScreen::DayItem(int day) const
{
    // Any day outside the array gives null, so callers test the pointer and not the range.
    return day >= 0 && day < DayCount() ? (*m_Days)[day] : nullptr;
}

void cDailyChallengeScreen::InitItems()
{
    // Reached again when both the screen and cDailyChallengeScreenInit start it. Only the first
    // call subscribes; a second set of listeners would pay each reward twice.
    if (m_bHasInit)
    {
        RefreshItems();
        return;
    }
    cDailyChallengeManager::OnLettersCompleted.Add(this, [](Managed::ObjectHeader* target) {
        if (DailyChallengeScreenAlive(target))
            static_cast<cDailyChallengeScreen*>(target)->CollectReward();
    });
    cDailyChallengeManager::OnLetterCollected.Add(this, [](Managed::ObjectHeader* target) {
        if (DailyChallengeScreenAlive(target))
            static_cast<cDailyChallengeScreen*>(target)->ShowNotification();
    });
    cDailyChallengeManager::OnWordChanged.Add(this, [](Managed::ObjectHeader* target) {
        if (DailyChallengeScreenAlive(target))
            static_cast<cDailyChallengeScreen*>(target)->RefreshItems();
    });
    // Must be set before RefreshItems is called below: while it is false, RefreshItems calls
    // InitItems, and the two would recurse without end.
    m_bHasInit = true;
    for (int i = 0; i < DayCount(); ++i)
        if (cDailyChallengeItem* item = DayItem(i))
            item->Init();
    RefreshItems();
}

void cDailyChallengeScreen::RefreshTimeTexts()
{
    cDailyChallengeManager* manager = cDailyChallengeManager::GetInstance();
    if (manager == nullptr)
        return;
    // Fetched once so that both texts show the same time.
    Managed::StringObject* timeLeft = manager->GetTimeLeftString();
    if (m_TimeRemaining)
        m_TimeRemaining->set_text(timeLeft);
    if (m_CompletedChallengeText)
        m_CompletedChallengeText->set_text(
            Managed::StringNew(("Come back in " + Managed::StringToUTF8(timeLeft) + "\nfor a new challenge!").c_str()));
}

void cDailyChallengeScreen::OnEnable()
{
    RefreshItems();
    RefreshTimeTexts();
    // A screen without day items has no prizes to wait for, so it counts as initialised even if
    // the store is not ready. Update then keeps its countdown running.
    if (DayCount() == 0)
        m_bHasInit = true;
}

void cDailyChallengeScreen::Update()
{
    if (!m_bHasInit)
        return;
    m_fRefreshTimeText -= OrvexEngine::Time::get_deltaTime();
    if (m_fRefreshTimeText > 0.0f)
        return;
    m_fRefreshTimeText = 1.0f;
    RefreshTimeTexts();
}

void cDailyChallengeScreen::RefreshItems()
{
    // Before set-up a refresh turns into an attempt at set-up. If the store is not ready it does
    // nothing, and a later call tries again.
    if (!m_bHasInit)
    {
        if (IsStoreReady())
            InitItems();
        return;
    }
    cSaveDataPlayer* record = DailyChallengeRecord();
    cDailyChallengeManager* manager = cDailyChallengeManager::GetInstance();
    const int day = record != nullptr ? record->GetCurrentDailyChallengeDay() : 0;
    const bool rewarded = record != nullptr && record->IsDailyChallengeRewarded();
    cDailyChallengeItem* today = DayItem(day);
    if (today != nullptr && manager != nullptr)
    {
        // Stored before the reward icon is chosen, as the currency is read back from the manager
        // further down.
        manager->SetCurrentRewardAmount(DailyChallengeItemCost(today));
        manager->SetCurrentRewardCurrency(DailyChallengeItemCurrency(today));
    }
    for (int i = 0; i < DayCount(); ++i)
    {
        cDailyChallengeItem* item = DayItem(i);
        if (item == nullptr)
            continue;
        item->Init();
        // Earlier days are always shown as won, today only once rewarded. On day 2, items 0 and 1
        // are unlocked, and item 2 joins them when the reward flag is set.
        item->SetPrizeVisible(i < day || (i == day && rewarded));
    }
    if (m_LetterDisplay)
        m_LetterDisplay->Refresh();
    if (m_TimeRemaining && manager != nullptr)
        m_TimeRemaining->set_text(manager->GetTimeLeftString());

    // Today's item takes precedence. A screen that has none falls back on the amount last stored
    // in the manager, or on 0, which shows as "?".
    int amount = 0;
    if (today != nullptr)
        amount = DailyChallengeItemCost(today);
    else if (manager != nullptr)
        amount = manager->GetCurrentRewardAmount();
    if (m_CurrentRewardText)
        m_CurrentRewardText->set_text(Managed::StringNew(amount == 0 ? "?" : Managed::FormatInt32(amount).c_str()));
    // The briefcase and currency images are switched only when the reward icon is assigned;
    // without it both stay as they are.
    if (m_CurrentRewardIcon)
    {
        const bool briefcase = amount < 1;
        DailyChallengeSetActive(m_Briefcase_Image, briefcase);
        DailyChallengeSetActive(m_Currency_Image, !briefcase);
        if (!briefcase)
        {
            Managed::StringObject* currency = manager != nullptr ? manager->GetCurrentRewardCurrency() : nullptr;
            // Only this one currency selects the microfilm sprite. Any other, including a missing
            // one, gets the gems sprite.
            const bool microfilms = currency != nullptr && Managed::StringToUTF8(currency) == "currency_microfilms";
            m_CurrentRewardIcon->set_sprite(microfilms ? m_LargeMicrofilmsSprite : m_LargeGemsSprite);
        }
    }
    SetTopSectionActive(!rewarded);
}

void cDailyChallengeScreen::SetTopSectionActive(bool active)
{
    DailyChallengeSetActive(m_TopSectionActive, active);
    DailyChallengeSetActive(m_TopSectionComplete, !active);
}

void cDailyChallengeScreen::CollectReward()
{
    cSaveDataPlayer* record = DailyChallengeRecord();
    if (record == nullptr)
        return;
    // Runs inside OnLettersCompleted, before the day is marked as rewarded and while the day count
    // still names the finished day.
    if (cDailyChallengeItem* item = DayItem(record->GetCurrentDailyChallengeDay()))
        item->GiveReward();
}

void cDailyChallengeScreen::ShowNotification()
{
    // The letter display is updated first and does not depend on a record, a day item or a
    // notification manager being there.
    if (m_LetterDisplay)
        m_LetterDisplay->Refresh();
    cSaveDataPlayer* record = DailyChallengeRecord();
    cDailyChallengeItem* item = record != nullptr ? DayItem(record->GetCurrentDailyChallengeDay()) : nullptr;
    cNotificationManager* notifications = cNotificationManager::GetInstance();
    if (item != nullptr && notifications != nullptr)
        notifications->AddDailyChallengePopup(item->m_CurrencyType, item->m_RewardAmount);
}

void cDailyChallengeScreen::RegisterManagedClass()
{
    using namespace Managed;
    using S = cDailyChallengeScreen;
    // m_bHasInit is registered as not serialized, being run-time state: a restored true would skip
    // the subscriptions in InitItems.
    ClassBuilder<S>(kGameAssemblyFileName, "", "cDailyChallengeScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Days", &S::m_Days)
        .Field("m_LetterDisplay", &S::m_LetterDisplay)
        .Field("m_TimeRemaining", &S::m_TimeRemaining)
        .Field("m_CurrentRewardText", &S::m_CurrentRewardText)
        .Field("m_CompletedChallengeText", &S::m_CompletedChallengeText)
        .Field("m_CurrentRewardIcon", &S::m_CurrentRewardIcon)
        .Field("m_LargeGemsSprite", &S::m_LargeGemsSprite)
        .Field("m_LargeMicrofilmsSprite", &S::m_LargeMicrofilmsSprite)
        .Field("m_Briefcase_Image", &S::m_Briefcase_Image)
        .Field("m_Currency_Image", &S::m_Currency_Image)
        .Field("m_TopSectionActive", &S::m_TopSectionActive)
        .Field("m_TopSectionComplete", &S::m_TopSectionComplete)
        .Field("m_fRefreshTimeText", &S::m_fRefreshTimeText)
        .Field("m_bHasInit", &S::m_bHasInit, kFieldPrivate | kFieldNotSerialized)
        .Method<&S::InitItems>("InitItems")
        .Method<&S::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&S::Update>("Update", kMethodPrivate)
        .Method<&S::RefreshItems>("RefreshItems")
        .Method<&S::SetTopSectionActive>("SetTopSectionActive")
        .Method<&S::CollectReward>("CollectReward")
        .Method<&S::ShowNotification>("ShowNotification")
        .Done();
}

// ---- its start

void cDailyChallengeScreenInit::Update()
{
    // Polls each frame until the store is ready, then acts once. If the screen has already set
    // itself up, InitItems only refreshes it, and the loading progress is still reported.
    if (m_bInit || !m_Screen || !cDailyChallengeScreen::IsStoreReady())
        return;
    m_Screen->InitItems();
    cGameInit::UpdateLoadingProgress(6.0f);
    m_bInit = true;
}

void cDailyChallengeScreenInit::RegisterManagedClass()
{
    using namespace Managed;
    using I = cDailyChallengeScreenInit;
    ClassBuilder<I>(kGameAssemblyFileName, "", "cDailyChallengeScreenInit", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Screen", &I::m_Screen)
        .Field("m_bInit", &I::m_bInit)
        .Method<&I::Update>("Update", kMethodPrivate)
        .Done();
}
