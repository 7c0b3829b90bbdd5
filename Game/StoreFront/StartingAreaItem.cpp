/*
 * Decides whether each starting area is locked, shows its cell to match, and moves the equipped
 * mark when one is chosen. cStartingAreaManager holds the multiplier thresholds and outlives scene
 * changes. The area cells share a static list with one entry per item id, which a completed
 * purchase walks to equip the matching cell and unequip the rest. A refresh settles the lock, then
 * the equipped state, then the default grant, and draws last, since each step may change what the
 * next one reads. Equipping checks the lock again before it gives the good and changes the run's
 * start section.
 */
#include "Game/StoreFront/StartingAreaItem.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Events/OrvexEvent.h"

namespace
{
// A missing scene singleton is a set-up error, raised as the script's null reference.
template <typename T>
T& StartingAreaNeed(T* object)
{
    if (object == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return *object;
}

// The price of a purchasable item in a virtual item; null for any other item or price.
KestroKit::PurchaseWithVirtualItem* StartingAreaPriceOf(KestroKit::VirtualItem* item)
{
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(item);
    if (purchasable->m_PurchaseType == nullptr ||
        !Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(purchasable->m_PurchaseType);
}

void StartingAreaSetActive(const OrvexEngine::Ref<OrvexEngine::GameObject>& object, bool show)
{
    // An unassigned text object is skipped, so a cell may leave either one out.
    if (object)
        object->SetActive(show);
}

// Does no range check of its own; the callers loop below m_Size. The cell returned may belong to a
// scene that has gone, so test it through a Ref before using its engine side.
cStartingAreaItem* StartingAreaListed(int32_t index)
{
    return *static_cast<cStartingAreaItem**>(Managed::ListElementAddress(cStartingAreaItem::m_StartingAreaItems, index));
}
} // namespace

// ---- the record and the manager

void cStartingAreaUnlock::RegisterManagedClass()
{
    using namespace Managed;
    // Has no base class: it is a plain serializable record held in the manager's array, not a
    // component.
    ClassBuilder<cStartingAreaUnlock>(kGameAssemblyFileName, "", "cStartingAreaUnlock", nullptr,
                                      kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_KestroId", &cStartingAreaUnlock::m_KestroId)
        .Field("m_UnlockAtMultiplier", &cStartingAreaUnlock::m_UnlockAtMultiplier)
        .Done();
}

void cStartingAreaManager::Awake()
{
    // The first manager wins and survives scene loads. A later one removes its whole game object,
    // and its own threshold table goes with it.
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    DestroyImmediate(get_gameObject());
}

// An id that is not listed gives 0, which a multiplier of zero or more meets, so an area without
// an entry counts as unlocked. If an id is listed twice, the first entry decides.
int32_t cStartingAreaManager::GetUnlockAtMultiplierValue(Managed::StringObject* kestroId)
{
    if (m_StartingAreaUnlock == nullptr)
        return 0;
    for (int32_t i = 0; i < m_StartingAreaUnlock->m_Length; ++i)
    {
        cStartingAreaUnlock* entry = (*m_StartingAreaUnlock)[i];
        if (entry != nullptr && Managed::StringEquals(entry->m_KestroId, kestroId))
            return entry->m_UnlockAtMultiplier;
    }
    return 0;
}

void cStartingAreaManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStartingAreaManager;
    // The result is dropped; the call is there so that the record's class exists before the field
    // that holds an array of it is described.
    ClassOf<cStartingAreaUnlock>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStartingAreaManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &C::m_Instance, kFieldPrivate)
        .Field("m_StartingAreaUnlock", &C::m_StartingAreaUnlock)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::GetInstance>("GetInstance")
        .Method<&C::GetUnlockAtMultiplierValue>("GetUnlockAtMultiplierValue")
        .Done();
}

// ---- the area cell

cStartingAreaItem::cStartingAreaItem()
    : m_AlternatePriceKestroItemID(Managed::StringNew("")), m_Action_OnSuccess(OrvexEngine::Events::OrvexEvent::New())
{
}

void cStartingAreaItem::Awake()
{
    // The list is static, so the first cell to wake creates it and cells of later scenes find it
    // already filled.
    if (m_StartingAreaItems == nullptr)
        m_StartingAreaItems = static_cast<Managed::List<cStartingAreaItem*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<cStartingAreaItem*>>(), 4));
    for (int32_t i = 0; i < m_StartingAreaItems->m_Size; ++i)
    {
        cStartingAreaItem* listed = StartingAreaListed(i);
        // At most one cell is kept per id. While a listed cell is alive, a second cell with its id
        // stays out of the list, and the sweep after a purchase does not reach it.
        if (!Managed::StringEquals(listed->m_KestroItemID, m_KestroItemID))
            continue;
        // A cell of a scene that has gone would keep the new scene's cell out for good.
        if (!OrvexEngine::Ref<cStartingAreaItem>(listed))
            *static_cast<cStartingAreaItem**>(Managed::ListElementAddress(m_StartingAreaItems, i)) = this;
        return;
    }
    cStartingAreaItem* self = this;
    Managed::ListAdd(m_StartingAreaItems, &self);
}

