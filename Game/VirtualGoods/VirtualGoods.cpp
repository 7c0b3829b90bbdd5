/*
 * Implements the kinds of goods in the store and their rules for giving, taking, buying and
 * equipping. Each kind is built by New or from a catalogue record, and its slots are registered as
 * virtual methods, so a call on the base item reaches the right rule. The rules check first and
 * then write to VirtualGoodsStorage, which holds balances, equipped state and current upgrades.
 * UpgradeVG and EquippableVG build on LifetimeVG, which limits a good to one piece, while
 * SingleUsePackVG redirects its amounts to another good. Related items are looked up by id at the
 * time of each call and aren't kept as pointers.
 */
#include "Game/VirtualGoods/VirtualGoods.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <algorithm>

namespace KestroKit
{
namespace Doc = CatalogueDocument;
using Internal::NewString;
using Internal::ToUTF8;

namespace
{
constexpr uint16_t kGoodVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Allocates through the managed runtime, so T must be a registered class. The catalogue values are
// filled in by the New or FromJSON that calls it.
template <typename T>
T* NewGood()
{
    return static_cast<T*>(Managed::ObjectNew(Managed::ClassOf<T>()));
}

// The entity and purchasable parts every good's JSON constructor starts with.
template <typename T>
T* GoodFromJSON(const JSONObject& record)
{
    T* good = NewGood<T>();
    good->ReadEntityForGood(record);
    return good;
}

constexpr uint16_t kGoodCanBuy = Internal::kProtectedSlot;

// The category listing the good, or null where the registry has none.
VirtualCategory* CategoryOrNull(const std::string& goodItemId)
{
    // StoreInfo reports a missing category by an exception. That one type is turned into null so
    // Equip can log it and stop; others pass through unchanged.
    try
    {
        return StoreInfo::GetCategoryForVirtualGood(goodItemId);
    }
    catch (const Managed::ManagedException& raised)
    {
        if (Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<VirtualItemNotFoundException>()) == nullptr)
            throw;
        return nullptr;
    }
}

// The pack's single-use good, or null when the registry lacks it; another kind raises.
SingleUseVG* PackGoodOrNull(Managed::StringObject* goodItemId)
{
    // FindItemOrNull gives null for an unknown id where GetItemByItemId would raise, and the cast
    // lets that null through.
    return Internal::CastTo<SingleUseVG>(Internal::FindItemOrNull(ToUTF8(goodItemId)));
}

// "" for none or empty.
std::string TextOrEmpty(const Managed::StringObject* text)
{
    return ToUTF8(text);
}
} // namespace

// --- VirtualGood ---------------------------------------------------------------------------------

void VirtualGood::ReadEntityForGood(const JSONObject& record)
{
    // The shared item fields are read before the purchase part. Fields that belong to one kind of
    // good are read afterwards by its own FromJSON.
    ReadEntity(record);
    ReadPurchasable(record);
}

void VirtualGood::InitGood(Managed::StringObject* name, Managed::StringObject* description,
                           Managed::StringObject* itemId, PurchaseType* purchaseType)
{
    InitPurchasable(name, description, itemId, purchaseType);
}

// Goods keep their balance in VirtualGoodsStorage, not in the object, so two objects with the same
// item id would share one balance.
int32_t VirtualGood::ResetBalanceSlot(int32_t balance, bool notify)
{
    return VirtualGoodsStorage::SetBalance(this, balance, notify);
}

int32_t VirtualGood::GetBalanceSlot()
{
    return VirtualGoodsStorage::GetBalance(this);
}

void VirtualGood::RegisterManagedClass()
{
    using namespace Managed;
    // Registered as abstract: scripts can hold a VirtualGood but the objects are of the derived
    // kinds.
    ClassBuilder<VirtualGood>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualGood",
                              ClassOf<PurchasableVirtualItem>(), kTypeAttrPublic | kTypeAttrAbstract)
        .Method<&VirtualGood::ResetBalanceSlot>("ResetBalance", kGoodVirtual)
        .Method<&VirtualGood::GetBalanceSlot>("GetBalance", kGoodVirtual)
        .Done();
}

