/*
 * Runs one cell of the store: it shows a good's name, description, price, owned count and currency
 * icon, and buys, equips or unequips it. The plain-named methods dispatch through a table of slots
 * to the runtime class, and the bodies ending in Slot are the base behaviour that a kind of cell
 * may override. Data flows from the item id through the catalogue lookup to the text and image
 * setters, and a refresh repeats that path after enabling, a metadata sync or a purchase outcome.
 * The equipped and owned flags are shared between setup, pricing and the equip methods.
 * RegisterManagedClass has to run before a cell is used, because it fills the slot table. The
 * drone and mystery box cells at the end add a banner, a filled-in description and a guard against
 * repeated purchases.
 */
#include "Game/StoreFront/StoreItem.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Time.h"

#include <cstring>

namespace
{
// The cell's virtual slots, in slot order; their declarations are looked up once at registration.
enum eStoreItemSlot : int
{
    // The order has to match the rows of kSlots in RegisterManagedClass, because its loop pairs
    // the two by number. A value inserted here without its row there shifts the later slots onto
    // the wrong methods.
    SLOT_AFTER_ENABLE,
    SLOT_REFRESH,
    SLOT_CREATE_IN_CATEGORY,
    SLOT_CREATE,
    SLOT_PURCHASE_ID,
    SLOT_PURCHASE,
    SLOT_SETUP,
    SLOT_SETUP_CURRENCY_ICON,
    SLOT_SETUP_CURRENCY_ICON_WITH_ID,
    SLOT_SETUP_PRICING_DISPLAY,
    SLOT_IS_UPGRADABLE,
    SLOT_IS_FULLY_UPGRADED,
    SLOT_GET_COST,
    SLOT_GET_COST_AS_DOUBLE,
    SLOT_EQUIP_ID,
    SLOT_EQUIP,
    SLOT_UNEQUIP_ID,
    SLOT_UNEQUIP,
    SLOT_IS_EQUIPPED,
    SLOT_IS_EQUIPPED_ID,
    SLOT_ON_PURCHASE_START,
    SLOT_ON_PURCHASE_SUCCESS,
    SLOT_ON_PURCHASE_FAILED,
    SLOT_GET_NAME,
    SLOT_GET_DESCRIPTION,
    SLOT_SET_NAME_TEXT,
    SLOT_SET_DESCRIPTION_TEXT,
    SLOT_SET_PRICE_TEXT,
    SLOT_SHOW_PRICE_TEXT,
    SLOT_SET_LOCKED_PRICE_TEXT,
    SLOT_SHOW_LOCKED_PRICE_TEXT,
    SLOT_SET_AMOUNT_OWNED_TEXT,
    SLOT_SHOW_AMOUNT_OWNED_TEXT,
    SLOT_SHOW_CURRENCY_ICON,
    SLOT_SHOW_ALREADY_OWNED_IMAGE,
    SLOT_SHOW_BUY_BUTTON_HOLDER,
    // Not a slot: it sizes both the table below and kSlots, so it has to stay last.
    STORE_ITEM_SLOT_COUNT
};
// Null until cStoreItem::RegisterManagedClass fills it. The entries are the base class's
// declarations, not overrides; the override is found per call from the object.
const Managed::MethodRecord* s_StoreItemSlots[STORE_ITEM_SLOT_COUNT] = {};

// Goes from the base declaration to the body of the object's own class, so a call made in a base
// body still reaches a derived cell. The args array holds references as they are and value types
// by address, in parameter order; a slot without parameters gets null.
Managed::ObjectHeader* CallStoreItemSlot(cStoreItem* self, eStoreItemSlot slot, void** args = nullptr)
{
    return KestroKit::Internal::CallVirtual(self, s_StoreItemSlots[slot], args);
}

// For slots that return bool: the result comes back as a boxed object and is unboxed here.
bool StoreItemSlotBool(cStoreItem* self, eStoreItemSlot slot, void** args = nullptr)
{
    return Managed::UnboxAs<bool>(CallStoreItemSlot(self, slot, args));
}

// The declared method of that name and parameter count (the overloads share a name).
const Managed::MethodRecord* StoreItemDeclared(const Managed::ClassRecord* record, const char* name, int params)
{
    // Name and count together must identify one method: with two overloads of equal count the
    // first one registered would win. Equip, for example, is told apart by 1 or 0 parameters.
    for (const Managed::MethodRecord* method : record->m_Methods)
        if (std::strcmp(method->m_Name, name) == 0 && method->ParamCount() == params)
            return method;
    // Reached when the name is misspelt or the count is wrong; the caller then stores or uses a
    // null method, so the names here must follow the registration strings exactly.
    return nullptr;
}

// The price of a purchasable item in a virtual item; null for any other item or price.
KestroKit::PurchaseWithVirtualItem* StoreCellPriceOf(KestroKit::VirtualItem* item)
{
    // Both casts below are static, so these type tests are what makes them valid. A null item is
    // accepted, which lets callers pass a lookup result straight in.
    if (item == nullptr || !Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::PurchasableVirtualItem>()))
        return nullptr;
    auto* purchasable = static_cast<KestroKit::PurchasableVirtualItem*>(item);
    // A purchasable item may have no purchase type or one of another kind; both give null, and
    // callers take that as having no amount to show.
    if (purchasable->m_PurchaseType == nullptr ||
        !Managed::ObjectIsInstance(purchasable->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()))
        return nullptr;
    return static_cast<KestroKit::PurchaseWithVirtualItem*>(purchasable->m_PurchaseType);
}

// The store manager where the cell needs one: a scene without it is a set-up error.
Quillon::cQuilStoreManager& StoreCellManager()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (store == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                             "Object reference not set to an instance of an object"));
    return *store;
}

// Accepts a missing object, so a cell whose layout lacks the part simply skips the change.
void StoreCellSetActive(OrvexEngine::GameObject* object, bool show)
{
    if (object != nullptr)
        object->SetActive(show);
}

// Groups thousands and keeps a lone zero: 12500 becomes 12,500 and 0 becomes 0.
Managed::StringObject* StoreCellGrouped(int32_t amount)
{
    return Managed::StringNew(Managed::FormatInt32(amount, "#,##0").c_str());
}

// The sound of a purchase outcome, through the game manager's audio manager (none without one:
// the screens' own tests run cells without the game's managers).
void StoreCellPlay(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, 0.0f, true);
}

