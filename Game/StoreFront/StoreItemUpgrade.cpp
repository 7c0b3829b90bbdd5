/*
 * Drives a store cell that sells one good and then its upgrade levels one after another. Set-up
 * asks the store manager how far the good has come, puts the id of the next purchase into
 * m_VirtualUpgradeId, and fills the texts, pips, price and icons from it. A purchase buys whatever
 * id the last set-up left there, so set-up has to come first. A successful purchase refreshes the
 * cell and then passes the news to the boosts, the missions and the cell's own event. The methods
 * ending in Slot are registered under the plain virtual names, such as Refresh for RefreshSlot.
 */
#include "Game/StoreFront/StoreItemUpgrade.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Time.h"

namespace
{
// Records of the base class's three purchase callbacks. They stay null until RegisterManagedClass
// fills them, so the class has to be registered before PurchaseItemSlot uses them.
const Managed::MethodRecord* s_UpgradeCellStartSlot = nullptr;
const Managed::MethodRecord* s_UpgradeCellSuccessSlot = nullptr;
const Managed::MethodRecord* s_UpgradeCellFailedSlot = nullptr;

// The price of a level in a virtual item; null for any other price.
KestroKit::PurchaseWithVirtualItem* UpgradeCellPriceOf(KestroKit::VirtualItem* item)
{
    // The instance checks come before the static casts, which verify nothing themselves. An item
    // that cannot be bought, or one with no purchase type, gives null, and the caller then falls
    // back to the gadget's own cost.
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(item);
    if (purchasable->m_PurchaseType == nullptr ||
        !Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(purchasable->m_PurchaseType);
}
} // namespace

// The list of text centres starts empty rather than null, so RefreshSlot can loop over it even
// before CreateStoreItemSlot has filled it.
cStoreItemUpgrade::cStoreItemUpgrade()
    : m_VirtualUpgradeId(Managed::StringNew("")),
      m_TextMeshProCenterComponent(static_cast<Managed::List<cUITextMeshProCenter*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cUITextMeshProCenter*>>(), 0))),
      m_FullyUpgradedText(Managed::StringNew("Fully Upgraded")),
      m_Action_OnSuccess(OrvexEngine::Events::OrvexEvent::New())
{
}

void cStoreItemUpgrade::Update()
{
    // Frame times add up to the 2 s limit, and the timer then restarts from 0, dropping any
    // overshoot: 1.99 plus a frame of 0.05 gives 2.04, one refresh, and 0 again. AfterEnableSlot
    // starts it at 1.5, so a newly enabled cell refreshes after about half a second.
    m_RefreshTimer += OrvexEngine::Time::get_deltaTime();
    if (m_RefreshTimer >= 2.0f)
    {
        m_RefreshTimer = 0.0f;
        Refresh();
    }
}

void cStoreItemUpgrade::GiveBaseItem()
{
    // The first cell's gadget is always owned: the manager gives it whenever its balance is 0.
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (m_StoreItemIndex == 0 && store != nullptr)
        store->AddRule_alwaysHaveItem(m_KestroItemID, Managed::StringNew("Setting up Upgradable items"), false);
}

void cStoreItemUpgrade::CreateStoreItemSlot(Managed::StringObject* itemId)
{
    // The id must be stored before SetupStoreItem runs, because set-up looks up the good, its
    // balance and its level by it.
    m_KestroItemID = itemId;
    SetupStoreItem();
    Managed::Array<cUITextMeshProCenter*>* centres = get_gameObject()->GetComponentsInChildren<cUITextMeshProCenter>();
    if (centres == nullptr)
        return;
    for (int32_t i = 0; i < centres->m_Length; ++i)
    {
        // ListAdd takes the address of the element, hence the local variable.
        cUITextMeshProCenter* centre = (*centres)[i];
        Managed::ListAdd(m_TextMeshProCenterComponent, &centre);
    }
}

