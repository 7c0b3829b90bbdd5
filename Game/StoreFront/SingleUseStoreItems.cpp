/*
 * Handles taps, refreshes and completed purchases for four kinds of store cell. In the two
 * start-button cells a tap goes through UseOrBuy, which either uses an owned unit or starts a
 * purchase, and the purchase's success slot then runs the same use method, so both routes take one
 * unit and end alike. The in-run drone cell skips the use step: its tap buys, and success adds to
 * the run's uses. The special cell leaves the purchase to its base class and adds an event and a
 * delayed refresh. The slots are registered under the plain names Refresh, PurchaseItem and
 * OnPurchaseSuccess.
 */
#include "Game/StoreFront/SingleUseStoreItems.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Time.h"

#include <algorithm>

namespace
{
// A manager or record the cell cannot do without: missing, it is the script's null reference.
template <typename T>
T& SingleUseNeed(T* object)
{
    if (object == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return *object;
}

Quillon::cQuilStoreManager& SingleUseStore()
{
    return SingleUseNeed(Quillon::cQuilStoreManager::GetInstance());
}

void SingleUsePlay(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    // Sound is optional: without a game or audio manager the call is silent, unlike the managers
    // fetched through SingleUseNeed, which raise.
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, 0.0f, true);
}

// The virtual-item price of the cell's good; null when the good is not a purchasable item paid
// with a virtual item (nothing is bought or used then).
KestroKit::PurchaseWithVirtualItem* SingleUsePrice(cStoreItem& cell)
{
    if (KestroKit::Internal::IsNullOrEmpty(cell.m_KestroItemID))
        return nullptr;
    KestroKit::VirtualItem* item = cell.GetVirtualItem(cell.m_KestroItemID);
    // The type is tested before the cast because static_cast checks nothing at run time. The same
    // holds for the purchase type below.
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    KestroKit::PurchaseType* type = static_cast<KestroKit::PurchasableVirtualItem*>(item)->m_PurchaseType;
    if (type == nullptr || !Managed::ObjectIsInstance(type, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(type);
}

// Takes one unit of the good for a use in the run; what it leaves. The kit's copy of a balance
// follows a take only when the take's event arrives, a frame later, so the count from before the
// take less one bounds what is read now.
int32_t TakeOneForUse(const char* good)
{
    Quillon::cQuilStoreManager& store = SingleUseStore();
    Managed::StringObject* item = Managed::StringNew(good);
    // Has to be read before the take, as the result is bounded by it.
    const int32_t before = store.GetItemBalance(item);
    store.TakeItem(item, 1, Managed::StringNew("In Game Use"));
    // With 3 owned, a balance still reading 3 gives min(3, 2) = 2, and one that already reads 2
    // gives 2 as well. With 0 before, the inner max keeps the result at 0 instead of -1.
    return std::min(store.GetItemBalance(item), std::max(before - 1, 0));
}

// The start buttons' cells: the owned count when there is one, else the price and its icon.
void RefreshSingleUseCell(cStoreItem& cell)
{
    const bool named = !KestroKit::Internal::IsNullOrEmpty(cell.m_KestroItemID);
    // The base setup goes first so that the show and hide calls below have the last word. Without
    // an item id the setup and the price are skipped, but the visibility is still decided from the
    // balance.
    if (named)
        cell.SetupStoreItem();
    const int32_t owned = cell.GetItemBalance(cell.m_KestroItemID);
    if (owned >= 1)
    {
        cell.ShowPriceText(false);
        cell.ShowCurrencyIcon(false);
        cell.ShowAmountOwnedText(true);
        cell.SetAmountOwnedText(owned);
        return;
    }
    // Undoes each choice of the owned branch, so a cell whose last unit was used goes back to
    // showing its price.
    cell.ShowPriceText(true);
    cell.ShowCurrencyIcon(true);
    cell.ShowAmountOwnedText(false);
    if (named)
        cell.SetPriceText(cell.GetItemCost(cell.m_KestroItemID));
}

// Uses an owned unit, else buys one when it is affordable, else hands over to the
// not-enough-currency popup. False when the good cannot be bought at all.
template <typename Use>
bool UseOrBuy(cStoreItem& cell, Use use)
{
    // The price is looked up before the balance, so a good without a virtual-item price is not
    // used even when a unit is owned.
    KestroKit::PurchaseWithVirtualItem* price = SingleUsePrice(cell);
    if (price == nullptr)
        return false;
    Quillon::cQuilStoreManager& store = SingleUseStore();
    // The buying branch does not call use itself. The success slot does that once the purchase is
    // through, and calling it here too would take a second unit.
    if (cell.GetItemBalance(cell.m_KestroItemID) >= 1)
        use();
    else if (store.CanAffordItem(price->TargetItemId, price->Amount))
        cell.PurchaseItem(cell.m_KestroItemID);
    else
        store.HandleCantAffordItem(cell.m_KestroItemID, price->TargetItemId, price->Amount);
    // True also covers the case where the player could not pay and was sent to the popup.
    return true;
}

// Marks the slots that are registered in place of the base cell's virtual methods.
constexpr uint16_t kSingleUseVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
} // namespace

// ---- the +5 multiplier

void cStoreItemMultiplier::ApplyMultiplier()
{
    // The good is named literally here, while the tap checks m_KestroItemID, so the cell has to be
    // set up with this same id for the unit checked to be the unit taken.
    const int32_t left = TakeOneForUse("5X_Multiplier");
    cSaveDataComponent_Player& player = SingleUseNeed(cSaveDataComponent_Player::GetInstance());
    SingleUseNeed(player.GetSaveData()).SetTemporaryScoreMultiplier(5.0f);
    // Must follow the line above, so that the game works out its multiplier with the temporary
    // value already stored.
    SingleUseNeed(cGameManager::GetInstance()).UpdateScoreMultiplier();
    // The button receives the count left after this use, not the raw balance, which may still
    // include the unit just taken.
    SingleUseNeed(cEasyMenu::GetInstance()).HideButton(eButton::INGAME_PLUS_5_MULTIPLIER, left);
    SingleUsePlay(UI_BUTTON_PRESS);
}

void cStoreItemMultiplier::RefreshSlot()
{
    RefreshSingleUseCell(*this);
}

void cStoreItemMultiplier::PurchaseItemSlot()
{
    // The result can be dropped, since a good without a price needs no further action. The lambda
    // runs inside the call and is not kept, so capturing this is enough.
    UseOrBuy(*this, [this] { ApplyMultiplier(); });
}

void cStoreItemMultiplier::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreItemMultiplier;
    // The success slot, defined in the header, only forwards to ApplyMultiplier, which is also
    // registered under its own name.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreItemMultiplier", ClassOf<cStoreItem>())
        .Method<&C::RefreshSlot>("Refresh", kSingleUseVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kSingleUseVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kSingleUseVirtual)
        .Method<&C::ApplyMultiplier>("ApplyMultiplier")
        .Done();
}

// ---- the airdrop start

void cStoreItemAirdrop::AirDropStart()
{
    // The unit is taken before the transition starts, and the count left goes on to the button. As
    // with the multiplier, the literal id must match the cell's m_KestroItemID.
    const int32_t left = TakeOneForUse("Boost_AirDrop");
    SingleUseNeed(cGameManager::GetInstance()).StartFullScreenTransitionToWhiteForAirdrop();
    SingleUseNeed(cEasyMenu::GetInstance()).HideButton(eButton::INGAME_AIRDROP, left);
    SingleUsePlay(UI_BUTTON_PRESS);
}

void cStoreItemAirdrop::RefreshSlot()
{
    RefreshSingleUseCell(*this);
}

void cStoreItemAirdrop::PurchaseItemSlot()
{
    // An owned unit starts the airdrop within this call; a bought one starts it from the success
    // slot.
    UseOrBuy(*this, [this] { AirDropStart(); });
}

void cStoreItemAirdrop::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreItemAirdrop;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreItemAirdrop", ClassOf<cStoreItem>())
        .Method<&C::RefreshSlot>("Refresh", kSingleUseVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kSingleUseVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kSingleUseVirtual)
        .Method<&C::AirDropStart>("AirDropStart")
        .Done();
}