// Can hide the banner but does not show it. With hideNow the stat is not read; otherwise the
// banner goes once the all-time count is above zero. A count of 0, or no stats component, leaves
// the banner as it was.
void UpdateStoreCellBanner(OrvexEngine::Ref<OrvexEngine::GameObject> banner, bool hideNow, eIntStats stat)
{
    if (!banner)
        return;
    if (!hideNow)
    {
        cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
        if (stats == nullptr || stats->GetIntStat(stat, STATPERIOD_ALL_TIME) <= 0)
            return;
    }
    banner->SetActive(false);
}
} // namespace

// The parameter is unnamed and unread: its type alone selects this overload for the enum.
void RegisterManagedClass(eEquipableItemBehaviour*)
{
    Managed::ClassBuilder<eEquipableItemBehaviour>(kGameAssemblyFileName, "", "eEquipableItemBehaviour").Done();
}

// ---- the text holder

Managed::StringObject* cTemporaryTextHolder::get_text() const
{
    // TextMeshPro has priority when both components are set, the same order as in set_text, so a
    // value read back comes from the component that was written. With neither the result is null.
    if (m_TextMeshPro)
        return m_TextMeshPro->get_text();
    if (m_OrvexText)
        return m_OrvexText->get_text();
    return nullptr;
}

// Writes to one component, not both. With neither set the value is dropped without an error.
void cTemporaryTextHolder::set_text(Managed::StringObject* value)
{
    if (m_TextMeshPro)
    {
        m_TextMeshPro->set_text(value);
        // Runs after the text is set, so that the centring works from the new text and not the
        // previous one.
        if (m_AutoCenterComponent)
            m_AutoCenterComponent->DoUpdate();
    }
    else if (m_OrvexText)
        m_OrvexText->set_text(value);
}

// Looks for the centring component on the text's own object and keeps an already assigned one.
// Until this has run, or if nothing is found, set_text changes the text without recentring;
// cStoreItem::Start calls it for the two price holders.
void cTemporaryTextHolder::SetupAutoCenterComponent()
{
    if (m_TextMeshPro && !m_AutoCenterComponent)
        m_AutoCenterComponent = m_TextMeshPro->GetComponent<cUITextMeshProCenter>();
}

void cTemporaryTextHolder::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cTemporaryTextHolder>(kGameAssemblyFileName, "", "cTemporaryTextHolder", nullptr,
                                       kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_TextMeshPro", &cTemporaryTextHolder::m_TextMeshPro)
        .Field("m_OrvexText", &cTemporaryTextHolder::m_OrvexText)
        .Field("m_AutoCenterComponent", &cTemporaryTextHolder::m_AutoCenterComponent)
        .Method<&cTemporaryTextHolder::get_text>("get_text")
        .Method<&cTemporaryTextHolder::set_text>("set_text")
        .Method<&cTemporaryTextHolder::SetupAutoCenterComponent>("SetupAutoCenterComponent")
        .Done();
}

// ---- the cell: lifecycle

cStoreItem::cStoreItem()
    : m_AlreadyOwnedText(Managed::StringNew("Purchased")), m_AmountOwnedPrefix(Managed::StringNew("Items Owned: "))
{
}

// Subscribes the cell to the end of a metadata sync, so that a changed catalogue is redrawn. The
// delegate is kept in m_SyncListener because OnDestroy needs it to take the subscription off
// again.
void cStoreItem::Start()
{
    using KestroKit::Highway::ZazarovIvuvov;
    // Found by its registered name and its one parameter, so renaming the method in
    // RegisterManagedClass means changing this string too.
    const Managed::MethodRecord* handler = StoreItemDeclared(Managed::ClassOf<cStoreItem>(), "OnMetaDataSyncFinished", 1);
    m_SyncListener = Managed::DelegateNew(nullptr, this, handler);
    // Combining returns a new delegate instead of changing the old one, so the result has to be
    // stored back or the subscription is lost.
    ZazarovIvuvov::OnMetaDataSyncFinished = Managed::DelegateCombine(ZazarovIvuvov::OnMetaDataSyncFinished, m_SyncListener);
    if (m_PriceText != nullptr)
        m_PriceText->SetupAutoCenterComponent();
    if (m_LockedPriceText != nullptr)
        m_LockedPriceText->SetupAutoCenterComponent();
}

// Draws the cell as it appears, but just when the catalogue has goods and the store has been
// initialised. Otherwise the drawing is left to a later refresh, such as the one after a sync.
// AfterEnable runs in both cases, so an override cannot assume that the cell has been refreshed.
void cStoreItem::OnEnable()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (KestroKit::StoreInfo::Goods() != nullptr && store != nullptr && store->HasKestroBeenInitialised())
        Refresh();
    AfterEnable();
}

void cStoreItem::OnDestroy()
{
    using KestroKit::Highway::ZazarovIvuvov;
    // No listener means that Start has not run or that the subscription is already gone, so there
    // is nothing to remove.
    if (m_SyncListener == nullptr)
        return;
    // The event is static and outlives the cell; left subscribed, it would go on calling a
    // destroyed cell at each sync.
    ZazarovIvuvov::OnMetaDataSyncFinished = Managed::DelegateRemove(ZazarovIvuvov::OnMetaDataSyncFinished, m_SyncListener);
    m_SyncListener = nullptr;
}

// The list passed by the sync is ignored: the cell redraws whatever it names. The base refresh
// does nothing for an inactive cell or one without an id.
void cStoreItem::OnMetaDataSyncFinished(Managed::List<Managed::StringObject*>*)
{
    Refresh();
}

// ---- the cell: dispatch to the runtime class

void cStoreItem::AfterEnable() { CallStoreItemSlot(this, SLOT_AFTER_ENABLE); }
void cStoreItem::Refresh() { CallStoreItemSlot(this, SLOT_REFRESH); }

// Hands a cell its place and its item. The index is a value type and goes by address; the local
// lives until the call returns, which is as long as the slot needs it.
void cStoreItem::CreateStoreItem(cStoreCategory* cat, Managed::StringObject* itemId, int32_t itemNum)
{
    void* args[] = {cat, itemId, &itemNum};
    CallStoreItemSlot(this, SLOT_CREATE_IN_CATEGORY, args);
}