// --- SingleUseVG ---------------------------------------------------------------------------------

SingleUseVG* SingleUseVG::New(Managed::StringObject* name, Managed::StringObject* description,
                              Managed::StringObject* itemId, PurchaseType* purchaseType)
{
    SingleUseVG* good = NewGood<SingleUseVG>();
    good->InitGood(name, description, itemId, purchaseType);
    return good;
}

SingleUseVG* SingleUseVG::FromJSON(const JSONObject& record)
{
    return GoodFromJSON<SingleUseVG>(record);
}

void SingleUseVG::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<SingleUseVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "SingleUseVG", ClassOf<VirtualGood>())
        .Method<&SingleUseVG::GiveSlot>("Give", kGoodVirtual)
        .Method<&SingleUseVG::TakeSlot>("Take", kGoodVirtual)
        .Method<&SingleUseVG::canBuySlot>("canBuy", kGoodCanBuy)
        .Done();
}

// No upper limit and no ownership test here, unlike LifetimeVG: giving 3 and then 2 asks the
// storage to add both amounts.
int32_t SingleUseVG::GiveSlot(int32_t amount, bool notify)
{
    return VirtualGoodsStorage::Add(this, amount, notify);
}

int32_t SingleUseVG::TakeSlot(int32_t amount, bool notify)
{
    return VirtualGoodsStorage::Remove(this, amount, notify);
}

// --- SingleUsePackVG -----------------------------------------------------------------------------

SingleUsePackVG* SingleUsePackVG::New(Managed::StringObject* goodItemId, int32_t amount, Managed::StringObject* name,
                                      Managed::StringObject* description, Managed::StringObject* itemId,
                                      PurchaseType* purchaseType)
{
    // The pack's own item id and the id of the good it contains are separate: itemId names the
    // pack, goodItemId the good whose balance changes.
    SingleUsePackVG* pack = NewGood<SingleUsePackVG>();
    pack->InitGood(name, description, itemId, purchaseType);
    pack->GoodItemId = goodItemId;
    pack->GoodAmount = amount;
    return pack;
}

SingleUsePackVG* SingleUsePackVG::FromJSON(const JSONObject& record)
{
    SingleUsePackVG* pack = GoodFromJSON<SingleUsePackVG>(record);
    pack->GoodItemId = NewString(Internal::RequiredString(record, Doc::kGoodItemId));
    // GoodAmount is the number of pieces in one pack, and a fractional number in the record is
    // rounded to an integer.
    pack->GoodAmount = Internal::RequiredRoundedNumber(record, Doc::kGoodAmount);
    return pack;
}

void SingleUsePackVG::toJSONObject(void* outRecord)
{
    PurchasableVirtualItem::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    // The base part is written first. If it left the record null, there is nothing to extend and
    // the pack fields are left out.
    if (record.IsNull())
        return;
    record.SetField(Doc::kGoodItemId, TextOrEmpty(GoodItemId));
    record.SetField(Doc::kGoodAmount, GoodAmount);
}

void SingleUsePackVG::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<SingleUsePackVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "SingleUsePackVG",
                                  ClassOf<VirtualGood>())
        .Field("GoodItemId", &SingleUsePackVG::GoodItemId)
        .Field("GoodAmount", &SingleUsePackVG::GoodAmount)
        .Method<&SingleUsePackVG::toJSONObject>("toJSONObject", kGoodVirtual)
        .Method<&SingleUsePackVG::GiveSlot>("Give", kGoodVirtual)
        .Method<&SingleUsePackVG::TakeSlot>("Take", kGoodVirtual)
        .Method<&SingleUsePackVG::ResetBalanceSlot>("ResetBalance", kGoodVirtual)
        .Method<&SingleUsePackVG::GetBalanceSlot>("GetBalance", kGoodVirtual)
        .Method<&SingleUsePackVG::canBuySlot>("canBuy", kGoodCanBuy)
        .Done();
}

