/*
 * Builds the store's catalogue entities, converts them to and from JSON, and carries out balance
 * changes and purchases. The plain members box their arguments into a void* array and call a
 * method record saved at class registration, so the override of the object's runtime class runs.
 * For a currency that override passes the request on to VirtualCurrencyStorage. A purchase goes
 * from the item's canBuy slot to its purchase type, which takes the price from a target item,
 * gives one of the bought item and raises store events around that. The saved records and the
 * EquippingModel instances are set during registration, so code that reads them calls ClassOf
 * first.
 */
#include "Game/VirtualGoods/VirtualItems.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualCurrencyStorage.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

namespace KestroKit
{
namespace Doc = CatalogueDocument;
using Internal::NewString;
using Internal::ToUTF8;

namespace
{
// Filled in by the RegisterManagedClass of the declaring class and null before that. Each record
// names the base declaration; the override is picked per object at the call.
const Managed::MethodRecord* s_ToJSONObjectSlot = nullptr;
const Managed::MethodRecord* s_ItemGiveSlot = nullptr;
const Managed::MethodRecord* s_ItemTakeSlot = nullptr;
const Managed::MethodRecord* s_ItemResetBalanceSlot = nullptr;
const Managed::MethodRecord* s_ItemGetBalanceSlot = nullptr;
const Managed::MethodRecord* s_ItemCanBuySlot = nullptr;
// Despite the prefix, this record and the CanAfford one belong to PurchaseType, not to an item
// class.
const Managed::MethodRecord* s_ItemBuySlot = nullptr;
const Managed::MethodRecord* s_ItemCanAffordSlot = nullptr;

// Flags for a slot that has a body here and can be overridden by a derived class.
constexpr uint16_t kItemVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
// Flags for a slot declared without a body; a concrete class has to register a method of the same
// name and signature.
constexpr uint16_t kItemAbstract = Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;
// Protected (the family access bits), virtual and abstract.
constexpr uint16_t kProtectedAbstract = 0x4 | Managed::kMethodVirtual | Managed::kMethodAbstract;

// The result points into the class record itself, so nothing is allocated and the caller must not
// free it.
Managed::TypeRecord* TypeOfClass(Managed::ClassRecord* klass)
{
    return &klass->m_Type;
}

// Calls ClassOf, so it may run only once the EquippingModel class is built; registration therefore
// calls it after Done.
EquippingModel* NewModel(const char* name, int32_t value)
{
    auto* model = static_cast<EquippingModel*>(Managed::ObjectNew(Managed::ClassOf<EquippingModel>()));
    model->name = Managed::StringNew(name);
    model->value = value;
    return model;
}

// The JSON constructor of the record's class, for Clone.
int32_t CallBalanceSlot(VirtualItem* self, const Managed::MethodRecord* slot, void** args)
{
    // The slot returns a boxed int32. The args array holds the addresses of the values, which must
    // stay alive until the call returns.
    return Managed::UnboxAs<int32_t>(Internal::CallVirtual(self, slot, args));
}

// The purchased event, run by StoreEvents::RunLater: the event text it hands on.
struct PurchasedEventLater : Managed::ObjectHeader
{
    // Carries the finished event text from the purchase to the delayed call, so Run needs neither
    // the item nor the payload.
    Managed::StringObject* m_Text = nullptr;