void cStoreItem::CreateStoreItem(Managed::StringObject* itemID)
{
    void* args[] = {itemID};
    CallStoreItemSlot(this, SLOT_CREATE, args);
}

void cStoreItem::PurchaseItem(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    CallStoreItemSlot(this, SLOT_PURCHASE_ID, args);
}

void cStoreItem::PurchaseItem() { CallStoreItemSlot(this, SLOT_PURCHASE); }
void cStoreItem::SetupStoreItem() { CallStoreItemSlot(this, SLOT_SETUP); }

void cStoreItem::SetupCurrencyIcon(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    CallStoreItemSlot(this, SLOT_SETUP_CURRENCY_ICON, args);
}

void cStoreItem::SetupCurrencyIconWithCurrencyId(Managed::StringObject* currencyId)
{
    void* args[] = {currencyId};
    CallStoreItemSlot(this, SLOT_SETUP_CURRENCY_ICON_WITH_ID, args);
}

// The id is passed for overrides; the base body decides by the cell's flags and does not read it.
void cStoreItem::SetupPricingDisplay(Managed::StringObject* itemId, bool showCurrencyIcon)
{
    void* args[] = {itemId, &showCurrencyIcon};
    CallStoreItemSlot(this, SLOT_SETUP_PRICING_DISPLAY, args);
}

bool cStoreItem::IsUpgradableItem() { return StoreItemSlotBool(this, SLOT_IS_UPGRADABLE); }
bool cStoreItem::IsItemFullyUpgraded() { return StoreItemSlotBool(this, SLOT_IS_FULLY_UPGRADED); }

Managed::StringObject* cStoreItem::GetItemCost(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    return static_cast<Managed::StringObject*>(CallStoreItemSlot(this, SLOT_GET_COST, args));
}

// The number comes back boxed, unlike the string of GetItemCost, which is already a reference and
// just needs a cast.
double cStoreItem::GetItemCostAsDouble(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    return Managed::UnboxAs<double>(CallStoreItemSlot(this, SLOT_GET_COST_AS_DOUBLE, args));
}

void cStoreItem::Equip(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    CallStoreItemSlot(this, SLOT_EQUIP_ID, args);
}

void cStoreItem::Equip() { CallStoreItemSlot(this, SLOT_EQUIP); }

void cStoreItem::Unequip(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    CallStoreItemSlot(this, SLOT_UNEQUIP_ID, args);
}

void cStoreItem::Unequip() { CallStoreItemSlot(this, SLOT_UNEQUIP); }
bool cStoreItem::IsItemEquipped() { return StoreItemSlotBool(this, SLOT_IS_EQUIPPED); }

// Asks about an arbitrary item and leaves the cell's own equipped flag alone, whereas the overload
// without an argument updates that flag.
bool cStoreItem::IsItemEquipped(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    return StoreItemSlotBool(this, SLOT_IS_EQUIPPED_ID, args);
}

void cStoreItem::OnPurchaseStart() { CallStoreItemSlot(this, SLOT_ON_PURCHASE_START); }
void cStoreItem::OnPurchaseSuccess() { CallStoreItemSlot(this, SLOT_ON_PURCHASE_SUCCESS); }
void cStoreItem::OnPurchaseFailed() { CallStoreItemSlot(this, SLOT_ON_PURCHASE_FAILED); }

Managed::StringObject* cStoreItem::GetItemName()
{
    return static_cast<Managed::StringObject*>(CallStoreItemSlot(this, SLOT_GET_NAME));
}

Managed::StringObject* cStoreItem::GetItemDescription()
{
    return static_cast<Managed::StringObject*>(CallStoreItemSlot(this, SLOT_GET_DESCRIPTION));
}

void cStoreItem::SetNameText(Managed::StringObject* name)
{
    void* args[] = {name};
    CallStoreItemSlot(this, SLOT_SET_NAME_TEXT, args);
}

void cStoreItem::SetDescriptionText(Managed::StringObject* description)
{
    void* args[] = {description};
    CallStoreItemSlot(this, SLOT_SET_DESCRIPTION_TEXT, args);
}

void cStoreItem::SetPriceText(Managed::StringObject* priceText)
{
    void* args[] = {priceText};
    CallStoreItemSlot(this, SLOT_SET_PRICE_TEXT, args);
}

void cStoreItem::ShowPriceText(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_PRICE_TEXT, args);
}

void cStoreItem::SetLockedPriceText(Managed::StringObject* priceText)
{
    void* args[] = {priceText};
    CallStoreItemSlot(this, SLOT_SET_LOCKED_PRICE_TEXT, args);
}

void cStoreItem::ShowLockedPriceText(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_LOCKED_PRICE_TEXT, args);
}

void cStoreItem::SetAmountOwnedText(int32_t numOwned)
{
    void* args[] = {&numOwned};
    CallStoreItemSlot(this, SLOT_SET_AMOUNT_OWNED_TEXT, args);
}

void cStoreItem::ShowAmountOwnedText(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_AMOUNT_OWNED_TEXT, args);
}

void cStoreItem::ShowCurrencyIcon(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_CURRENCY_ICON, args);
}

void cStoreItem::ShowAlreadyOwnedImage(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_ALREADY_OWNED_IMAGE, args);
}

void cStoreItem::ShowBuyButtonHolder(bool show)
{
    void* args[] = {&show};
    CallStoreItemSlot(this, SLOT_SHOW_BUY_BUTTON_HOLDER, args);
}

// ---- the cell: catalogue reads

KestroKit::VirtualItem* cStoreItem::GetVirtualItem(Managed::StringObject* itemId)
{
    // The name and description bodies catch VirtualItemNotFoundException around this lookup; the
    // other callers here let an exception from it pass on to their own caller.
    return KestroKit::StoreInfo::GetItemByItemId(KestroKit::Internal::ToUTF8(itemId));
}

// The currency the cell's good is priced in, taken from the price's target item. An item that is
// not a virtual good, or a price without a target, yields a fresh string instead of null, so
// callers need no null test.
Managed::StringObject* cStoreItem::GetCurrencyID()
{
    KestroKit::VirtualItem* item = GetVirtualItem(m_KestroItemID);
    KestroKit::PurchaseWithVirtualItem* price =
        Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualGood>()) ? StoreCellPriceOf(item) : nullptr;
    return price != nullptr && price->TargetItemId != nullptr ? price->TargetItemId : Managed::StringNew("");
}