// Giving a pack changes the balance of the contained good, not of the pack, and the value returned
// is the storage's answer for that good. When the good is missing, the error is logged and 0
// returned with no change made.
int32_t SingleUsePackVG::GiveSlot(int32_t amount, bool notify)
{
    SingleUseVG* good = PackGoodOrNull(GoodItemId);
    if (good == nullptr)
    {
        KestroUtils::LogError(TAG, "SingleUseVG with itemId: " + ToUTF8(GoodItemId) + " doesn't exist! Can't give this pack.");
        return 0;
    }
    // The amount counts packs: 3 packs with a GoodAmount of 10 add 30 pieces. A plain int32
    // product could overflow with large amounts, hence the saturating multiply.
    return VirtualGoodsStorage::Add(good, KestroValues::SaturatingMultiply(amount, GoodAmount), notify);
}

// Mirrors GiveSlot: taking 2 packs with a GoodAmount of 10 removes 20 pieces of the contained
// good.
int32_t SingleUsePackVG::TakeSlot(int32_t amount, bool notify)
{
    SingleUseVG* good = PackGoodOrNull(GoodItemId);
    if (good == nullptr)
    {
        KestroUtils::LogError(TAG, "SingleUseVG with itemId: " + ToUTF8(GoodItemId) + " doesn't exist! Can't take this pack.");
        return 0;
    }
    return VirtualGoodsStorage::Remove(good, KestroValues::SaturatingMultiply(amount, GoodAmount), notify);
}

// A pack has no balance of its own, so there is nothing to set. The attempt is logged and 0
// returned, and the contained good stays as it is.
int32_t SingleUsePackVG::ResetBalanceSlot(int32_t, bool)
{
    KestroUtils::LogError(TAG, "Someone tried to reset balance of GoodPack. That's not right.");
    return 0;
}

// Returns 0 whatever the contained good's balance is. Ask for that good's own id to learn how many
// pieces there are.
int32_t SingleUsePackVG::GetBalanceSlot()
{
    KestroUtils::LogError(TAG, "Someone tried to check balance of GoodPack. That's not right.");
    return 0;
}

// --- LifetimeVG ----------------------------------------------------------------------------------

LifetimeVG* LifetimeVG::New(Managed::StringObject* name, Managed::StringObject* description,
                            Managed::StringObject* itemId, PurchaseType* purchaseType)
{
    LifetimeVG* good = NewGood<LifetimeVG>();
    good->InitGood(name, description, itemId, purchaseType);
    return good;
}

LifetimeVG* LifetimeVG::FromJSON(const JSONObject& record)
{
    return GoodFromJSON<LifetimeVG>(record);
}

void LifetimeVG::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<LifetimeVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "LifetimeVG", ClassOf<VirtualGood>())
        .Method<&LifetimeVG::GiveSlot>("Give", kGoodVirtual)
        .Method<&LifetimeVG::TakeSlot>("Take", kGoodVirtual)
        .Method<&LifetimeVG::canBuySlot>("canBuy", kGoodCanBuy)
        .Done();
}

// Keeps the good at one piece. On a balance of 0, giving 5 is cut to 1 and added; on a balance of
// 1 the method returns 1 without calling the storage, so no notification comes from here.
int32_t LifetimeVG::GiveSlot(int32_t amount, bool notify)
{
    if (amount > 1)
    {
        KestroUtils::LogDebug(TAG, "You tried to give more than one LifetimeVG.Will try to give one anyway.");
        amount = 1;
    }
    if (GetBalance() > 0)
        return 1;
    return VirtualGoodsStorage::Add(this, amount, notify);
}

// With nothing owned, returns 0 without a storage call. Otherwise a request for 5 is cut to 1, so
// the single piece is removed.
int32_t LifetimeVG::TakeSlot(int32_t amount, bool notify)
{
    if (GetBalance() <= 0)
        return 0;
    return VirtualGoodsStorage::Remove(this, std::min(amount, 1), notify);
}

// A good that is already owned can't be bought again; after TakeSlot has brought the balance back
// to 0 it can.
bool LifetimeVG::canBuySlot()
{
    return GetBalance() <= 0;
}

// --- EquippableVG --------------------------------------------------------------------------------

