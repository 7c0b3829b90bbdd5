/*
 * Builds category objects from managed values, plain texts or a catalogue record, and writes them
 * back as a record. The ways of building share one New that makes sure an id list exists. GoodIds
 * turns that list into plain strings, both for toJSONObject and for outside users such as
 * EquippableVG::Equip.
 */
#include "Game/VirtualGoods/VirtualCategory.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace KestroKit
{
namespace Doc = CatalogueDocument;

namespace
{
Managed::List<Managed::StringObject*>* NewIdList(int capacity)
{
    return static_cast<Managed::List<Managed::StringObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::StringObject*>>(), capacity));
}
} // namespace

VirtualCategory* VirtualCategory::New(Managed::StringObject* name, Managed::List<Managed::StringObject*>* goodItemIds)
{
    auto* category = static_cast<VirtualCategory*>(Managed::ObjectNew(Managed::ClassOf<VirtualCategory>()));
    category->Name = name;
    // A null list becomes an empty one, which lets FromJSON append right away. A given list is
    // kept by reference and not copied, so later changes to it show up in the category.
    category->GoodItemIds = goodItemIds != nullptr ? goodItemIds : NewIdList(0);
    return category;
}

VirtualCategory* VirtualCategory::New(const std::string& name, const std::vector<std::string>& goodItemIds)
{
    // The size is just the starting capacity; the count grows with each ListAdd.
    Managed::List<Managed::StringObject*>* ids = NewIdList(static_cast<int>(goodItemIds.size()));
    for (const std::string& id : goodItemIds)
    {
        Managed::StringObject* text = Internal::NewString(id);
        Managed::ListAdd(ids, &text);
    }
    return New(Internal::NewString(name), ids);
}

VirtualCategory* VirtualCategory::FromJSON(const JSONObject& record)
{
    VirtualCategory* category = New(nullptr, nullptr);
    category->Name = Internal::NewString(Internal::RequiredString(record, Doc::kName));
    const JSONObject& ids = Internal::RequiredArray(record, Doc::kGoodsItemIds);
    for (size_t i = 0; i < ids.Count(); ++i)
    {
        // An array of "a", 3, "b" yields a and b in that order; the number is dropped without an
        // error.
        if (!ids.At(i).IsString())
            continue;
        Managed::StringObject* text = Internal::NewString(ids.At(i).AsString());
        Managed::ListAdd(category->GoodItemIds, &text);
    }
    return category;
}

std::vector<std::string> VirtualCategory::GoodIds() const
{
    std::vector<std::string> ids;
    // New always sets a list, but the field is public and registered, so null is still handled and
    // reads as no goods.
    if (GoodItemIds == nullptr)
        return ids;
    ids.reserve(size_t(GoodItemIds->m_Size));
    for (int i = 0; i < GoodItemIds->m_Size; ++i)
        ids.push_back(Internal::ToUTF8(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(GoodItemIds, i))));
    return ids;
}

void VirtualCategory::toJSONObject(void* outRecord)
{
    JSONObject& record = *static_cast<JSONObject*>(outRecord);
    // outRecord must point to a live JSONObject; whatever it held is replaced.
    record = JSONObject::NewObject();
    record.SetField(Doc::kClassName, Doc::kVirtualCategory);
    record.SetField(Doc::kName, Internal::ToUTF8(Name));
    JSONObject ids = JSONObject::NewArray();
    for (const std::string& id : GoodIds())
        ids.Add(id);
    record.SetField(Doc::kGoodsItemIds, std::move(ids));
}

JSONObject VirtualCategory::ToJSON()
{
    JSONObject record;
    toJSONObject(&record);
    return record;
}

void VirtualCategory::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<VirtualCategory>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualCategory")
        .Field("Name", &VirtualCategory::Name)
        .Field("GoodItemIds", &VirtualCategory::GoodItemIds)
        .Method<&VirtualCategory::toJSONObject>("toJSONObject", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace KestroKit
