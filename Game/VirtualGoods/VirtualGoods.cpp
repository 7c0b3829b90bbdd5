#include "Game/VirtualGoods/VirtualGoods.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

namespace KestroKit
{
namespace Doc = CatalogueDocument;
using Internal::NewString;
using Internal::ToUTF8;

namespace
{
constexpr uint16_t kGoodVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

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

// "" for none or empty.
std::string TextOrEmpty(const Managed::StringObject* text)
{
    return ToUTF8(text);
}
} // namespace

// --- VirtualGood ---------------------------------------------------------------------------------

void VirtualGood::ReadEntityForGood(const JSONObject& record)
{
    ReadEntity(record);
    ReadPurchasable(record);
}

void VirtualGood::InitGood(Managed::StringObject* name, Managed::StringObject* description,
                           Managed::StringObject* itemId, PurchaseType* purchaseType)
{
    InitPurchasable(name, description, itemId, purchaseType);
}

void VirtualGood::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<VirtualGood>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualGood",
                              ClassOf<PurchasableVirtualItem>(), kTypeAttrPublic | kTypeAttrAbstract)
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
        .Done();
}

// --- SingleUsePackVG -----------------------------------------------------------------------------

SingleUsePackVG* SingleUsePackVG::New(Managed::StringObject* goodItemId, int32_t amount, Managed::StringObject* name,
                                      Managed::StringObject* description, Managed::StringObject* itemId,
                                      PurchaseType* purchaseType)
{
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
    pack->GoodAmount = Internal::RequiredRoundedNumber(record, Doc::kGoodAmount);
    return pack;
}

void SingleUsePackVG::toJSONObject(void* outRecord)
{
    PurchasableVirtualItem::toJSONObject(outRecord);
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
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
        .Done();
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
        .Done();
}

// --- EquippableVG --------------------------------------------------------------------------------

EquippableVG* EquippableVG::New(EquippingModel* equippingModel, Managed::StringObject* name,
                                Managed::StringObject* description, Managed::StringObject* itemId,
                                PurchaseType* purchaseType)
{
    EquippableVG* good = NewGood<EquippableVG>();
    good->InitGood(name, description, itemId, purchaseType);
    good->Equipping = equippingModel;
    return good;
}

EquippableVG* EquippableVG::FromJSON(const JSONObject& record)
{
    EquippableVG* good = GoodFromJSON<EquippableVG>(record);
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
    EquippingModel* model = Equipping != nullptr ? Equipping : EquippingModel::Category();
    record.SetField(Doc::kEquipping, ToUTF8(model->name));
}

void EquippableVG::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<EquippableVG>(kGameAssemblyFileName, Internal::kStoreNamespace, "EquippableVG", ClassOf<LifetimeVG>())
        .Field("Equipping", &EquippableVG::Equipping)
        .Method<&EquippableVG::toJSONObject>("toJSONObject", kGoodVirtual)
        .Done();
}

// --- UpgradeVG -----------------------------------------------------------------------------------

UpgradeVG* UpgradeVG::New(Managed::StringObject* goodItemId, Managed::StringObject* nextItemId,
                          Managed::StringObject* prevItemId, Managed::StringObject* name,
                          Managed::StringObject* description, Managed::StringObject* itemId, PurchaseType* purchaseType)
{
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
        .Done();
}
} // namespace KestroKit