int32_t cStoreItem::GetItemBalance(Managed::StringObject* itemId)
{
    // What the cell shows reads 0 without a store manager; buying and equipping need one.
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    return store != nullptr ? store->GetItemBalance(itemId) : 0;
}

// ---- the cell: base bodies

void cStoreItem::RefreshSlot()
{
    // The test reads the cell's own active flag, not that of its parents. A cell that is switched
    // off is skipped here and drawn by OnEnable when it is switched on again. A cell without an id
    // has nothing to look up yet.
    if (get_gameObject()->get_activeSelf() && !KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        SetupStoreItem();
}

// Index and category are stored before the item is created, because creation runs the whole setup
// and an override may read them there.
void cStoreItem::CreateStoreItemInCategorySlot(cStoreCategory* cat, Managed::StringObject* itemId, int32_t itemNum)
{
    m_StoreItemIndex = itemNum;
    m_StoreCategory = cat;
    CreateStoreItem(itemId);
}

// Sets up at once, without the active test that RefreshSlot makes, so a cell created while hidden
// still has its contents. The id comes first since setup reads it from the field.
void cStoreItem::CreateStoreItemSlot(Managed::StringObject* itemID)
{
    m_KestroItemID = itemID;
    SetupStoreItem();
}

// Starts a purchase and returns; the outcome arrives through the three callbacks. An empty id is
// ignored, so no callback follows it.
void cStoreItem::PurchaseItemIdSlot(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return;
    // The result is dropped, as the purchase itself goes by id. Standing before the delegates are
    // made and the store is asked, an exception from the lookup or cast ends the method with no
    // purchase started.
    KestroKit::Internal::CastTo<KestroKit::PurchasableVirtualItem>(GetVirtualItem(itemId));
    // The callbacks reach the runtime class's overrides.
    Managed::ClassRecord* klass = Managed::ObjectGetClass(this);
    // The cell is the delegate's target. StoreRecordAwaitsCell relies on this when it looks for
    // the cell in the store's purchase record, so the target must stay the cell itself.
    auto* start = static_cast<Quillon::StartPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::StartPurchaseCallback>(), this,
        Managed::ClassResolveVirtual(klass, s_StoreItemSlots[SLOT_ON_PURCHASE_START])));
    auto* success = static_cast<Quillon::SuccessfulPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::SuccessfulPurchaseCallback>(), this,
        Managed::ClassResolveVirtual(klass, s_StoreItemSlots[SLOT_ON_PURCHASE_SUCCESS])));
    auto* failed = static_cast<Quillon::FailedPurchaseCallback*>(Managed::DelegateNew(
        Managed::ClassOf<Quillon::FailedPurchaseCallback>(), this,
        Managed::ClassResolveVirtual(klass, s_StoreItemSlots[SLOT_ON_PURCHASE_FAILED])));
    StoreCellManager().QuickPurchaseItem(itemId, start, success, failed);
}

// Redraws the whole cell from its id. The steps are ordered: the ownership flags are settled
// first, the pricing display reads them, and the price is written last where it applies. The
// setters are called through dispatch, so a derived cell can change a single step, as the drone
// cell does with the description.
void cStoreItem::SetupStoreItemSlot()
{
    SetNameText(GetItemName());
    SetDescriptionText(GetItemDescription());
    auto* item = KestroKit::Internal::CastTo<KestroKit::PurchasableVirtualItem>(GetVirtualItem(m_KestroItemID));
    // Exact classes: an equippable good is owned for the cell only while equipped.
    const Managed::ClassRecord* klass = item != nullptr ? Managed::ObjectGetClass(item) : nullptr;
    // Comparing class records matches this class alone; an instance test would also accept a class
    // derived from it and could send a good into the wrong branch.
    if (klass != nullptr && klass == Managed::ClassOf<KestroKit::LifetimeVG>())
    {
        if (GetItemBalance(m_KestroItemID) >= 1)
            m_AlreadyOwnLifetimePurchase = true;
    }
    else if (klass != nullptr && klass == Managed::ClassOf<KestroKit::EquippableVG>())
    {
        // The flag is raised here and not lowered. It goes back to false in UnequipIdSlot or
        // through IsItemEquippedSlot.
        if (StoreCellManager().IsEquipped(m_KestroItemID))
            m_AlreadyEquipped = true;
    }
    // Must come before the price is written: for an owned or equipped item it puts the owned text
    // in the price field, and the test below then keeps the price from overwriting it.
    SetupPricingDisplay(m_KestroItemID, true);
    if (!m_AlreadyOwnLifetimePurchase && !m_AlreadyEquipped && item != nullptr)
    {
        // Writes the grouped amount, so a price of 12500 reads 12,500. An item without a price in
        // a virtual item keeps the text the field already has.
        if (KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(item))
            SetPriceText(StoreCellGrouped(price->Amount));
    }
    // The balance is 0 when there is no store manager, so the count is still written in a scene
    // without one.
    SetAmountOwnedText(GetItemBalance(m_KestroItemID));
    SetupCurrencyIcon(m_KestroItemID);
    if (m_3DObject && m_SetupComplete)
        m_3DObject->Setup3DObject(m_KestroItemID, false);
}

// Finds which currency's icon belongs to the item. A good shows the currency it is priced in, and
// a currency shows its own icon. An item that is neither, or a good without such a price, leaves
// the icon unchanged.
void cStoreItem::SetupCurrencyIconSlot(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return;
    KestroKit::VirtualItem* item = GetVirtualItem(itemId);
    if (Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualGood>()))
    {
        if (KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(item))
            SetupCurrencyIconWithCurrencyId(price->TargetItemId);
    }
    else if (Managed::ObjectIsInstance(item, Managed::ClassOf<KestroKit::VirtualCurrency>()))
        SetupCurrencyIconWithCurrencyId(itemId);
}