void cStoreItemUpgrade::RefreshSlot()
{
    // A cell that is switched off skips everything below, including the ownership rule and the
    // base refresh.
    if (!get_gameObject()->get_activeSelf())
        return;
    GiveBaseItem();
    // The base refresh goes first, so the centring below works on the texts it leaves behind.
    cStoreItem::RefreshSlot();
    for (int32_t i = 0; i < m_TextMeshProCenterComponent->m_Size; ++i)
    {
        cUITextMeshProCenter* centre =
            *static_cast<cUITextMeshProCenter**>(Managed::ListElementAddress(m_TextMeshProCenterComponent, i));
        // Wrapping the pointer in a Ref allows it to be tested, so an entry that no longer stands
        // for a component is skipped instead of used.
        OrvexEngine::Ref<cUITextMeshProCenter> live(centre);
        if (!live)
            continue;
        // Set before DoUpdate so that the flag is already in place during this same call.
        live->m_FirstUpdate = true;
        live->DoUpdate();
    }
}

// Works out the next purchase and redraws the whole cell from it. Take a gadget G with levels L1
// to L3: G not owned offers G; G owned without a level offers L1; current level L1 offers L2;
// current level L3, which has no next id, stays on L3 and the cell is drawn as finished.
void cStoreItemUpgrade::SetupStoreItemSlot()
{
    // Runs ahead of the balance and level reads below, so anything the rule grants at once is
    // already counted in them.
    GiveBaseItem();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // The id must name a catalogue item by now, as the name and description are read from it
    // without a check. They serve as defaults until the next purchase supplies its own.
    KestroKit::VirtualItem* good = GetVirtualItem(m_KestroItemID);
    Managed::StringObject* name = good->Name;
    Managed::StringObject* description = good->Description;
    const std::string goodId = KestroKit::Internal::ToUTF8(m_KestroItemID);
    // The next thing to buy: the gadget, its first level once owned, then each next level.
    Managed::StringObject* current = store != nullptr ? store->GetVirtualGoodCurrentUpgrade(m_KestroItemID) : nullptr;
    if (KestroKit::Internal::IsNullOrEmpty(current))
    {
        KestroKit::UpgradeVG* first = KestroKit::StoreInfo::GetFirstUpgradeForVirtualGood(goodId);
        // The gadget itself is offered when it has no upgrade levels or when its balance is still
        // 0.
        m_VirtualUpgradeId = first != nullptr && GetItemBalance(m_KestroItemID) != 0 ? first->get_ItemId() : m_KestroItemID;
    }
    else
    {
        // An id that names no level ends the set-up with the catalogue's error.
        auto* level = KestroKit::Internal::CastTo<KestroKit::UpgradeVG>(
            KestroKit::StoreInfo::GetItemByItemId(KestroKit::Internal::ToUTF8(current)));
        // The last level has an empty NextItemId. Keeping the current id then leaves the cell with
        // a valid item whose name and description can still be shown.
        m_VirtualUpgradeId = !KestroKit::Internal::IsNullOrEmpty(level->NextItemId) ? level->NextItemId : current;
    }
    bool finished = false;
    if (!KestroKit::Internal::IsNullOrEmpty(m_VirtualUpgradeId))
    {
        KestroKit::VirtualItem* next = GetVirtualItem(m_VirtualUpgradeId);
        name = next->Name;
        description = next->Description;
        // The level has to be stored before RefreshUpgradePips, which reads the member. Without a
        // store manager the cell counts as level 0 and unfinished.
        m_CurrentUpgradeLevel = store != nullptr ? store->GetVirtualGoodUpgradeLevel(m_KestroItemID) : 0;
        finished = store != nullptr && store->IsVirtualGoodFullyUpgraded(m_KestroItemID);
        RefreshUpgradePips();
    }
    SetNameText(name);
    SetDescriptionText(description);
    if (finished)
    {
        ShowLockedIcon(true);
        SetPriceText(m_FullyUpgradedText);
        ShowCurrencyIcon(false);
        // With an owned image the finished text set above is hidden again along with the buy
        // button, and the image takes their place. Without one, the text stays visible where the
        // price was.
        if (m_AlreadyOwnedImage)
        {
            ShowAlreadyOwnedImage(true);
            ShowPriceText(false);
            ShowBuyButtonHolder(false);
        }
    }
    else
    {
        // Puts back what the finished branch hides for a cell with an owned image. This method
        // runs repeatedly on the same cell, so visibility set by an earlier pass would otherwise
        // remain.
        if (m_AlreadyOwnedImage)
        {
            ShowBuyButtonHolder(true);
            ShowAlreadyOwnedImage(false);
            ShowLockedIcon(false);
            ShowPriceText(true);
        }
        KestroKit::VirtualItem* next = GetVirtualItem(m_VirtualUpgradeId);
        // A level's own price is used only when the next item's class is exactly UpgradeVG and its
        // id differs from the gadget's. In every other case, including a level not priced in a
        // virtual item, price is null and the gadget's cost and currency icon are shown.
        KestroKit::PurchaseWithVirtualItem* price =
            Managed::ObjectGetClass(next) == Managed::ClassOf<KestroKit::UpgradeVG>() &&
                    KestroKit::Internal::ToUTF8(m_VirtualUpgradeId) != goodId
                ? UpgradeCellPriceOf(next)
                : nullptr;
        if (price != nullptr)
        {
            // The pattern groups thousands and keeps at least one digit, so 12500 reads as 12,500
            // and 0 as 0.
            SetPriceText(Managed::StringNew(Managed::FormatInt32(price->Amount, "#,##0").c_str()));
            SetupCurrencyIcon(m_VirtualUpgradeId);
        }
        else
        {
            SetPriceText(GetItemCost(m_KestroItemID));
            SetupCurrencyIcon(m_KestroItemID);
        }
    }
    // Reached only if no lookup above has ended the set-up early.
    m_SetupComplete = true;
    if (m_3DObject)
        m_3DObject->Setup3DObject(m_KestroItemID, false);
}