// ---- the drone bought during a run

void cDroneStoreItemInGame::RefreshSlot()
{
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        return;
    SetupStoreItem();
    // The price stays visible here even when drones are owned, unlike on the start buttons,
    // because a tap on this cell buys another one.
    SetPriceText(GetItemCost(m_KestroItemID));
    const int32_t owned = GetItemBalance(m_KestroItemID);
    ShowAmountOwnedText(owned >= 1);
    // At zero the text is hidden, so its old number can stay.
    if (owned >= 1)
        SetAmountOwnedText(owned);
}

void cDroneStoreItemInGame::PurchaseItemSlot()
{
    KestroKit::PurchaseWithVirtualItem* price = SingleUsePrice(*this);
    // A good without a virtual-item price ends the tap here, before the sound.
    if (price == nullptr)
        return;
    Quillon::cQuilStoreManager& store = SingleUseStore();
    if (store.CanAffordItem(price->TargetItemId, price->Amount))
        PurchaseItem(m_KestroItemID);
    else
        store.HandleCantAffordItem(m_KestroItemID, price->TargetItemId, price->Amount);
    SingleUsePlay(UI_BUTTON_PRESS);
}

void cDroneStoreItemInGame::OnPurchaseSuccessSlot()
{
    // Read once and used for both the menu's drone button and this cell, so the two show the same
    // number.
    const int32_t drones = GetItemBalance(m_KestroItemID);
    cGameManager& game = SingleUseNeed(cGameManager::GetInstance());
    // Adds to the uses left in the current run, on top of the owned count.
    ++game.m_DroneUsesLeftForRun;
    cEasyMenu& menu = SingleUseNeed(cEasyMenu::GetInstance());
    menu.UpdatedText_Value(eButton::INGAME_USE_DRONE, drones);
    SetAmountOwnedText(drones);
    Quillon::cQuilStoreManager& store = SingleUseStore();
    auto* drone = KestroKit::Internal::CastTo<KestroKit::VirtualGood>(GetVirtualItem(Managed::StringNew("Standard_Drone")));
    // Asked after the purchase, so the button goes when another drone is out of reach. It also
    // goes when the id does not lead to a virtual good.
    if (drone == nullptr || !store.CanAffordItem(drone))
        menu.HideButton(eButton::INGAME_BUY_DRONE);
    // The statistic is optional: without the stats component the purchase still counts for the
    // run.
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(INTSTAT_DRONES_PURCHASED, 1);
}

