#pragma once
// VirtualCategory: a named group of goods by item id, in catalogue order (not an entity).

#include "Game/VirtualGoods/JSONObject.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>
#include <vector>

namespace KestroKit
{
struct VirtualCategory : Managed::ObjectHeader
{
    Managed::StringObject* Name = nullptr;
    Managed::List<Managed::StringObject*>* GoodItemIds = nullptr;

    static VirtualCategory* New(Managed::StringObject* name, Managed::List<Managed::StringObject*>* goodItemIds);
    // The same from texts (a new list).
    static VirtualCategory* New(const std::string& name, const std::vector<std::string>& goodItemIds);
    // "name" and "goods_itemIds" are required; strings of the array are appended, others skipped.
    static VirtualCategory* FromJSON(const JSONObject& record);

    std::vector<std::string> GoodIds() const;
    void toJSONObject(void* outRecord);
    JSONObject ToJSON();

    static void RegisterManagedClass();
};
} // namespace KestroKit