// Loads the icon and puts it in the image as a sprite covering the whole texture. Without an image
// or a store manager nothing happens.
void cStoreItem::SetupCurrencyIconWithCurrencyIdSlot(Managed::StringObject* currencyId)
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (!m_CurrencyIcon || store == nullptr)
        return;
    m_CurrencyTexture = store->GetCurrencyIcon(currencyId, static_cast<Quillon::eCurrencyIconSizes>(m_CurrencyIconSize));
    // A missing texture returns before the icon is shown, so both its visibility and its previous
    // sprite stay as they were.
    if (!m_CurrencyTexture)
        return;
    ShowCurrencyIcon(true);
    const float width = static_cast<float>(m_CurrencyTexture->get_width());
    const float height = static_cast<float>(m_CurrencyTexture->get_height());
    // A cell refreshed again (the in-run drone's, every run) reuses the sprite it made for the same
    // icon: a new one each refresh would stay loaded until the next level load unloads unused
    // assets. Only its own: a sprite set by others may differ in pivot or pixels per unit.
    if (m_CurrencySprite && m_CurrencySprite->get_texture() == m_CurrencyTexture.Get())
    {
        // The same texture is not enough for reuse: the sprite must also cover all of it. For a
        // texture of 64 by 64 the rectangle has to be 0, 0, 64, 64, exactly what Create is given
        // below; the values are whole numbers passed through unchanged, so the exact comparison
        // holds.
        const OrvexEngine::Rect rect = m_CurrencySprite->get_rect();
        if (rect.get_x() == 0.0f && rect.get_y() == 0.0f && rect.get_width() == width && rect.get_height() == height)
        {
            // The image may have been given another sprite since; the cell's own is put back only
            // if it is not already there.
            if (m_CurrencyIcon->get_sprite().Get() != m_CurrencySprite.Get())
                m_CurrencyIcon->set_sprite(m_CurrencySprite);
            return;
        }
    }
    // The pivot of 0.5, 0.5 is the centre of the texture. The result is kept in m_CurrencySprite
    // so that the next refresh can find it.
    m_CurrencySprite = OrvexEngine::Sprite::Create(m_CurrencyTexture.Get(), OrvexEngine::Rect(0.0f, 0.0f, width, height),
                                                   OrvexEngine::Vector2(0.5f, 0.5f));
    m_CurrencyIcon->set_sprite(m_CurrencySprite);
}

// Chooses between the owned look and the purchase look. With an owned image, that image replaces
// price, icon and buy button. Without one, no visibility is changed and the owned text in the
// price field is the sign.
void cStoreItem::SetupPricingDisplaySlot(Managed::StringObject*, bool showCurrencyIcon)
{
    if (m_AlreadyOwnLifetimePurchase || m_AlreadyEquipped)
    {
        SetPriceText(m_AlreadyOwnedText);
        if (m_AlreadyOwnedImage)
        {
            ShowAlreadyOwnedImage(true);
            ShowPriceText(false);
            ShowCurrencyIcon(false);
            ShowBuyButtonHolder(false);
        }
    }
    else if (m_AlreadyOwnedImage)
    {
        // Undoes what the owned look hid. It is needed because a cell can go back, for instance
        // when its item is unequipped and the cell is set up again.
        ShowBuyButtonHolder(true);
        ShowAlreadyOwnedImage(false);
        ShowPriceText(true);
        ShowCurrencyIcon(showCurrencyIcon);
    }
}

Managed::StringObject* cStoreItem::GetItemCostSlot(Managed::StringObject* itemId)
{
    // As GetItemCostAsDouble: an item with no price in a virtual item costs "".
    KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(GetVirtualItem(itemId));
    return price != nullptr ? StoreCellGrouped(price->Amount) : Managed::StringNew("");
}

// Returns 0.0 for an item without a price in a virtual item as well as for a price of zero, so a
// caller cannot tell the two apart from this number.
double cStoreItem::GetItemCostAsDoubleSlot(Managed::StringObject* itemId)
{
    KestroKit::PurchaseWithVirtualItem* price = StoreCellPriceOf(GetVirtualItem(itemId));
    return price != nullptr ? static_cast<double>(price->Amount) : 0.0;
}

void cStoreItem::EquipIdSlot(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return;
    // The second argument is true for REDUCE_ON_EQUIP alone; UnequipIdSlot makes the same kind of
    // test for REDUCE_ON_UNEQUIP. One setting therefore reduces at one of the two moments, not at
    // both.
    StoreCellManager().EquipItem(itemId, m_EquipableItemBehaviour == eEquipableItemBehaviour::REDUCE_ON_EQUIP);
    // Set after the store call, so an exception there leaves the flag unchanged. The cell is not
    // redrawn here; the new look comes with the next setup.
    m_AlreadyEquipped = true;
}

void cStoreItem::UnequipIdSlot(Managed::StringObject* itemId)
{
    // The cell's own id decides, not the argument's.
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        return;
    StoreCellManager().UnEquipItem(itemId, m_EquipableItemBehaviour == eEquipableItemBehaviour::REDUCE_ON_UNEQUIP);
    m_AlreadyEquipped = false;
}

// More than a query: it copies the store's answer into m_AlreadyEquipped, which pricing reads
// later. A cell without an id answers false and leaves the flag as it is.
bool cStoreItem::IsItemEquippedSlot()
{
    if (KestroKit::Internal::IsNullOrEmpty(m_KestroItemID))
        return false;
    m_AlreadyEquipped = StoreCellManager().IsEquipped(m_KestroItemID);
    return m_AlreadyEquipped;
}

bool cStoreItem::IsItemEquippedIdSlot(Managed::StringObject* itemId)
{
    if (KestroKit::Internal::IsNullOrEmpty(itemId))
        return false;
    return StoreCellManager().IsEquipped(itemId);
}

// The refresh goes through dispatch, so a derived cell's own Refresh runs inside this call, before
// the rest of its success handler. The drone cell depends on that order being known.
void cStoreItem::OnPurchaseSuccessSlot()
{
    StoreCellPlay(UI_PURCHASE);
    Refresh();
}

// The cell is redrawn after a failure too, so that it shows the store's state and not one from
// before the attempt.
void cStoreItem::OnPurchaseFailedSlot()
{
    Refresh();
    StoreCellPlay(UI_BUTTON_PRESS);
}

// For an id that the catalogue does not know, the exception's message becomes the name, so the
// cell shows what is wrong instead of breaking off its setup. Other exceptions are passed on.
Managed::StringObject* cStoreItem::GetItemNameSlot()
{
    try
    {
        return GetVirtualItem(m_KestroItemID)->Name;
    }
    catch (const Managed::ManagedException& raised)
    {
        if (!Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<KestroKit::VirtualItemNotFoundException>()))
            throw;
        return raised.Get()->m_Message;
    }
}

