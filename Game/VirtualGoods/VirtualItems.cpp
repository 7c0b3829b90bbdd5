#include "Game/VirtualGoods/VirtualItems.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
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
const Managed::MethodRecord* s_ToJSONObjectSlot = nullptr;

constexpr uint16_t kItemVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint16_t kItemAbstract = Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;
// Protected (the family access bits), virtual and abstract.
constexpr uint16_t kProtectedAbstract = 0x4 | Managed::kMethodVirtual | Managed::kMethodAbstract;

Managed::TypeRecord* TypeOfClass(Managed::ClassRecord* klass)
{
    return &klass->m_Type;
}

EquippingModel* NewModel(const char* name, int32_t value)
{
    auto* model = static_cast<EquippingModel*>(Managed::ObjectNew(Managed::ClassOf<EquippingModel>()));
    model->name = Managed::StringNew(name);
    model->value = value;
    return model;
}

// The JSON constructor of the record's class, for Clone.
KestroEntity* NewOfClass(const Managed::ClassRecord* klass, const JSONObject& record)
{
    using Managed::ClassOf;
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
    LOCAL = NewModel("local", 0);
    CATEGORY = NewModel("category", 1);
    GLOBAL = NewModel("global", 2);
}

// --- KestroEntity --------------------------------------------------------------------------------

std::string KestroEntity::ID() const
{
    return ToUTF8(_id);
}

void KestroEntity::InitEntity(Managed::StringObject* id, Managed::StringObject* name,
                              Managed::StringObject* description)
{
    _id = id;
    Name = name != nullptr ? name : Managed::StringNew("");
    Description = description != nullptr ? description : Managed::StringNew("");
}

void KestroEntity::ReadEntity(const JSONObject& record)
{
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
    record.SetField(Doc::kClassName, KestroUtils::GetClassName(this));
    return true;
}

bool KestroEntity::Equals(Managed::ObjectHeader* other)
{
    if (other == nullptr || Managed::ObjectGetClass(other) != Managed::ObjectGetClass(this))
        return false;
    return Managed::StringEquals(static_cast<KestroEntity*>(other)->_id, _id);
}

int32_t KestroEntity::GetHashCode()
{
    return _id != nullptr ? Managed::ObjectGetHashCode(_id) : 0;
}

void KestroEntity::toJSONObject(void* outRecord)
{
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    record = JSONObject();
    WriteEntity(record);
}

JSONObject KestroEntity::ToJSON()
{
    Managed::ClassOf<KestroEntity>();
    JSONObject record;
    void* address = &record;
    void* args[] = {&address};
    Internal::CallVirtual(this, s_ToJSONObjectSlot, args);
    return record;
}

KestroEntity* KestroEntity::Clone(Managed::StringObject* newId)
{
    JSONObject record = ToJSON();
    record.SetField(Doc::kItemId, ToUTF8(newId));
    return NewOfClass(Managed::ObjectGetClass(this), record);
}

bool KestroEntity::op_Equality(KestroEntity* a, KestroEntity* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return Managed::StringEquals(a->_id, b->_id);
}

void KestroEntity::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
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

void VirtualItem::RegisterManagedClass()
{
    using namespace Managed;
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
            .Done();
    // The entity's one closed form.
    entity->m_GenericArguments = {record};
}

// --- VirtualCurrency -----------------------------------------------------------------------------

VirtualCurrency* VirtualCurrency::New(Managed::StringObject* name, Managed::StringObject* description,
                                      Managed::StringObject* itemId)
{
    auto* currency = static_cast<VirtualCurrency*>(Managed::ObjectNew(Managed::ClassOf<VirtualCurrency>()));
    currency->InitEntity(itemId, name, description);
    return currency;
}

VirtualCurrency* VirtualCurrency::FromJSON(const JSONObject& record)
{
    auto* currency = static_cast<VirtualCurrency*>(Managed::ObjectNew(Managed::ClassOf<VirtualCurrency>()));
    currency->ReadEntity(record);
    return currency;
}