eEnvironment cStartingAreaItem::GetStartAreaEnvironmentForItem()
{
    // The ids must match exactly, including case. Any other id, an empty one included, counts as
    // the jungle, so a new area needs its own test here.
    const std::string id = KestroKit::Internal::ToUTF8(m_KestroItemID);
    if (id == "Starting_Area_Town")
        return eEnvironment::TOWN;
    if (id == "Starting_Area_Snow")
        return eEnvironment::SNOW;
    return eEnvironment::JUNGLE;
}

// Can only clear the lock, never set it: once a cell is unlocked, a lower multiplier later on does
// not lock it again.
void cStartingAreaItem::RefreshLockStatus()
{
    cSaveDataPlayer& record = StartingAreaNeed(StartingAreaNeed(cSaveDataComponent_Player::GetInstance()).GetSaveData());
    // The fraction is dropped before comparing. With a threshold of 10, a multiplier of 9.9
    // becomes 9 and stays locked, while 10.2 becomes 10 and unlocks.
    const int32_t multiplier = static_cast<int32_t>(record.GetScoreMultiplier(true));
    if (multiplier >= StartingAreaNeed(cStartingAreaManager::GetInstance()).GetUnlockAtMultiplierValue(m_KestroItemID))
    {
        m_IsLocked = false;
        return;
    }
    // The second way in: owning the alternate item opens the area below its threshold.
    if (!KestroKit::Internal::IsNullOrEmpty(m_AlternatePriceKestroItemID) && GetItemBalance(m_AlternatePriceKestroItemID) >= 1)
        m_IsLocked = false;
}

void cStartingAreaItem::RefreshSlot()
{
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        return;
    // The order matters. The default grant in FirstTimeSetup may change both the lock and the
    // equipped state, so the display is updated after it.
    RefreshLockStatus();
    IsItemEquipped(); // the base's update of m_AlreadyEquipped
    FirstTimeSetup();
    SetupStoreItem();
    UpdateLockedDisplay();
}

void cStartingAreaItem::FirstTimeSetup()
{
    // Held false during the grant so that EquipIdSlot does not change the run's start section for
    // an area the player did not pick.
    m_SetupComplete = false;
    if (m_UnlockAndEquipByDefault && !KestroKit::Internal::IsNullOrEmpty(m_AlternatePriceKestroItemID))
    {
        // The method is looked up by its registered name, so this string and the entry in
        // RegisterManagedClass must stay the same.
        auto* action = static_cast<KestroKit::Action*>(Managed::DelegateNew(
            Managed::ClassOf<KestroKit::Action>(), this,
            KestroKit::Internal::DeclaredMethod(Managed::ClassOf<cStartingAreaItem>(), "GiveDefaultArea")));
        StartingAreaNeed(Quillon::cQuilStoreManager::GetInstance()).InvokeIfItemIsNotOwned(m_AlternatePriceKestroItemID, action);
    }
    m_SetupComplete = true;
}

void cStartingAreaItem::GiveDefaultArea()
{
    StartingAreaNeed(Quillon::cQuilStoreManager::GetInstance())
        .GiveItemForFree(m_AlternatePriceKestroItemID, 1, Managed::StringNew("Giving default starting area"));
    // The grant is the unlock: the balance read lags the kit's balance event by a frame, and the
    // equip's lock check would otherwise refuse the default area below its threshold.
    m_IsLocked = false;
    // Leads to EquipIdSlot, which refuses a locked area; the line above must therefore come first.
    Equip(m_KestroItemID);
    // The refresh read the equipped state before this grant, so it is read again for the display
    // that follows.
    IsItemEquipped();
}

void cStartingAreaItem::UpdateLockedDisplay()
{
    // A locked cell presents the item that unlocks it, with that item's name, description and
    // price in place of the area's own.
    if (m_IsLocked)
    {
        StartingAreaSetActive(m_PurchaseCostText, true);
        StartingAreaSetActive(m_PurchaseEquipText, false);
        KestroKit::VirtualItem* unlock =
            KestroKit::Internal::FindItemOrNull(KestroKit::Internal::ToUTF8(m_AlternatePriceKestroItemID));
        // If the alternate id does not lead to a virtual good, the cost text is already showing
        // but the name, description and price stay as they were.
        if (!Managed::ObjectIsInstance(unlock, Managed::ClassOf<KestroKit::VirtualGood>()))
            return;
        SetNameText(unlock->Name);
        SetDescriptionText(unlock->Description);
        if (KestroKit::PurchaseWithVirtualItem* price = StartingAreaPriceOf(unlock))
        {
            SetupCurrencyIconWithCurrencyId(price->TargetItemId);
            // Groups the thousands: 12500 is shown as "12,500" and 0 as "0".
            SetPriceText(Managed::StringNew(Managed::FormatInt32(price->Amount, "#,##0").c_str()));
        }
        return;
    }
    KestroKit::PurchaseWithVirtualItem* price = StartingAreaPriceOf(GetVirtualItem(m_KestroItemID));
    // A missing price is not the same as a price of 0: without one the cell falls through to the
    // last branch and shows the cost text.
    const bool free = price != nullptr && price->Amount == 0;
    // Tested before the price, so an equipped area shows neither text even when it is free.
    if (m_AlreadyEquipped)
    {
        StartingAreaSetActive(m_PurchaseCostText, false);
        StartingAreaSetActive(m_PurchaseEquipText, false);
    }
    else if (free)
    {
        StartingAreaSetActive(m_PurchaseCostText, false);
        StartingAreaSetActive(m_PurchaseEquipText, true);
    }
    else
    {
        SetupCurrencyIcon(m_KestroItemID);
        StartingAreaSetActive(m_PurchaseCostText, true);
        StartingAreaSetActive(m_PurchaseEquipText, false);
    }
}