    void Run()
    {
        // Looked up again here, because the instance checked at the time of the purchase may be
        // gone once the delay has passed.
        if (StoreEvents::Instance == nullptr)
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
        StoreEvents::Instance->onItemPurchased(m_Text, true);
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // BuySlot finds the method by the text "Run", so the registered name and that lookup must
        // change together.
        ClassBuilder<PurchasedEventLater>(kGameAssemblyFileName, Internal::kStoreNamespace,
                                          "PurchasedEventLater", nullptr, kTypeAttrSealed)
            .Field("m_Text", &PurchasedEventLater::m_Text)
            .Method<&PurchasedEventLater::Run>("Run")
            .Done();
    }
};

// Makes a new entity of exactly the given class from a record. Clone relies on it, so a new
// concrete item class needs a branch here before it can be cloned.
KestroEntity* NewOfClass(const Managed::ClassRecord* klass, const JSONObject& record)
{
    using Managed::ClassOf;
    // The classes are compared by identity, not by inheritance: a class derived from one of those
    // listed matches no branch and ends in the NotSupportedException.
    if (klass == ClassOf<VirtualCurrency>())
        return VirtualCurrency::FromJSON(record);
    if (klass == ClassOf<SingleUseVG>())
        return SingleUseVG::FromJSON(record);
    if (klass == ClassOf<SingleUsePackVG>())
        return SingleUsePackVG::FromJSON(record);
    if (klass == ClassOf<LifetimeVG>())
        return LifetimeVG::FromJSON(record);
    if (klass == ClassOf<EquippableVG>())
        return EquippableVG::FromJSON(record);
    if (klass == ClassOf<UpgradeVG>())
        return UpgradeVG::FromJSON(record);
    const std::string message = std::string("No JSON constructor for ") + klass->m_Name + ".";
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NotSupportedException, message.c_str()));
}
} // namespace

// --- EquippingModel ------------------------------------------------------------------------------

EquippingModel* EquippingModel::Local()
{
    // Called for its effect: registration creates the three instances, and LOCAL would still be
    // null without it. The two accessors below depend on this in the same way.
    Managed::ClassOf<EquippingModel>();
    return LOCAL;
}

EquippingModel* EquippingModel::Category()
{
    Managed::ClassOf<EquippingModel>();
    return CATEGORY;
}

EquippingModel* EquippingModel::Global()
{
    Managed::ClassOf<EquippingModel>();
    return GLOBAL;
}

void EquippingModel::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t staticReadOnly = kFieldPublic | kFieldInitOnly;
    ClassBuilder<EquippingModel>(kGameAssemblyFileName, Internal::kStoreNamespace, "EquippingModel", nullptr,
                                 kTypeAttrPublic | kTypeAttrSealed)
        .Field("name", &EquippingModel::name, kFieldPrivate | kFieldInitOnly)
        .Field("value", &EquippingModel::value, kFieldPrivate | kFieldInitOnly)
        .StaticField("LOCAL", &EquippingModel::LOCAL, staticReadOnly)
        .StaticField("CATEGORY", &EquippingModel::CATEGORY, staticReadOnly)
        .StaticField("GLOBAL", &EquippingModel::GLOBAL, staticReadOnly)
        .Method<&EquippingModel::ToString>("ToString", kItemVirtual)
        .Method<&EquippingModel::toInt>("toInt")
        .Done();
    // Created once, after the class exists. Since models are compared by identity, a second
    // instance with the same name and value would not count as equal to these.
    LOCAL = NewModel("local", 0);
    CATEGORY = NewModel("category", 1);
    GLOBAL = NewModel("global", 2);
}

// --- KestroEntity --------------------------------------------------------------------------------

std::string KestroEntity::ID() const
{
    return ToUTF8(_id);
}

// Sets the three entity fields for items made in code. A null name or description becomes an empty
// string, while a null id is kept as it is and later makes WriteEntity refuse the item.
void KestroEntity::InitEntity(Managed::StringObject* id, Managed::StringObject* name,
                              Managed::StringObject* description)
{
    _id = id;
    Name = name != nullptr ? name : Managed::StringNew("");
    Description = description != nullptr ? description : Managed::StringNew("");
}

void KestroEntity::ReadEntity(const JSONObject& record)
{
    // Without an id the method logs and returns before it sets a field, so a newly made entity
    // keeps a null name, description and id. The caller gets no exception and still receives the
    // object.
    if (!record.HasField(Doc::kItemId))
    {
        KestroUtils::LogError(TAG, "This is BAD! We don't have ID in the given JSONObject. Stopping here. JSON: " +
                                       record.Print());
        return;
    }
    Name = NewString(Internal::OptionalString(record, Doc::kName));
    Description = NewString(Internal::OptionalString(record, Doc::kDescription));
    _id = NewString(Internal::RequiredString(record, Doc::kItemId));
}

