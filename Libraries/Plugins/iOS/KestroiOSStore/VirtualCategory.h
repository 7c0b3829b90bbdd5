#pragma once
// A category of the catalogue: a name and the ordered ids of its goods. Not an entity.

#include <string>
#include <utility>
#include <vector>

namespace Json
{
class Value;
}

class VirtualCategory
{
public:
    VirtualCategory(std::string name, std::vector<std::string> goodsItemIds);
    // "name" and "goods_itemIds" (empty when absent). A record that is not an object raises
    // Foundation::Exception.
    explicit VirtualCategory(const Json::Value& record);

    const std::string& name() const { return m_Name; }
    void setName(std::string name) { m_Name = std::move(name); }
    const std::vector<std::string>& goodsItemIds() const { return m_GoodsItemIds; }
    void setGoodsItemIds(std::vector<std::string> ids) { m_GoodsItemIds = std::move(ids); }

    // "className", "name" and "goods_itemIds".
    Json::Value toDictionary() const;

private:
    std::string m_Name;
    std::vector<std::string> m_GoodsItemIds;
};