void cStoreItemUpgrade::RefreshUpgradePips()
{
    if (m_UpgradePips != nullptr)
    {
        // Pip i is lit while i is below the level: with five pips, level 2 lights pips 0 and 1,
        // and level 0 lights none. A level beyond the array lights them all, and empty entries are
        // passed over.
        for (int32_t i = 0; i < m_UpgradePips->m_Length; ++i)
        {
            OrvexEngine::Ref<OrvexEngine::UI::Image> pip((*m_UpgradePips)[i]);
            if (pip)
                pip->set_enabled(i < m_CurrentUpgradeLevel);
        }
    }
    // Outside the null check, so a cell without pips still updates its banner.
    UpdateNewBanner();
}

void cStoreItemUpgrade::UpdateNewBanner()
{
    // Once a level is bought the banner goes for good.
    if (m_NewBanner && m_CurrentUpgradeLevel > 0)
        m_NewBanner->SetActive(false);
}

void cStoreItemUpgrade::ShowLockedIcon(bool status)
{
    if (m_LockedIcon)
        m_LockedIcon->SetActive(status);
}

void cStoreItemUpgrade::PurchaseItemSlot()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        return;
    // The callbacks reach the runtime class's overrides.
    Managed::ClassRecord* klass = Managed::ObjectGetClass(this);
    // The base class's record selects the method and the runtime class supplies the
    // implementation. The success callback, for example, resolves to OnPurchaseSuccessSlot on this
    // class, because it is registered here as OnPurchaseSuccess.
    auto* start = static_cast<Quillon::StartPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::StartPurchaseCallback>(), this, Managed::ClassResolveVirtual(klass, s_UpgradeCellStartSlot)));
    auto* success = static_cast<Quillon::SuccessfulPurchaseCallback*>(
        Managed::DelegateNew(Managed::ClassOf<Quillon::SuccessfulPurchaseCallback>(), this,
                             Managed::ClassResolveVirtual(klass, s_UpgradeCellSuccessSlot)));
    auto* failed = static_cast<Quillon::FailedPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::FailedPurchaseCallback>(), this, Managed::ClassResolveVirtual(klass, s_UpgradeCellFailedSlot)));
    store->StartPurchaseItem(m_VirtualUpgradeId, false, start, success, failed);
}