// Fills the record with the entity fields, or returns false and leaves it untouched when the id is
// null or empty.
bool KestroEntity::WriteEntity(JSONObject& record)
{
    if (Internal::IsNullOrEmpty(_id))
    {
        KestroUtils::LogError(TAG, "This is BAD! We don't have ID in the this KestroEntity. Stopping here.");
        return false;
    }
    record = JSONObject::NewObject();
    record.SetField(Doc::kName, ToUTF8(Name));
    record.SetField(Doc::kDescription, ToUTF8(Description));
    record.SetField(Doc::kItemId, ToUTF8(_id));
    // The class name is taken from the object's runtime class, so the record tells which kind of
    // item it describes.
    record.SetField(Doc::kClassName, KestroUtils::GetClassName(this));
    return true;
}

bool KestroEntity::Equals(Managed::ObjectHeader* other)
{
    // Null and objects of another runtime class are unequal. The class check also makes the cast
    // below valid.
    if (other == nullptr || Managed::ObjectGetClass(other) != Managed::ObjectGetClass(this))
        return false;
    return Managed::StringEquals(static_cast<KestroEntity*>(other)->_id, _id);
}

int32_t KestroEntity::GetHashCode()
{
    // Built from the id alone, so it agrees with Equals: equal ids give equal hashes. An entity
    // without an id hashes to 0, and changing the id changes the hash, which matters while the
    // entity is a key in a hash table.
    return _id != nullptr ? Managed::ObjectGetHashCode(_id) : 0;
}

// The base body of the slot. The argument is the address of a JSONObject owned by the caller,
// which must outlive the call.
void KestroEntity::toJSONObject(void* outRecord)
{
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    // Reset to null first, so a refused write leaves a null record that overrides and callers can
    // test for, not old content.
    record = JSONObject();
    WriteEntity(record);
}

JSONObject KestroEntity::ToJSON()
{
    Managed::ClassOf<KestroEntity>();
    JSONObject record;
    // The slot takes an address by value, and value arguments are passed by pointer. Hence the two
    // levels: args holds the address of the variable that holds the address of the record.
    void* address = &record;
    void* args[] = {&address};
    Internal::CallVirtual(this, s_ToJSONObjectSlot, args);
    return record;
}

// Copies by way of JSON, so the clone has just what toJSONObject writes. For a good with id "a"
// cloned as "b", the record is written with "a", its id is replaced by "b", and the JSON
// constructor builds a separate object with a purchase type of its own. Nothing here registers the
// clone with StoreInfo.
KestroEntity* KestroEntity::Clone(Managed::StringObject* newId)
{
    JSONObject record = ToJSON();
    record.SetField(Doc::kItemId, ToUTF8(newId));
    return NewOfClass(Managed::ObjectGetClass(this), record);
}

bool KestroEntity::op_Equality(KestroEntity* a, KestroEntity* b)
{
    // Also covers two null pointers, which count as equal; after this line a single null means
    // unequal.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    // Unlike Equals, this doesn't compare classes: a currency and a good that share the id "x" are
    // equal here but not through Equals.
    return Managed::StringEquals(a->_id, b->_id);
}