void VirtualCurrency::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<VirtualCurrency>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualCurrency",
                                  ClassOf<VirtualItem>())
        .Done();
}

// --- Purchase types ------------------------------------------------------------------------------

void PurchaseType::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PurchaseType>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchaseType", nullptr,
                               kTypeAttrPublic | kTypeAttrAbstract)
        .Field("AssociatedItem", &PurchaseType::AssociatedItem)
        .MethodDeclaration("Buy", kItemAbstract, false, {TypeOfClass(Corlib().m_String)}, TypeOfClass(Corlib().m_Void))
        .MethodDeclaration("CanAfford", kItemAbstract, false, {}, TypeOfClass(Corlib().m_Boolean))
        .Done();
}

PurchaseWithVirtualItem* PurchaseWithVirtualItem::New(Managed::StringObject* targetItemId, int32_t amount)
{
    auto* purchase =
        static_cast<PurchaseWithVirtualItem*>(Managed::ObjectNew(Managed::ClassOf<PurchaseWithVirtualItem>()));
    purchase->TargetItemId = targetItemId;
    purchase->Amount = amount;
    return purchase;
}

void PurchaseWithVirtualItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PurchaseWithVirtualItem>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchaseWithVirtualItem",
                                          ClassOf<PurchaseType>())
        .Field("TargetItemId", &PurchaseWithVirtualItem::TargetItemId)
        .Field("Amount", &PurchaseWithVirtualItem::Amount)
        .Done();
}

// --- PurchasableVirtualItem ----------------------------------------------------------------------

void PurchasableVirtualItem::InitPurchasable(Managed::StringObject* name, Managed::StringObject* description,
                                             Managed::StringObject* itemId, KestroKit::PurchaseType* purchaseType)
{
    InitEntity(itemId, name, description);
    m_PurchaseType = purchaseType;
    if (purchaseType != nullptr)
        purchaseType->AssociatedItem = this;
}

void PurchasableVirtualItem::ReadPurchasable(const JSONObject& record)
{
    const JSONObject& purchasable = Internal::RequiredObject(record, Doc::kPurchasableItem);
    const std::string kind = Internal::RequiredString(purchasable, Doc::kPurchaseType);
    if (kind == Doc::kPurchaseTypeVirtualItem)
    {
        const std::string target = Internal::RequiredString(purchasable, Doc::kPviItemId);
        const int32_t amount = Internal::RequiredRoundedNumber(purchasable, Doc::kPviAmount);
        m_PurchaseType = PurchaseWithVirtualItem::New(NewString(target), amount);
    }
    else
        KestroUtils::LogError(TAG, "Couldn't determine what type of class is the given purchaseType.");
    if (m_PurchaseType != nullptr)
        m_PurchaseType->AssociatedItem = this;
}

void PurchasableVirtualItem::toJSONObject(void* outRecord)
{
    KestroEntity::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    if (record.IsNull())
        return;
    try
    {
        JSONObject purchasable = JSONObject::NewObject();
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
        std::string message;
        if (Managed::ExceptionObject* exception = error.Get(); exception != nullptr)
            message = ToUTF8(exception->m_Message);
        KestroUtils::LogError(TAG, "An error occurred while generating JSON object. " + message);
    }
}

void PurchasableVirtualItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<PurchasableVirtualItem>(kGameAssemblyFileName, Internal::kStoreNamespace, "PurchasableVirtualItem",
                                         ClassOf<VirtualItem>(), kTypeAttrPublic | kTypeAttrAbstract)
        .Field("PurchaseType", &PurchasableVirtualItem::m_PurchaseType)
        .MethodDeclaration("canBuy", kProtectedAbstract, false, {}, TypeOfClass(Corlib().m_Boolean))
        .Method<&PurchasableVirtualItem::toJSONObject>("toJSONObject", kItemVirtual)
        .Done();
}
} // namespace KestroKit