void cDroneStoreItemInGame::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDroneStoreItemInGame;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDroneStoreItemInGame", ClassOf<cStoreItem>())
        .Method<&C::RefreshSlot>("Refresh", kSingleUseVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kSingleUseVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kSingleUseVirtual)
        .Done();
}

// ---- the special item

cStoreSpecialItem::cStoreSpecialItem() : m_Action_OnSuccess(OrvexEngine::Events::OrvexEvent::New()) {}

void cStoreSpecialItem::Update()
{
    if (m_RefreshDelay <= 0.0f)
        return;
    // From 0.1 with frames of 0.04 seconds the delay goes 0.06, 0.02, -0.02, so the refresh comes
    // in the third frame. While nothing is pending, the first test ends the call.
    m_RefreshDelay -= OrvexEngine::Time::get_deltaTime();
    if (m_RefreshDelay > 0.0f)
        return;
    // Cleared before the refresh, so a new delay requested during it is not wiped out.
    m_RefreshDelay = 0.0f;
    Refresh();
}

void cStoreSpecialItem::OnPurchaseSuccessSlot()
{
    // The base handling is kept and runs before the listeners are told.
    cStoreItem::OnPurchaseSuccessSlot();
    if (m_Action_OnSuccess != nullptr)
        m_Action_OnSuccess->Invoke();
    // Set last, and setting it again restarts the wait: two purchases in quick succession end in
    // one refresh after the second.
    m_RefreshDelay = kRefreshDelay;
}

void cStoreSpecialItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreSpecialItem;
    // No Refresh slot is registered for this class, so the delayed refresh runs the base cell's.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreSpecialItem", ClassOf<cStoreItem>())
        .Field("m_Action_OnSuccess", &C::m_Action_OnSuccess)
        .Field("m_RefreshDelay", &C::m_RefreshDelay)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::SetRefeshDelay>("SetRefeshDelay")
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kSingleUseVirtual)
        .Done();
}