void KestroEntity::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The suffix `1 is the .NET way of naming a generic type with one type parameter.
    // VirtualItem's registration fills in that argument once its own record exists.
    ClassRecord* record =
        ClassBuilder<KestroEntity>(kGameAssemblyFileName, Internal::kStoreNamespace, "KestroEntity`1", nullptr,
                                   kTypeAttrPublic | kTypeAttrAbstract)
            .Field("Name", &KestroEntity::Name)
            .Field("Description", &KestroEntity::Description)
            .Field("_id", &KestroEntity::_id, kFieldFamily)
            .Method<&KestroEntity::get_ID>("get_ID")
            .Method<&KestroEntity::Equals>("Equals", kItemVirtual)
            .Method<&KestroEntity::GetHashCode>("GetHashCode", kItemVirtual)
            .Method<&KestroEntity::toJSONObject>("toJSONObject", kItemVirtual)
            .Method<&KestroEntity::Clone>("Clone", kItemVirtual)
            .Method<&KestroEntity::op_Equality>("op_Equality", s)
            .Method<&KestroEntity::op_Inequality>("op_Inequality", s)
            .Done();
    s_ToJSONObjectSlot = Internal::DeclaredMethod(record, "toJSONObject");
}

// --- VirtualItem ---------------------------------------------------------------------------------

bool VirtualItem::Equals(Managed::ObjectHeader* other)
{
    // Exactly the same runtime class: a currency and a good with one id differ.
    if (other == nullptr || Managed::ObjectGetClass(other) != Managed::ObjectGetClass(this))
        return false;
    return Managed::StringEquals(static_cast<VirtualItem*>(other)->_id, _id);
}

int32_t VirtualItem::GetHashCode()
{
    return _id != nullptr ? Managed::ObjectGetHashCode(_id) : 0;
}

// Works for any kind of item: the override of the runtime class decides what giving means and
// which number comes back.
int32_t VirtualItem::Give(int32_t amount, bool notify)
{
    Managed::ClassOf<VirtualItem>();
    void* args[] = {&amount, &notify};
    return CallBalanceSlot(this, s_ItemGiveSlot, args);
}

int32_t VirtualItem::Take(int32_t amount, bool notify)
{
    Managed::ClassOf<VirtualItem>();
    // Both arguments are value types, so their addresses are passed, in the order of the managed
    // signature: int32, then boolean.
    void* args[] = {&amount, &notify};
    return CallBalanceSlot(this, s_ItemTakeSlot, args);
}

// Sets the balance to the given value instead of changing it by an amount.
int32_t VirtualItem::ResetBalance(int32_t balance, bool notify)
{
    Managed::ClassOf<VirtualItem>();
    void* args[] = {&balance, &notify};
    return CallBalanceSlot(this, s_ItemResetBalanceSlot, args);
}

int32_t VirtualItem::GetBalance()
{
    Managed::ClassOf<VirtualItem>();
    // The slot takes no parameters, so a null argument array is enough.
    return CallBalanceSlot(this, s_ItemGetBalanceSlot, nullptr);
}

void VirtualItem::Save(bool saveToDB)
{
    StoreInfo::Save(this, saveToDB);
}

void VirtualItem::RegisterManagedClass()
{
    using namespace Managed;
    // The parent has to be registered first, since its record is handed to the builder below.
    ClassRecord* entity = ClassOf<KestroEntity>();
    ClassRecord* int32 = Corlib().m_Int32;
    ClassRecord* boolean = Corlib().m_Boolean;
    ClassRecord* record =
        ClassBuilder<VirtualItem>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualItem", entity,
                                  kTypeAttrPublic | kTypeAttrAbstract)
            .Method<&VirtualItem::get_ItemId>("get_ItemId")
            .Method<&VirtualItem::set_ItemId>("set_ItemId")
            .MethodDeclaration("Give", kItemAbstract, false, {TypeOfClass(int32), TypeOfClass(boolean)}, TypeOfClass(int32))
            .MethodDeclaration("Take", kItemAbstract, false, {TypeOfClass(int32), TypeOfClass(boolean)}, TypeOfClass(int32))
            .MethodDeclaration("ResetBalance", kItemAbstract, false, {TypeOfClass(int32), TypeOfClass(boolean)},
                               TypeOfClass(int32))
            .MethodDeclaration("GetBalance", kItemAbstract, false, {}, TypeOfClass(int32))
            .Method<&VirtualItem::Equals>("Equals", kItemVirtual)
            .Method<&VirtualItem::GetHashCode>("GetHashCode", kItemVirtual)
            .Method<&VirtualItem::GiveNotifying>("Give")
            .Method<&VirtualItem::TakeNotifying>("Take")
            .Method<&VirtualItem::ResetBalanceNotifying>("ResetBalance")
            .Method<&VirtualItem::Save>("Save")
            .Done();
    // The declarations come first under their names.
    s_ItemGiveSlot = Internal::DeclaredMethod(record, "Give");
    s_ItemTakeSlot = Internal::DeclaredMethod(record, "Take");
    s_ItemResetBalanceSlot = Internal::DeclaredMethod(record, "ResetBalance");
    s_ItemGetBalanceSlot = Internal::DeclaredMethod(record, "GetBalance");
    // The entity's one closed form.
    entity->m_GenericArguments = {record};
}