EquippableVG* EquippableVG::New(EquippingModel* equippingModel, Managed::StringObject* name,
                                Managed::StringObject* description, Managed::StringObject* itemId,
                                PurchaseType* purchaseType)
{
    EquippableVG* good = NewGood<EquippableVG>();
    good->InitGood(name, description, itemId, purchaseType);
    // The model is stored as the pointer given. Equip compares pointers, so pass what
    // EquippingModel::Local, Category or Global returns.
    good->Equipping = equippingModel;
    return good;
}

EquippableVG* EquippableVG::FromJSON(const JSONObject& record)
{
    EquippableVG* good = GoodFromJSON<EquippableVG>(record);
    // Category is the starting value, so a text other than "local" or "global" leaves the good on
    // the category model. The field itself must be in the record.
    good->Equipping = EquippingModel::Category();
    const JSONObject& equipping = Internal::RequiredField(record, Doc::kEquipping);
    const std::string model = equipping.AsString();
    if (model == "local")
        good->Equipping = EquippingModel::Local();
    else if (model == "global")
        good->Equipping = EquippingModel::Global();
    return good;
}

void EquippableVG::toJSONObject(void* outRecord)
{
    PurchasableVirtualItem::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    if (record.IsNull())
        return;
    // A null model is written as category, the same default that FromJSON starts from.
    EquippingModel* model = Equipping != nullptr ? Equipping : EquippingModel::Category();
    record.SetField(Doc::kEquipping, ToUTF8(model->name));
}

void EquippableVG::RegisterManagedClass()
{
    using namespace Managed;
    // Equip and Unequip are each registered twice under one name, once with the notify flag and
    // once through the Notifying variant.
    ClassBuilder<EquippableVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "EquippableVG", ClassOf<LifetimeVG>())
        .Field("Equipping", &EquippableVG::Equipping)
        .Method<&EquippableVG::toJSONObject>("toJSONObject", kGoodVirtual)
        .Method<&EquippableVG::Equip>("Equip")
        .Method<&EquippableVG::Unequip>("Unequip")
        .Method<&EquippableVG::EquipNotifying>("Equip")
        .Method<&EquippableVG::UnequipNotifying>("Unequip")
        .Done();
}

// Unequips the goods that the equipping model excludes, then equips this one. The local model
// matches neither branch, so other goods keep their state. The notify flag is passed on to each
// Unequip as well as to the final Equip, so one call can cause several events.
void EquippableVG::Equip(bool notify)
{
    const std::string id = ItemId();
    // Checked before anything else is touched, so a good that isn't owned raises while the others
    // are still equipped.
    if (GetBalance() < 1)
        Managed::Raise(NotEnoughGoodsException::New(id));
    if (Equipping == EquippingModel::Category())
    {
        VirtualCategory* category = CategoryOrNull(id);
        // Without a category the method returns before the final Equip, so the good does not
        // become equipped; the log line is the only sign of it.
        if (category == nullptr)
        {
            KestroUtils::LogError(TAG, "Tried to unequip all other category VirtualGoods but there was no associated "
                                       "category. virtual good itemId: " +
                                           id);
            return;
        }
        // GoodIds returns a separate vector, so the loop doesn't depend on the managed list
        // staying unchanged while Unequip sends its events.
        for (const std::string& otherId : category->GoodIds())
        {
            VirtualItem* other = Internal::FindItemOrNull(otherId);
            // An id the registry lacks is skipped, not fatal: the remaining goods of the category
            // still get unequipped.
            if (other == nullptr)
            {
                KestroUtils::LogError(TAG, "On equip, couldn't find one of the itemIds in the category. Continuing to "
                                           "the next one. itemId: " +
                                               otherId);
                continue;
            }
            // A category may mix kinds of goods. Those that can't be equipped are passed over, and
            // the test also makes the static_cast below valid.
            if (Managed::ObjectIsInstance(other, Managed::ClassOf<EquippableVG>()) == nullptr)
            {
                KestroUtils::LogDebug(TAG, "On equip, an error occurred. It's a debug message b/c the VirtualGood may "
                                           "just not be an EquippableVG. itemId: " +
                                               otherId);
                continue;
            }
            // The category lists this good too, so it has to be left out of its own sweep.
            if (KestroEntity::op_Inequality(other, this))
                static_cast<EquippableVG*>(other)->Unequip(notify);
        }
    }
    else if (Equipping == EquippingModel::Global())
    {
        // Held: a reload replaces the list.
        const std::shared_ptr<StoreInfo::GoodList> goods = StoreInfo::Goods();
        // Covers the whole catalogue, whatever the category. For goods A, B and C that can all be
        // equipped, equipping B calls Unequip on A and C, equipped or not.
        for (VirtualGood* good : *goods)
            if (KestroEntity::op_Inequality(good, this) &&
                Managed::ObjectIsInstance(good, Managed::ClassOf<EquippableVG>()) != nullptr)
                static_cast<EquippableVG*>(good)->Unequip(notify);
    }
    // Comes last, after the other goods have been unequipped, so listeners hear of those changes
    // before this one.
    VirtualGoodsStorage::Equip(this, notify);
}