// Handles an unknown id as the name does, so such a cell shows the message in both fields.
Managed::StringObject* cStoreItem::GetItemDescriptionSlot()
{
    try
    {
        return GetVirtualItem(m_KestroItemID)->Description;
    }
    catch (const Managed::ManagedException& raised)
    {
        if (!Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<KestroKit::VirtualItemNotFoundException>()))
            throw;
        return raised.Get()->m_Message;
    }
}

// Accepts a holder with either kind of text component, whereas the description and price setters
// below need the TextMeshPro one and skip a holder that has just the other.
void cStoreItem::SetNameTextSlot(Managed::StringObject* name)
{
    if (m_NameText != nullptr)
        m_NameText->set_text(name);
}

void cStoreItem::SetDescriptionTextSlot(Managed::StringObject* description)
{
    if (m_DescriptionText != nullptr && m_DescriptionText->m_TextMeshPro)
        m_DescriptionText->set_text(description);
}

// Feeds two fields from one call: the normal price and, through dispatch, the locked price. Their
// texts therefore stay equal while their visibility is switched separately. The locked one is
// written even if the normal field is missing.
void cStoreItem::SetPriceTextSlot(Managed::StringObject* priceText)
{
    if (m_PriceText != nullptr && m_PriceText->m_TextMeshPro)
        m_PriceText->set_text(priceText);
    SetLockedPriceText(priceText);
}

void cStoreItem::ShowPriceTextSlot(bool show)
{
    if (m_PriceText != nullptr && m_PriceText->m_TextMeshPro)
        m_PriceText->m_TextMeshPro->get_gameObject()->SetActive(show);
}

void cStoreItem::SetLockedPriceTextSlot(Managed::StringObject* priceText)
{
    if (m_LockedPriceText != nullptr && m_LockedPriceText->m_TextMeshPro)
        m_LockedPriceText->set_text(priceText);
}

void cStoreItem::ShowLockedPriceTextSlot(bool show)
{
    if (m_LockedPriceText != nullptr && m_LockedPriceText->m_TextMeshPro)
        m_LockedPriceText->m_TextMeshPro->get_gameObject()->SetActive(show);
}

// Joins prefix and grouped count: with the default prefix, 1250 gives Items Owned: 1,250. A null
// prefix leaves the number alone.
void cStoreItem::SetAmountOwnedTextSlot(int32_t numOwned)
{
    if (!m_AmountOwned)
        return;
    const std::string prefix = m_AmountOwnedPrefix != nullptr ? Managed::StringToUTF8(m_AmountOwnedPrefix) : std::string();
    m_AmountOwned->set_text(Managed::StringNew((prefix + Managed::FormatInt32(numOwned, "#,##0")).c_str()));
}

void cStoreItem::ShowAmountOwnedTextSlot(bool show)
{
    if (m_AmountOwned)
        m_AmountOwned->get_gameObject()->SetActive(show);
}

void cStoreItem::ShowCurrencyIconSlot(bool show)
{
    if (m_CurrencyIcon)
        StoreCellSetActive(m_CurrencyIcon->get_gameObject().Get(), show);
}

void cStoreItem::ShowAlreadyOwnedImageSlot(bool show)
{
    if (m_AlreadyOwnedImage)
        StoreCellSetActive(m_AlreadyOwnedImage->get_gameObject().Get(), show);
}

void cStoreItem::ShowBuyButtonHolderSlot(bool show)
{
    StoreCellSetActive(m_BuyButtonHolder.Get(), show);
}