// --- VirtualCurrency -----------------------------------------------------------------------------

VirtualCurrency* VirtualCurrency::New(Managed::StringObject* name, Managed::StringObject* description,
                                      Managed::StringObject* itemId)
{
    auto* currency = static_cast<VirtualCurrency*>(Managed::ObjectNew(Managed::ClassOf<VirtualCurrency>()));
    // The order differs from New's own parameters: InitEntity takes the id first. All three are
    // strings, so a swap would still compile.
    currency->InitEntity(itemId, name, description);
    return currency;
}

VirtualCurrency* VirtualCurrency::FromJSON(const JSONObject& record)
{
    auto* currency = static_cast<VirtualCurrency*>(Managed::ObjectNew(Managed::ClassOf<VirtualCurrency>()));
    currency->ReadEntity(record);
    return currency;
}

// This and the next three bodies are what Give, Take, ResetBalance and GetBalance reach for a
// currency. The object passes itself as the key and keeps no balance of its own.
int32_t VirtualCurrency::GiveSlot(int32_t amount, bool notify)
{
    return VirtualCurrencyStorage::Add(this, amount, notify);
}

int32_t VirtualCurrency::TakeSlot(int32_t amount, bool notify)
{
    return VirtualCurrencyStorage::Remove(this, amount, notify);
}

int32_t VirtualCurrency::ResetBalanceSlot(int32_t balance, bool notify)
{
    return VirtualCurrencyStorage::SetBalance(this, balance, notify);
}

int32_t VirtualCurrency::GetBalanceSlot()
{
    return VirtualCurrencyStorage::GetBalance(this);
}

void VirtualCurrency::RegisterManagedClass()
{
    using namespace Managed;
    // The *Slot methods are registered under the plain names with the virtual flag, which makes
    // them the overrides of VirtualItem's abstract declarations. Under their C++ names they would
    // not be found by the dispatch.
    ClassBuilder<VirtualCurrency>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualCurrency",
                                  ClassOf<VirtualItem>())
        .Method<&VirtualCurrency::GiveSlot>("Give", kItemVirtual)
        .Method<&VirtualCurrency::TakeSlot>("Take", kItemVirtual)
        .Method<&VirtualCurrency::ResetBalanceSlot>("ResetBalance", kItemVirtual)
        .Method<&VirtualCurrency::GetBalanceSlot>("GetBalance", kItemVirtual)
        .Done();
}

// --- Purchase types ------------------------------------------------------------------------------

void PurchaseType::Buy(Managed::StringObject* payload)
{
    Managed::ClassOf<PurchaseType>();
    // A managed reference goes into the array directly, unlike the value arguments of Give and
    // Take, which go in by address.
    void* args[] = {payload};
    Internal::CallVirtual(this, s_ItemBuySlot, args);
}

bool PurchaseType::CanAfford()
{
    Managed::ClassOf<PurchaseType>();
    return Managed::UnboxAs<bool>(Internal::CallVirtual(this, s_ItemCanAffordSlot, nullptr));
}