bool cStoreItemUpgrade::IsItemFullyUpgradedSlot()
{
    // With no id or no store manager the answer is false, so an unknown state reads as not
    // finished.
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        return false;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    return store != nullptr && store->IsVirtualGoodFullyUpgraded(m_KestroItemID);
}

void cStoreItemUpgrade::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    // Refreshes at once, where the timer could take up to 2 s to show the purchase.
    Refresh();
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_BoostsManager != nullptr)
    {
        // Started on the boosts manager: the coroutine lives with that object.
        OrvexEngine::Ref<cBoostsManager> boosts(game->m_BoostsManager);
        // Starting the coroutine does not wait for it to end, so the boost levels may still be
        // updating when the steps below run.
        boosts->StartCoroutine(boosts->UpdateBoostUpgrades());
    }
    if (cMissionManager* missions = cMissionManager::GetInstance())
    {
        missions->OnEvent(MISSION_EVENT_UPGRADE_A_GADGET, 1, false);
        missions->CheckGadgetMissions();
    }
    // Listeners are called last, after the refresh and the mission checks.
    if (m_Action_OnSuccess != nullptr)
        m_Action_OnSuccess->Invoke();
}

void cStoreItemUpgrade::FullyUpgradeForFree()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID) || store == nullptr)
        return;
    // Nothing is redrawn here; the pips and price catch up at a later refresh.
    store->FullyUpgradeVirtualGood(m_KestroItemID, true);
}

void cStoreItemUpgrade::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreItemUpgrade;
    // The level, the next id and the timer are kept out of serialisation, since they are worked
    // out anew while the cell runs.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    constexpr uint16_t kProtectedVirtual = 0x4 | kMethodVirtual;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreItemUpgrade", ClassOf<cStoreItem>())
        .Field("m_CurrentUpgradeLevel", &C::m_CurrentUpgradeLevel, state)
        .Field("m_VirtualUpgradeId", &C::m_VirtualUpgradeId, state)
        .Field("m_UpgradePips", &C::m_UpgradePips)
        .Field("m_LockedIcon", &C::m_LockedIcon)
        .Field("m_TextMeshProCenterComponent", &C::m_TextMeshProCenterComponent)
        .Field("m_FullyUpgradedText", &C::m_FullyUpgradedText)
        .Field("m_Action_OnSuccess", &C::m_Action_OnSuccess)
        .Field("m_NewBanner", &C::m_NewBanner)
        .Field("m_RefreshTimer", &C::m_RefreshTimer, state)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::AfterEnableSlot>("AfterEnable", kProtectedVirtual)
        .Method<&C::CreateStoreItemSlot>("CreateStoreItem", kVirtual)
        .Method<&C::RefreshSlot>("Refresh", kVirtual)
        .Method<&C::SetupStoreItemSlot>("SetupStoreItem", kProtectedVirtual)
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kVirtual)
        .Method<&C::IsUpgradableItemSlot>("IsUpgradableItem", kVirtual)
        .Method<&C::IsItemFullyUpgradedSlot>("IsItemFullyUpgraded", kVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kVirtual)
        .Method<&C::RefreshUpgradePips>("RefreshUpgradePips")
        .Method<&C::UpdateNewBanner>("UpdateNewBanner")
        .Method<&C::GiveBaseItem>("GiveBaseItem", kMethodPrivate)
        .Method<&C::ShowLockedIcon>("ShowLockedIcon", kMethodPrivate)
        .Method<&C::FullyUpgradeForFree>("FullyUpgradeForFree")
        .Done();
    // The callback records come from the base class because this class registers no
    // OnPurchaseStart or OnPurchaseFailed of its own. PurchaseItemSlot then resolves each one
    // against the cell's real class.
    const ClassRecord* base = ClassOf<cStoreItem>();
    s_UpgradeCellStartSlot = KestroKit::Internal::DeclaredMethod(base, "OnPurchaseStart");
    s_UpgradeCellSuccessSlot = KestroKit::Internal::DeclaredMethod(base, "OnPurchaseSuccess");
    s_UpgradeCellFailedSlot = KestroKit::Internal::DeclaredMethod(base, "OnPurchaseFailed");
}