void cStartingAreaItem::EquipIdSlot(Managed::StringObject* itemId)
{
    // Checked again at the moment of equipping, since the multiplier or the alternate item may
    // have changed since the last refresh. An area that is still locked is refused without a
    // message.
    RefreshLockStatus();
    if (m_IsLocked)
        return;
    // The good is given before it is equipped, so the area is the player's by the time the
    // inventory is asked to equip it.
    StartingAreaNeed(Quillon::cQuilStoreManager::GetInstance())
        .GiveItemForFreeIfNotOwned(itemId, Managed::StringNew("Starting area unlocked and equipped"), true);
    KestroKit::StoreInventory::EquipVirtualGood(KestroKit::Internal::ToUTF8(itemId));
    cGameManager* game = cGameManager::GetInstance();
    // Skipped while FirstTimeSetup is running and when there is no game manager; the good itself
    // is equipped either way.
    if (game != nullptr && m_SetupComplete)
        game->ChangeStartSection(GetStartAreaEnvironmentForItem());
}

void cStartingAreaItem::PurchaseItemSlot()
{
    // An open area is bought under its own id. A locked one buys its alternate item instead,
    // through the base class because the id differs from the cell's. Locked and without an
    // alternate item, the tap does nothing.
    if (m_AlreadyOwnLifetimePurchase || !m_IsLocked)
        PurchaseItem(m_KestroItemID);
    else if (!KestroKit::Internal::IsNullOrEmpty(m_AlternatePriceKestroItemID))
        cStoreItem::PurchaseItemIdSlot(m_AlternatePriceKestroItemID);
}

void cStartingAreaItem::OnPurchaseSuccessSlot()
{
    if (m_StartingAreaItems != nullptr)
    {
        for (int32_t i = 0; i < m_StartingAreaItems->m_Size; ++i)
        {
            cStartingAreaItem* cell = StartingAreaListed(i);
            if (!OrvexEngine::Ref<cStartingAreaItem>(cell))
                continue; // its scene has gone
            // If the town is bought while the snow area is equipped, the snow cell is unequipped
            // and the town cell equipped. The match is by id, so it works whether the area or its
            // alternate item was paid for.
            if (!Managed::StringEquals(cell->m_KestroItemID, m_KestroItemID))
                cell->Unequip();
            else
            {
                cell->Equip();
                // Choosing an area restarts the count of runs since the last change. The stats
                // component is optional.
                if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
                    stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_STARTING_AREA_CHANGED, 0);
            }
            // Each living cell is redrawn straight after its own equip or unequip.
            cell->Refresh();
        }
    }
    // Raised after the sweep, so listeners find the cells already redrawn.
    if (m_Action_OnSuccess != nullptr)
        m_Action_OnSuccess->Invoke();
}

void cStartingAreaItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStartingAreaItem;
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    // The lock is not serialized, so it starts from its default in each scene and is worked out
    // again on refresh. GiveDefaultArea is private but still has to be registered, because its
    // delegate is found by name.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStartingAreaItem", ClassOf<cStoreItem>())
        .StaticField("m_StartingAreaItems", &C::m_StartingAreaItems, kFieldPrivate)
        .Field("m_AlternatePriceKestroItemID", &C::m_AlternatePriceKestroItemID)
        .Field("m_IsLocked", &C::m_IsLocked, kFieldPrivate | kFieldNotSerialized)
        .Field("m_UnlockAndEquipByDefault", &C::m_UnlockAndEquipByDefault)
        .Field("m_PurchaseCostText", &C::m_PurchaseCostText)
        .Field("m_PurchaseEquipText", &C::m_PurchaseEquipText)
        .Field("m_Action_OnSuccess", &C::m_Action_OnSuccess)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::RefreshSlot>("Refresh", kVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kVirtual)
        .Method<&C::EquipIdSlot>("Equip", kVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kVirtual)
        .Method<&C::GetStartAreaEnvironmentForItem>("GetStartAreaEnvironmentForItem")
        .Method<&C::RefreshLockStatus>("RefreshLockStatus")
        .Method<&C::FirstTimeSetup>("FirstTimeSetup")
        .Method<&C::UpdateLockedDisplay>("UpdateLockedDisplay")
        .Method<&C::GiveDefaultArea>("GiveDefaultArea", kMethodPrivate)
        .Done();
}