void PurchaseType::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<PurchaseType>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchaseType", nullptr,
                               kTypeAttrPublic | kTypeAttrAbstract)
        .Field("AssociatedItem", &PurchaseType::AssociatedItem)
        .MethodDeclaration("Buy", kItemAbstract, false, {TypeOfClass(Corlib().m_String)}, TypeOfClass(Corlib().m_Void))
        .MethodDeclaration("CanAfford", kItemAbstract, false, {}, TypeOfClass(Corlib().m_Boolean))
        .Done();
    // Kept for Buy and CanAfford above, which dispatch through these two records.
    s_ItemBuySlot = Internal::DeclaredMethod(record, "Buy");
    s_ItemCanAffordSlot = Internal::DeclaredMethod(record, "CanAfford");
}

// The result has no AssociatedItem yet. BuySlot and CanAffordSlot read that item's name, so the
// purchase type must first be attached to an item by InitPurchasable or ReadPurchasable.
PurchaseWithVirtualItem* PurchaseWithVirtualItem::New(Managed::StringObject* targetItemId, int32_t amount)
{
    auto* purchase =
        static_cast<PurchaseWithVirtualItem*>(Managed::ObjectNew(Managed::ClassOf<PurchaseWithVirtualItem>()));
    purchase->TargetItemId = targetItemId;
    purchase->Amount = amount;
    return purchase;
}

VirtualItem* PurchaseWithVirtualItem::getTargetVirtualItem()
{
    // Looked up by id at each call instead of being kept as a pointer, so a target that was
    // replaced in the catalogue is found in its current form.
    VirtualItem* target = Internal::FindItemOrNull(ToUTF8(TargetItemId));
    if (target == nullptr)
        KestroUtils::LogError(TAG, "Target virtual item doesn't exist !");
    return target;
}

bool PurchaseWithVirtualItem::checkTargetBalance(VirtualItem* item)
{
    // An exact match is enough: with Amount 50, a balance of 50 passes and 49 does not.
    return item->GetBalance() >= Amount;
}

