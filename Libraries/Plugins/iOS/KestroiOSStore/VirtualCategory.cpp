#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Platform/Foundation/Exception.h"

#include <json/value.h>

VirtualCategory::VirtualCategory(std::string name, std::vector<std::string> goodsItemIds)
    : m_Name(std::move(name)), m_GoodsItemIds(std::move(goodsItemIds))
{
}

VirtualCategory::VirtualCategory(const Json::Value& record)
{
    if (!record.isObject())
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "A catalogue category is not an object.");
    m_Name = KestroValues::TextOfJson(record[CatalogueDocument::kName]).value_or(std::string());
    const Json::Value& ids = record[CatalogueDocument::kGoodsItemIds];
    if (!ids.isNull() && !ids.isArray())
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "A catalogue category's goods are not a list.");
    for (const Json::Value& id : ids)
        m_GoodsItemIds.push_back(KestroValues::TextOfJson(id).value_or(std::string()));
}

Json::Value VirtualCategory::toDictionary() const
{
    Json::Value record(Json::objectValue);
    record[CatalogueDocument::kClassName] = CatalogueDocument::kVirtualCategory;
    record[CatalogueDocument::kName] = m_Name;
    Json::Value ids(Json::arrayValue);
    for (const std::string& id : m_GoodsItemIds)
        ids.append(id);
    record[CatalogueDocument::kGoodsItemIds] = ids;
    return record;
}
