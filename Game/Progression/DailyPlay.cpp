/*
 * Runs the daily play row: a manager that reads the reached day from the player's record, day
 * items that pay out, and a popup that shows and collects them. The popup asks the manager for the
 * day, keeps it in m_CurrentDay, unlocks the items before that day, and on a press pays the last
 * unlocked one. The record's rewarded flag decides whether a press pays or just closes, so the
 * popup's contents have to be updated before the button is used. A reward is not the catalogue
 * item itself but the currency and amount of its price.
 */
#include "Game/Progression/DailyPlay.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Debug.h"

#include <string>

cDailyPlayManager* cDailyPlayManager::m_sInstance = nullptr;

namespace
{
cSaveDataPlayer* DailyPlayRecord()
{
    // Looked up again on each call, since the player component may not exist yet; callers have to
    // handle null.
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}

void DailyPlaySound(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, cAudioManager::kNoDelay, false);
}

void DailyPlaySetActive(const OrvexEngine::Ref<OrvexEngine::GameObject>& object, bool active)
{
    // An unset reference is skipped, so a scene may leave out either object of a day item.
    if (object)
        object->SetActive(active);
}

KestroKit::VirtualItem* DailyPlayCatalogueItem(Managed::StringObject* itemId)
{
    // Null for a null id as well as for one the catalogue does not hold, so callers need a single
    // check for both.
    if (itemId == nullptr)
        return nullptr;
    auto items = KestroKit::StoreInfo::VirtualItems();
    auto found = items->find(Managed::StringToUTF8(itemId));
    return found != items->end() ? found->second : nullptr;
}
} // namespace

// ---- the manager

void cDailyPlayManager::Awake()
{
    // The first manager to wake becomes the shared instance and survives scene changes. A second
    // one, met when a scene holding it loads, destroys its own object at once and reports no
    // loading progress, so m_sInstance keeps pointing at the first.
    if (m_sInstance == nullptr)
    {
        m_sInstance = this;
        DontDestroyOnLoad(get_gameObject());
        cGameInit::UpdateLoadingProgress(2.0f);
        return;
    }
    DestroyImmediate(get_gameObject());
}

void cDailyPlayManager::Start()
{
    cGameInit::UpdateLoadingProgress(4.0f);
}

int cDailyPlayManager::GetDaysCompleted() const
{
    cSaveDataPlayer* record = DailyPlayRecord();
    return record != nullptr ? record->GetCurrentDailyPlayDay() : 0;
}

void cDailyPlayManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cDailyPlayManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cDailyPlayManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_sInstance", &M::m_sInstance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::IsDisabled>("IsDisabled")
        .Method<&M::ShowDailyPlay>("ShowDailyPlay")
        .Method<&M::GetDaysCompleted>("GetDaysCompleted")
        .Method<&M::CalculateDaysCompleted>("CalculateDaysCompleted")
        .Done();
}

// ---- a day

void cDailyPlayItem::Init()
{
    // Without a catalogue item there is nothing to show, so the base item is not refreshed and
    // keeps the look it had.
    if (DailyPlayCatalogueItem(m_KestroItemID) != nullptr)
        Refresh();
}

void cDailyPlayItem::RefreshCurrencyIcon()
{
    if (DailyPlayCatalogueItem(m_KestroItemID) == nullptr)
        return;
    Refresh();
    SetupCurrencyIcon(m_KestroItemID);
}

void cDailyPlayItem::SetPrizeVisible(bool shown)
{
    // The two objects are kept opposite: a shown prize hides m_Locked and turns on m_Unlocked.
    DailyPlaySetActive(m_Locked, !shown);
    DailyPlaySetActive(m_Unlocked, shown);
}