// Runs the purchase in a fixed order: find the target, announce the start, check the funds, take
// the price, give the item, schedule the purchased event. With Amount 30 and a target balance of
// 100, the check passes, Take is asked for 30 and Give for 1.
void PurchaseWithVirtualItem::BuySlot(Managed::StringObject* payload)
{
    const std::string itemId = Internal::ItemIdOf(AssociatedItem);
    KestroUtils::LogDebug(TAG, "Trying to buy a " + ToUTF8(AssociatedItem->Name) + " with " + std::to_string(Amount) +
                                   " pieces of " + ToUTF8(TargetItemId));
    VirtualItem* target = getTargetVirtualItem();
    // An unknown target ends the purchase with just the logged error: no event is raised, no
    // balance changes and the caller sees no exception.
    if (target == nullptr)
        return;

    JSONObject started = JSONObject::NewObject();
    started.SetField("itemId", itemId);
    // Checked before a balance is touched, so a missing StoreEvents object stops the purchase
    // while nothing has been taken.
    if (StoreEvents::Instance == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    // Sent before the funds check, so listeners can see a start that no purchased event follows.
    StoreEvents::Instance->onItemPurchaseStarted(NewString(started.Print()), true);

    // Raised before Take, so a purchase that fails for lack of funds leaves both balances as they
    // were. The exception carries the id of the target, not of the item being bought.
    if (!checkTargetBalance(target))
        Managed::Raise(InsufficientFundsException::New(ToUTF8(TargetItemId)));
    // The price is taken first: if Take raises, the exception leaves the method and the item is
    // not given.
    target->Take(Amount, true);
    AssociatedItem->Give(1, true);

    // Unlike the start event, this one also carries the caller's payload, which lets a listener
    // match it to the request.
    JSONObject purchased = JSONObject::NewObject();
    purchased.SetField("itemId", itemId);
    purchased.SetField("payload", ToUTF8(payload));
    auto* later = static_cast<PurchasedEventLater*>(Managed::ObjectNewConstructed(Managed::ClassOf<PurchasedEventLater>()));
    later->m_Text = NewString(purchased.Print());
    // The delegate is bound to the carrier object, so the text travels with it until Run is
    // called.
    auto* run = static_cast<RunLaterDelegate*>(
        Managed::DelegateNew(Managed::ClassOf<RunLaterDelegate>(), later,
                             Internal::DeclaredMethod(Managed::ClassOf<PurchasedEventLater>(), "Run")));
    // Queued after both balance changes have been requested, so the event follows them instead of
    // being raised inside the purchase.
    StoreEvents::Instance->RunLater(run);
}

bool PurchaseWithVirtualItem::CanAffordSlot()
{
    KestroUtils::LogDebug(TAG, "Checking affordability of " + ToUTF8(AssociatedItem->Name) + " with " +
                                   std::to_string(Amount) + " pieces of " + ToUTF8(TargetItemId));
    VirtualItem* target = getTargetVirtualItem();
    // An unknown target means not affordable, without an exception. The test is the one BuySlot
    // uses, and no balance is changed.
    return target != nullptr && checkTargetBalance(target);
}

void PurchaseWithVirtualItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PurchaseWithVirtualItem>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchaseWithVirtualItem",
                                          ClassOf<PurchaseType>())
        .Field("TargetItemId", &PurchaseWithVirtualItem::TargetItemId)
        .Field("Amount", &PurchaseWithVirtualItem::Amount)
        .Method<&PurchaseWithVirtualItem::BuySlot>("Buy", kItemVirtual)
        .Method<&PurchaseWithVirtualItem::CanAffordSlot>("CanAfford", kItemVirtual)
        .Method<&PurchaseWithVirtualItem::getTargetVirtualItem>("getTargetVirtualItem", kMethodPrivate)
        .Method<&PurchaseWithVirtualItem::checkTargetBalance>("checkTargetBalance", kMethodPrivate)
        .Done();
}

// --- PurchasableVirtualItem ----------------------------------------------------------------------

void PurchasableVirtualItem::InitPurchasable(Managed::StringObject* name, Managed::StringObject* description,
                                             Managed::StringObject* itemId, KestroKit::PurchaseType* purchaseType)
{
    InitEntity(itemId, name, description);
    m_PurchaseType = purchaseType;
    // Points the purchase type back at this item, since BuySlot gives whatever AssociatedItem
    // names. There is one such pointer, so a purchase type object shared by two items would serve
    // the one attached last.
    if (purchaseType != nullptr)
        purchaseType->AssociatedItem = this;
}

void PurchasableVirtualItem::ReadPurchasable(const JSONObject& record)
{
    // A reference into the caller's record, not a copy; it is valid while that record lives and
    // stays unchanged.
    const JSONObject& purchasable = Internal::RequiredObject(record, Doc::kPurchasableItem);
    const std::string kind = Internal::RequiredString(purchasable, Doc::kPurchaseType);
    if (kind == Doc::kPurchaseTypeVirtualItem)
    {
        const std::string target = Internal::RequiredString(purchasable, Doc::kPviItemId);
        // The JSON number is rounded to a whole amount, because prices are held as int32.
        const int32_t amount = Internal::RequiredRoundedNumber(purchasable, Doc::kPviAmount);
        m_PurchaseType = PurchaseWithVirtualItem::New(NewString(target), amount);
    }
    else
        KestroUtils::LogError(TAG, "Couldn't determine what type of class is the given purchaseType.");
    // Null when the kind was not recognised. The item is then still created, but its CanAfford
    // raises, and so does Buy once canBuy has said yes.
    if (m_PurchaseType != nullptr)
        m_PurchaseType->AssociatedItem = this;
}