// Registers the Slot bodies under the plain names, without the suffix; those names are what the
// table lookup and the overriding classes go by. The slot table is filled at the end, so
// dispatching to a cell before this has run would use null entries.
void cStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cStoreItem;
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    // ECMA-335's family access (0x4): the slots the kinds override or call.
    constexpr uint16_t kProtectedVirtual = 0x4 | kMethodVirtual;
    // Marks values that are worked out while running, such as the icon, the flags and the
    // listener, so that they are not saved with the cell's layout.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassRecord* record =
        ClassBuilder<C>(kGameAssemblyFileName, "", "cStoreItem", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_KestroItemID", &C::m_KestroItemID)
            .Field("m_StoreItemIndex", &C::m_StoreItemIndex)
            .Field("m_StoreCategory", &C::m_StoreCategory)
            .Field("m_EquipableItemBehaviour", &C::m_EquipableItemBehaviour)
            .Field("m_CurrencyIconSize", &C::m_CurrencyIconSize)
            .Field("m_CurrencyIcon", &C::m_CurrencyIcon)
            .Field("m_CurrencyTexture", &C::m_CurrencyTexture, state)
            .Field("m_CurrencySprite", &C::m_CurrencySprite, state)
            .Field("m_NameText", &C::m_NameText)
            .Field("m_DescriptionText", &C::m_DescriptionText)
            .Field("m_PriceText", &C::m_PriceText)
            .Field("m_LockedPriceText", &C::m_LockedPriceText)
            .Field("m_3DObject", &C::m_3DObject)
            .Field("m_AlreadyEquipped", &C::m_AlreadyEquipped, state)
            .Field("m_AlreadyOwnLifetimePurchase", &C::m_AlreadyOwnLifetimePurchase, state)
            .Field("m_AlreadyOwnedText", &C::m_AlreadyOwnedText)
            .Field("m_AlreadyOwnedImage", &C::m_AlreadyOwnedImage)
            .Field("m_BuyButtonHolder", &C::m_BuyButtonHolder)
            .Field("m_AmountOwned", &C::m_AmountOwned)
            .Field("m_AmountOwnedPrefix", &C::m_AmountOwnedPrefix)
            .Field("m_SetupComplete", &C::m_SetupComplete, state)
            .Field("m_SyncListener", &C::m_SyncListener, state)
            .Method<&C::Start>("Start", kMethodPrivate)
            .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
            .Method<&C::OnDestroy>("OnDestroy", kMethodPrivate)
            .Method<&C::OnMetaDataSyncFinished>("OnMetaDataSyncFinished", kMethodPrivate)
            .Method<&C::GetItemId>("GetItemId")
            .Method<&C::AfterEnableSlot>("AfterEnable", kProtectedVirtual)
            .Method<&C::RefreshSlot>("Refresh", kVirtual)
            .Method<&C::CreateStoreItemInCategorySlot>("CreateStoreItem", kVirtual)
            .Method<&C::CreateStoreItemSlot>("CreateStoreItem", kVirtual)
            .Method<&C::PurchaseItemIdSlot>("PurchaseItem", kVirtual)
            .Method<&C::PurchaseItemSlot>("PurchaseItem", kVirtual)
            .Method<&C::SetupStoreItemSlot>("SetupStoreItem", kProtectedVirtual)
            .Method<&C::SetupCurrencyIconSlot>("SetupCurrencyIcon", kProtectedVirtual)
            .Method<&C::SetupCurrencyIconWithCurrencyIdSlot>("SetupCurrencyIconWithCurrencyId", kProtectedVirtual)
            .Method<&C::SetupPricingDisplaySlot>("SetupPricingDisplay", kProtectedVirtual)
            .Method<&C::IsUpgradableItemSlot>("IsUpgradableItem", kVirtual)
            .Method<&C::IsItemFullyUpgradedSlot>("IsItemFullyUpgraded", kVirtual)
            .Method<&C::GetItemCostSlot>("GetItemCost", kVirtual)
            .Method<&C::GetItemCostAsDoubleSlot>("GetItemCostAsDouble", kVirtual)
            .Method<&C::EquipIdSlot>("Equip", kVirtual)
            .Method<&C::EquipSlot>("Equip", kVirtual)
            .Method<&C::UnequipIdSlot>("Unequip", kVirtual)
            .Method<&C::UnequipSlot>("Unequip", kVirtual)
            .Method<&C::IsItemEquippedSlot>("IsItemEquipped", kVirtual)
            .Method<&C::IsItemEquippedIdSlot>("IsItemEquipped", kVirtual)
            .Method<&C::OnPurchaseStartSlot>("OnPurchaseStart", kVirtual)
            .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kVirtual)
            .Method<&C::OnPurchaseFailedSlot>("OnPurchaseFailed", kVirtual)
            .Method<&C::GetItemNameSlot>("GetItemName", kVirtual)
            .Method<&C::GetItemDescriptionSlot>("GetItemDescription", kVirtual)
            .Method<&C::SetNameTextSlot>("SetNameText", kProtectedVirtual)
            .Method<&C::SetDescriptionTextSlot>("SetDescriptionText", kProtectedVirtual)
            .Method<&C::SetPriceTextSlot>("SetPriceText", kProtectedVirtual)
            .Method<&C::ShowPriceTextSlot>("ShowPriceText", kProtectedVirtual)
            .Method<&C::SetLockedPriceTextSlot>("SetLockedPriceText", kProtectedVirtual)
            .Method<&C::ShowLockedPriceTextSlot>("ShowLockedPriceText", kProtectedVirtual)
            .Method<&C::SetAmountOwnedTextSlot>("SetAmountOwnedText", kProtectedVirtual)
            .Method<&C::ShowAmountOwnedTextSlot>("ShowAmountOwnedText", kProtectedVirtual)
            .Method<&C::ShowCurrencyIconSlot>("ShowCurrencyIcon", kProtectedVirtual)
            .Method<&C::ShowAlreadyOwnedImageSlot>("ShowAlreadyOwnedImage", kProtectedVirtual)
            .Method<&C::ShowBuyButtonHolderSlot>("ShowBuyButtonHolder", kProtectedVirtual)
            .Method<&C::GetVirtualItem>("GetVirtualItem")
            .Method<&C::GetCurrencyID>("GetCurrencyID")
            .Method<&C::GetItemBalance>("GetItemBalance")
            .Done();
    struct SlotName
    {
        const char* name;
        // Part of the key, since overloads share a name: CreateStoreItem has one entry with 3
        // parameters and one with 1.
        int params;
    };
    // The rows follow eStoreItemSlot. Counting from 0, row 4 is PurchaseItem with 1 parameter and
    // must be SLOT_PURCHASE_ID, which is also 4. The array size catches a surplus row at compile
    // time, but not a swapped or absent one.
    static constexpr SlotName kSlots[STORE_ITEM_SLOT_COUNT] = {
        {"AfterEnable", 0},        {"Refresh", 0},
        {"CreateStoreItem", 3},    {"CreateStoreItem", 1},
        {"PurchaseItem", 1},       {"PurchaseItem", 0},
        {"SetupStoreItem", 0},     {"SetupCurrencyIcon", 1},
        {"SetupCurrencyIconWithCurrencyId", 1},
        {"SetupPricingDisplay", 2}, {"IsUpgradableItem", 0},
        {"IsItemFullyUpgraded", 0}, {"GetItemCost", 1},
        {"GetItemCostAsDouble", 1}, {"Equip", 1},
        {"Equip", 0},              {"Unequip", 1},
        {"Unequip", 0},            {"IsItemEquipped", 0},
        {"IsItemEquipped", 1},     {"OnPurchaseStart", 0},
        {"OnPurchaseSuccess", 0},  {"OnPurchaseFailed", 0},
        {"GetItemName", 0},        {"GetItemDescription", 0},
        {"SetNameText", 1},        {"SetDescriptionText", 1},
        {"SetPriceText", 1},       {"ShowPriceText", 1},
        {"SetLockedPriceText", 1}, {"ShowLockedPriceText", 1},
        {"SetAmountOwnedText", 1}, {"ShowAmountOwnedText", 1},
        {"ShowCurrencyIcon", 1},   {"ShowAlreadyOwnedImage", 1},
        {"ShowBuyButtonHolder", 1},
    };
    // Searches the record just built for cStoreItem, so the table holds base declarations that
    // suit a cell of any derived class.
    for (int slot = 0; slot < STORE_ITEM_SLOT_COUNT; ++slot)
        s_StoreItemSlots[slot] = StoreItemDeclared(record, kSlots[slot].name, kSlots[slot].params);
}

// ---- the kinds here

void cDroneStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INTSTAT_DRONES_PURCHASED);
}

// The base body is named explicitly. Calling Refresh here would dispatch to the runtime class,
// come straight back to this override and recurse without end.
void cDroneStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

void cDroneStoreItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    // The refresh inside the base call reads a count that has not been raised yet. On the first
    // purchase it is still 0 and the banner stays, so it is hidden here directly. The count then
    // becomes 1 and keeps later refreshes hiding it.
    UpdateNewBanner(true);
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(INTSTAT_DRONES_PURCHASED, 1);
}