void EquippableVG::Unequip(bool notify)
{
    VirtualGoodsStorage::UnEquip(this, notify);
}

// --- UpgradeVG -----------------------------------------------------------------------------------

UpgradeVG* UpgradeVG::New(Managed::StringObject* goodItemId, Managed::StringObject* nextItemId,
                          Managed::StringObject* prevItemId, Managed::StringObject* name,
                          Managed::StringObject* description, Managed::StringObject* itemId, PurchaseType* purchaseType)
{
    // A level has three links besides its own id: the good it upgrades and its neighbours in the
    // chain. The first level has an empty PrevItemId and the last an empty NextItemId.
    UpgradeVG* level = NewGood<UpgradeVG>();
    level->InitGood(name, description, itemId, purchaseType);
    level->GoodItemId = goodItemId;
    level->NextItemId = nextItemId;
    level->PrevItemId = prevItemId;
    return level;
}

UpgradeVG* UpgradeVG::FromJSON(const JSONObject& record)
{
    UpgradeVG* level = GoodFromJSON<UpgradeVG>(record);
    // All three links must be in the record, so the ends of the chain are written as empty texts
    // and not left out.
    level->GoodItemId = NewString(Internal::RequiredString(record, Doc::kGoodItemId));
    level->PrevItemId = NewString(Internal::RequiredString(record, Doc::kPrevItemId));
    level->NextItemId = NewString(Internal::RequiredString(record, Doc::kNextItemId));
    return level;
}

void UpgradeVG::toJSONObject(void* outRecord)
{
    PurchasableVirtualItem::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    if (record.IsNull())
        return;
    // A null link is written as an empty text, which keeps the field present for FromJSON to read
    // back.
    record.SetField(Doc::kGoodItemId, TextOrEmpty(GoodItemId));
    record.SetField(Doc::kPrevItemId, TextOrEmpty(PrevItemId));
    record.SetField(Doc::kNextItemId, TextOrEmpty(NextItemId));
}

void UpgradeVG::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<UpgradeVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "UpgradeVG", ClassOf<LifetimeVG>())
        .Field("GoodItemId", &UpgradeVG::GoodItemId)
        .Field("NextItemId", &UpgradeVG::NextItemId)
        .Field("PrevItemId", &UpgradeVG::PrevItemId)
        .Method<&UpgradeVG::toJSONObject>("toJSONObject", kGoodVirtual)
        .Method<&UpgradeVG::GiveSlot>("Give", kGoodVirtual)
        .Method<&UpgradeVG::TakeSlot>("Take", kGoodVirtual)
        .Method<&UpgradeVG::canBuySlot>("canBuy", kGoodCanBuy)
        .Done();
}