void PurchasableVirtualItem::toJSONObject(void* outRecord)
{
    // Calls the base body directly to write the shared fields. Going through the slot would lead
    // back to this override.
    KestroEntity::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    // The base leaves a null record when the item has no id, and the purchase data is then left
    // out as well.
    if (record.IsNull())
        return;
    try
    {
        JSONObject purchasable = JSONObject::NewObject();
        // The runtime type is tested before the cast below. With no purchase type, the purchasable
        // field is still written, as an empty object.
        if (m_PurchaseType != nullptr &&
            Managed::ObjectIsInstance(m_PurchaseType, Managed::ClassOf<PurchaseWithVirtualItem>()) != nullptr)
        {
            auto* withItem = static_cast<PurchaseWithVirtualItem*>(m_PurchaseType);
            purchasable.SetField(Doc::kPurchaseType, Doc::kPurchaseTypeVirtualItem);
            purchasable.SetField(Doc::kPviItemId, ToUTF8(withItem->TargetItemId));
            purchasable.SetField(Doc::kPviAmount, withItem->Amount);
        }
        record.SetField(Doc::kPurchasableItem, std::move(purchasable));
    }
    catch (const Managed::ManagedException& error)
    {
        // A managed exception is logged and goes no further, so the caller keeps the entity fields
        // already in the record. The exception object may be null, in which case the message stays
        // empty.
        std::string message;
        if (Managed::ExceptionObject* exception = error.Get(); exception != nullptr)
            message = ToUTF8(exception->m_Message);
        KestroUtils::LogError(TAG, "An error occurred while generating JSON object. " + message);
    }
}

bool PurchasableVirtualItem::canBuy()
{
    // The slot record is stored by this class's registration, so that has to have run before the
    // call.
    Managed::ClassOf<PurchasableVirtualItem>();
    return Managed::UnboxAs<bool>(Internal::CallVirtual(this, s_ItemCanBuySlot, nullptr));
}

bool PurchasableVirtualItem::CanAfford()
{
    // Raises a managed exception that script code can catch, instead of following a null pointer.
    if (m_PurchaseType == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    return m_PurchaseType->CanAfford();
}

void PurchasableVirtualItem::Buy(Managed::StringObject* payload)
{
    // Asked before the purchase type is looked at, so an item that can't be bought returns quietly
    // even when it has no purchase type. No event is raised in that case.
    if (!canBuy())
        return;
    if (m_PurchaseType == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    // Null becomes an empty string here, so the purchase type gets a string object whenever the
    // call comes through this method.
    m_PurchaseType->Buy(payload != nullptr ? payload : NewString(""));
}

void PurchasableVirtualItem::Buy(const std::string& payload)
{
    // Converts the text and joins the managed overload. The default argument in the header makes
    // Buy() a purchase with an empty payload.
    Buy(NewString(payload));
}

void PurchasableVirtualItem::RegisterManagedClass()
{
    using namespace Managed;
    using BuyWithText = void (PurchasableVirtualItem::*)(Managed::StringObject*);
    // Buy is overloaded in C++, so the cast to BuyWithText picks the managed string version as the
    // one scripts see.
    ClassRecord* record = ClassBuilder<PurchasableVirtualItem>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchasableVirtualItem",
                                         ClassOf<VirtualItem>(), kTypeAttrPublic | kTypeAttrAbstract)
        .Field("PurchaseType", &PurchasableVirtualItem::m_PurchaseType)
        .MethodDeclaration("canBuy", kProtectedAbstract, false, {}, TypeOfClass(Corlib().m_Boolean))
        .Method<&PurchasableVirtualItem::toJSONObject>("toJSONObject", kItemVirtual)
        .Method<&PurchasableVirtualItem::CanAfford>("CanAfford")
        .Method<static_cast<BuyWithText>(&PurchasableVirtualItem::Buy)>("Buy")
        .Done();
    // canBuy is only declared here; each concrete good supplies the rule that Buy asks through
    // this record.
    s_ItemCanBuySlot = Internal::DeclaredMethod(record, "canBuy");
}
} // namespace KestroKit