// Fills the drone's duration into the description before showing it. Without a game manager,
// controller or drone the text is shown as it stands, placeholder included.
void cDroneStoreItem::SetDescriptionTextSlot(Managed::StringObject* description)
{
    if (m_DescriptionText == nullptr || !m_DescriptionText->m_TextMeshPro)
        return;
    std::string text = description != nullptr ? Managed::StringToUTF8(description) : std::string();
    static const std::string kPlaceholder = "[SECONDS]";
    cGameManager* game = cGameManager::GetInstance();
    cCharacterController* controller = game != nullptr ? game->GetCharacterController() : nullptr;
    OrvexEngine::Ref<cDrone> drone = controller != nullptr ? controller->ForceGetDrone() : OrvexEngine::Ref<cDrone>();
    if (drone && text.find(kPlaceholder) != std::string::npos)
    {
        // The cast drops the fraction, so a duration of 12.9 is shown as 12.
        const std::string seconds = std::to_string(static_cast<int32_t>(drone->GetDuration()));
        // Replaces each occurrence and resumes behind the inserted digits. With 12 seconds, Lasts
        // [SECONDS]s becomes Lasts 12s, and the search goes on from the final s.
        for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at + seconds.size()))
            text.replace(at, kPlaceholder.size(), seconds);
        // Makes a new string instead of changing the one passed in, so the catalogue's description
        // keeps its placeholder and the next refresh can fill in a different duration.
        description = Managed::StringNew(text.c_str());
    }
    m_DescriptionText->set_text(description);
}

void cDroneStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cDroneStoreItem;
    // The overrides carry the base's names and parameter counts, which is what ties them to the
    // base's slots; a different name would register a separate method that dispatch does not
    // reach.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cDroneStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &C::m_NewBanner)
        .Method<&C::UpdateNewBanner>("UpdateNewBanner")
        .Method<&C::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
        .Method<&C::SetDescriptionTextSlot>("SetDescriptionText", 0x4 | kMethodVirtual)
        .Done();
}

// Goes by the count of boxes opened, not bought. This cell does not raise that count itself.
void cMysteryBoxStoreItem::UpdateNewBanner(bool hideNow)
{
    UpdateStoreCellBanner(m_NewBanner, hideNow, INSTAT_MYSTERYBOXES_OPENED);
}

// Entry point for a purchase by the player. It does nothing while an earlier purchase is still
// guarded or while a popup is up; the popup case leaves the guard open, so the next press works
// normally.
void cMysteryBoxStoreItem::Purchase()
{
    if (m_bPurchasing)
        return;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups != nullptr && popups->AreAnyPopupsActive())
        return;
    // Set before the purchase starts, so that an outcome delivered during the call already finds
    // the guard closed. If the purchase raises or does not start, Update sees that the record does
    // not hold this cell and opens the guard again.
    m_bPurchasing = true;
    PurchaseItem();
}

// Whether the store's one purchase record still holds this cell's callbacks: a purchase started
// elsewhere before ours ended replaces the record, and then neither of our callbacks comes.
static bool StoreRecordAwaitsCell(const cStoreItem* cell)
{
    // One static record serves the whole store, so it may belong to another cell or be null.
    const Quillon::sPurchaseItem* record = Quillon::cQuilStoreManager::m_PurchaseItem;
    if (record == nullptr)
        return false;
    const auto targets = [cell](const Managed::DelegateObject* callback) {
        return callback != nullptr && callback->m_Target == cell;
    };
    // Either outcome callback is enough to keep waiting. The start callback is not considered, as
    // it does not end a purchase.
    return targets(record->m_SuccessfulCallback) || targets(record->m_FailedCallback);
}

// Reopens the guard some time after a purchase has ended. While the store still holds the
// callbacks the delay is zero and the method returns early; once a delay is set it is counted
// down, and reaching zero allows the next purchase. A delay of 0.5 with frames of 0.2 leaves 0.3,
// 0.1, then below zero, so the third frame opens it.
void cMysteryBoxStoreItem::Update()
{
    // A purchase the record dropped has ended without its outcome: the guard opens as after one.
    if (m_bPurchasing && m_fPurchasingDelay <= 0.0f && !StoreRecordAwaitsCell(this))
        m_fPurchasingDelay = kPurchasingDelay;
    if (m_fPurchasingDelay <= 0.0f)
        return;
    m_fPurchasingDelay -= OrvexEngine::Time::get_deltaTime();
    if (m_fPurchasingDelay > 0.0f)
        return;
    m_fPurchasingDelay = 0.0f;
    m_bPurchasing = false;
}

void cMysteryBoxStoreItem::RefreshSlot()
{
    cStoreItem::RefreshSlot();
    UpdateNewBanner(false);
}

// The base body comes first, with its sound and refresh; then the box manager is asked to process
// its delayed boxes. Without a manager that step is skipped, but the banner and the guard are
// still handled.
void cMysteryBoxStoreItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    if (cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance())
        boxes->ProcessDelayedMysteryBoxes(false, kHandOverDelay);
    UpdateNewBanner(true);
    // Starts the countdown in Update instead of clearing m_bPurchasing here, so presses right
    // after the outcome are still ignored.
    m_fPurchasingDelay = kPurchasingDelay;
}

void cMysteryBoxStoreItem::OnPurchaseFailedSlot()
{
    cStoreItem::OnPurchaseFailedSlot();
    // A failure reopens the guard after the same delay as a success; the banner is left to the
    // refresh.
    m_fPurchasingDelay = kPurchasingDelay;
}

void cMysteryBoxStoreItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxStoreItem;
    // The guard and its countdown describe a purchase in progress, so they are kept out of the
    // serialized layout and a loaded cell starts from its defaults.
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxStoreItem", ClassOf<cStoreItem>())
        .Field("m_NewBanner", &C::m_NewBanner)
        .Field("m_bPurchasing", &C::m_bPurchasing, state)
        .Field("m_fPurchasingDelay", &C::m_fPurchasingDelay, state)
        .Method<&C::UpdateNewBanner>("UpdateNewBanner")
        .Method<&C::Purchase>("Purchase")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
        .Method<&C::OnPurchaseFailedSlot>("OnPurchaseFailed", kMethodPublic | kMethodVirtual)
        .Done();
}