// Makes this level the good's current upgrade and gives one piece of the level itself. The
// assignment doesn't look at the chain order or at the balance; the order is checked in
// canBuySlot, so a direct Give can jump to a later level.
int32_t UpgradeVG::GiveSlot(int32_t amount, bool notify)
{
    const std::string goodId = ToUTF8(GoodItemId);
    KestroUtils::LogDebug(TAG, "Assigning " + ToUTF8(Name) + " to: " + goodId);
    auto* good = Internal::CastTo<VirtualGood>(Internal::FindItemOrNull(goodId));
    if (good == nullptr)
    {
        KestroUtils::LogError(TAG, "VirtualGood with itemId: " + goodId + " doesn't exist! Can't upgrade.");
        return 0;
    }
    // Assigned before the balance step, so a level that is already owned still becomes the current
    // one even though LifetimeVG::GiveSlot then returns early.
    VirtualGoodsStorage::AssignCurrentUpgrade(good, this, notify);
    return LifetimeVG::GiveSlot(amount, notify);
}

// Steps the good back by one level. With a chain of up1, up2 and current up2, taking up2 makes up1
// current and removes the piece of up2; taking up1 after that leaves the good without an upgrade.
int32_t UpgradeVG::TakeSlot(int32_t amount, bool notify)
{
    const std::string goodId = ToUTF8(GoodItemId);
    auto* good = Internal::CastTo<VirtualGood>(Internal::FindItemOrNull(goodId));
    if (good == nullptr)
    {
        KestroUtils::LogError(TAG, "VirtualGood with itemId: " + goodId + " doesn't exist! Can't downgrade.");
        return 0;
    }
    UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(good);
    // Only the current level can be taken, so levels come off in order from the top. The returns
    // with 0 all lie ahead of the first storage write, so a refused take leaves the assignment and
    // the balances as they were.
    if (KestroEntity::op_Inequality(current, this))
    {
        KestroUtils::LogError(TAG, "You can't take an upgrade that's not currently assigned.The UpgradeVG " +
                                       ToUTF8(Name) + " is not assigned to the VirtualGood: " + ToUTF8(good->Name));
        return 0;
    }
    if (!Internal::IsNullOrEmpty(PrevItemId))
    {
        // The previous level is found before anything is assigned. It isn't given again here; only
        // the good's current upgrade moves to it.
        const std::string prevId = ToUTF8(PrevItemId);
        auto* previous = Internal::CastTo<UpgradeVG>(Internal::FindItemOrNull(prevId));
        if (previous == nullptr)
        {
            KestroUtils::LogError(TAG, "Previous UpgradeVG with itemId: " + prevId + " doesn't exist! Can't downgrade.");
            return 0;
        }
        KestroUtils::LogDebug(TAG, "Downgrading " + ToUTF8(good->Name) + " to: " + ToUTF8(previous->Name));
        VirtualGoodsStorage::AssignCurrentUpgrade(good, previous, notify);
    }
    else
    {
        KestroUtils::LogDebug(TAG, "Downgrading " + ToUTF8(good->Name) + " to NO-UPGRADE");
        VirtualGoodsStorage::RemoveUpgrades(good, notify);
    }
    // The level's own piece goes last, which brings its balance down and lets canBuySlot accept it
    // again.
    return LifetimeVG::TakeSlot(amount, notify);
}

// A level can be bought when it adjoins the current one and isn't owned yet. With no current
// upgrade, only a level with an empty PrevItemId passes. With up1, up2, up3 and current up2, both
// up3 and up1 pass the neighbour test, but up1 is refused if its balance is still 1.
bool UpgradeVG::canBuySlot()
{
    const std::string goodId = ToUTF8(GoodItemId);
    auto* good = Internal::CastTo<VirtualGood>(Internal::FindItemOrNull(goodId));
    if (good == nullptr)
    {
        KestroUtils::LogError(TAG, "VirtualGood with itemId: " + goodId + " doesn't exist! Returning NO (can't buy).");
        return false;
    }
    // Read from the storage and not from the StoreInventory cache, so a purchase doesn't depend on
    // the cache being up to date.
    UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(good);
    const bool nextInChain =
        current == nullptr
            ? Internal::IsNullOrEmpty(PrevItemId)
            : (Managed::StringEquals(current->NextItemId, _id) || Managed::StringEquals(current->PrevItemId, _id));
    return nextInChain && LifetimeVG::canBuySlot();
}
} // namespace KestroKit