void cDailyPlayItem::GiveReward()
{
    KestroKit::VirtualItem* item = DailyPlayCatalogueItem(m_KestroItemID);
    if (item == nullptr)
    {
        const std::string id = m_KestroItemID != nullptr ? Managed::StringToUTF8(m_KestroItemID) : std::string();
        OrvexEngine::Debug::LogError(Managed::StringNew(("Couldn't find virtual item - " + id).c_str()));
        return;
    }
    // The type checks guard the static casts below. An item that cannot be bought, or one whose
    // price is not in a virtual currency, pays nothing and logs nothing.
    if (!Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return;
    Managed::ObjectHeader* price = static_cast<KestroKit::PurchasableVirtualItem*>(item)->m_PurchaseType;
    if (price == nullptr || !Managed::ObjectIsInstance(price, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return;
    // An item priced at 50 of a currency therefore pays 50 of that currency; the item itself is
    // not given.
    auto* virtualPrice = static_cast<KestroKit::PurchaseWithVirtualItem*>(price);
    if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
        store->GiveItemForFree(virtualPrice->TargetItemId, virtualPrice->Amount, Managed::StringNew("Daily Play"));
}

void cDailyPlayItem::RegisterManagedClass()
{
    using namespace Managed;
    using I = cDailyPlayItem;
    ClassBuilder<I>(kGameAssemblyFileName, "", "cDailyPlayItem", ClassOf<cStoreItem>())
        .Field("m_Locked", &I::m_Locked)
        .Field("m_Unlocked", &I::m_Unlocked)
        .Method<&I::Init>("Init")
        .Method<&I::RefreshCurrencyIcon>("RefreshCurrencyIcon")
        .Method<&I::SetPrizeVisible>("SetPrizeVisible")
        .Method<&I::GiveReward>("GiveReward")
        .Done();
}

// ---- the popup

bool cPopupDailyPlay::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupDailyPlay::UpdateContentsOverride()
{
    cDailyPlayManager* manager = cDailyPlayManager::GetInstance();
    if (manager == nullptr)
        return;
    cSaveDataPlayer* record = DailyPlayRecord();
    // Read before the reset below, so m_CurrentDay still holds the finished day when the record
    // goes back to 0. With five items and day 5, the whole row shows unlocked and a press pays
    // index 4.
    m_CurrentDay = manager->GetDaysCompleted();
    const int days = m_Days != nullptr ? m_Days->m_Length : 0;
    // The cycle is over: a new one starts while the popup still shows the finished row.
    if (m_CurrentDay >= days && record != nullptr)
    {
        record->SetDailyPlayRewarded(false);
        record->SetCurrentDailyPlayDay(0);
    }
    for (int i = 0; i < days; ++i)
    {
        cDailyPlayItem* item = (*m_Days)[i];
        // Ref tests for an empty slot and for a component whose object is gone; either is left out
        // of the row.
        if (!OrvexEngine::Ref<cDailyPlayItem>(item))
            continue;
        item->Init();
        // Day 3 unlocks indexes 0, 1 and 2 and leaves the later ones locked.
        item->SetPrizeVisible(i < m_CurrentDay);
    }
    // Has to follow the reset above, which clears the rewarded flag and so brings "Collect!" back
    // for the new cycle. Without a record the text is also "Collect!".
    if (m_ButtonText)
        m_ButtonText->set_text(Managed::StringNew(record != nullptr && record->IsDailyPlayRewarded() ? "Continue" : "Collect!"));
}

void cPopupDailyPlay::OnCollectButtonPressed()
{
    cSaveDataPlayer* record = DailyPlayRecord();
    if (record != nullptr && record->IsDailyPlayRewarded())
        DailyPlaySound(UI_BUTTON_PRESS);
    else
    {
        // No day reached (or beyond the row): nothing to pay and no flag set.
        const int index = m_CurrentDay - 1;
        // Days count from 1 and the array from 0: day 3 pays index 2, while day 0 gives index -1
        // and no item.
        cDailyPlayItem* item = m_Days != nullptr && index >= 0 && index < m_Days->m_Length ? (*m_Days)[index] : nullptr;
        if (OrvexEngine::Ref<cDailyPlayItem>(item))
        {
            item->GiveReward();
            if (record != nullptr)
                record->SetDailyPlayRewarded(true);
            DailyPlaySound(UI_PURCHASE);
        }
    }
    // Reached on each path, so the popup closes even when there was nothing to pay.
    ClosePopup(false);
}

void cPopupDailyPlay::RegisterManagedClass()
{
    using namespace Managed;
    using P = cPopupDailyPlay;
    // The two overrides are registered under the base's names, "SetupPopup" and "UpdateContents",
    // not under their own. m_CurrentDay is not serialized because UpdateContentsOverride works it
    // out again from the record.
    ClassBuilder<P>(kGameAssemblyFileName, "", "cPopupDailyPlay", cPopupBase::Class())
        .Field("m_Days", &P::m_Days)
        .Field("m_ButtonText", &P::m_ButtonText)
        .Field("m_CurrentDay", &P::m_CurrentDay, kFieldPrivate | kFieldNotSerialized)
        .Method<&P::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&P::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&P::OnCollectButtonPressed>("OnCollectButtonPressed")
        .Done();
}
