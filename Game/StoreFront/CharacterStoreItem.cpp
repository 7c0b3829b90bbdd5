/*
 * Binds one store cell to one character and reacts when that character is bought. Init stores the
 * item id and the manager, then works out whether the price is in a collectable currency. The
 * price texts and icon it writes to are lent by the manager while the character is on show and
 * dropped again in ResetCurrencyIconAndPrice. A successful purchase runs through the base class,
 * the bought report and finally the manager, which equips the character.
 */
#include "Game/StoreFront/CharacterStoreItem.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

void cCharacterStoreItem::Init(Managed::StringObject* itemId, cCharacterStoreItemManager* manager)
{
    m_KestroItemID = itemId;
    m_Manager = manager;
    cCharacterManager* characters = cCharacterManager::GetInstance();
    // The null test comes first because the id is converted to text next. Any other character goes
    // straight on to the refresh.
    if (itemId != nullptr && Managed::StringToUTF8(itemId) == "Character_Brisko" && characters != nullptr &&
        characters->IsCharacterOwned(Brisko))
    {
        Equip(itemId);
        IsItemEquipped();
    }
    Refresh();
    UpdateCollectable();
}

void cCharacterStoreItem::UpdateCollectable()
{
    // An item without an id has no price to look up.
    if (m_KestroItemID == nullptr || m_KestroItemID->m_Length == 0)
    {
        m_bIsCollectable = false;
        return;
    }
    const std::string currency = Managed::StringToUTF8(GetCurrencyID());
    // The test works by exclusion: a currency other than these two makes the item collectable, so
    // a new ordinary currency has to be added here.
    m_bIsCollectable = currency != "currency_gems" && currency != "currency_microfilms";
}

void cCharacterStoreItem::RefreshCurrencyIcon()
{
    Refresh();
    SetupCurrencyIcon(m_KestroItemID);
    // The flag is worked out again on each button refresh, so it follows the item's present
    // currency and not the one seen in Init.
    UpdateCollectable();
}

void cCharacterStoreItem::ResetCurrencyIconAndPrice()
{
    m_CurrencyIcon = nullptr;
    m_CurrencyTexture = nullptr;
    // The holder object stays and only loses its text widget; SetCurrentItem attaches one again
    // when the item is next shown.
    if (m_PriceText != nullptr)
        m_PriceText->m_TextMeshPro = nullptr;
    if (m_LockedPriceText != nullptr)
        m_LockedPriceText->m_TextMeshPro = nullptr;
}

void ReportCharacterBought(Managed::StringObject* itemId)
{
    // Both steps are independent, so a missing singleton skips its own step only.
    if (cUnlockedItemManager* unlocks = cUnlockedItemManager::GetInstance())
        unlocks->ShowRewardPopup(CHARACTER, itemId);
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_CHARACTER_BOUGHT, 0);
}

void cCharacterStoreItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    ReportCharacterBought(m_KestroItemID);
    // The manager comes last because it equips the character and redraws the buttons, which should
    // happen after the base has handled the purchase.
    if (m_Manager)
        m_Manager->PurchaseSuccess();
}

void cCharacterStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCharacterStoreItem;
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    // OnPurchaseSuccessSlot is registered as the virtual OnPurchaseSuccess, so a managed call by
    // that name reaches this version.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCharacterStoreItem", ClassOf<cStoreItem>())
        .Field("m_Manager", &C::m_Manager, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bIsCollectable", &C::m_bIsCollectable, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::Init>("Init")
        .Method<&C::IsUnlocked>("IsUnlocked")
        .Method<&C::IsEquipped>("IsEquipped")
        .Method<&C::RefreshCurrencyIcon>("RefreshCurrencyIcon")
        .Method<&C::ResetCurrencyIconAndPrice>("ResetCurrencyIconAndPrice")
        .Method<&C::IsCollectable>("IsCollectable")
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kVirtual)
        .Done();
}
