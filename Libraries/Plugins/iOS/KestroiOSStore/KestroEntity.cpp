/*
 * Holds the state and record form shared by the catalogue's items. Building from a record checks
 * the id first and then reads the texts; toDictionary writes the same keys back. clone joins the
 * two, sending an edited record through the makeFromDictionary of the concrete class. Equality and
 * hash both rest on the id alone.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEntity.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Platform/Foundation/Exception.h"

#include <json/value.h>

#include <functional>
#include <typeinfo>

namespace
{
std::string EntityItemIdOf(const Json::Value& record)
{
    // Tested before the lookup below, because JsonCpp's lookup by key fails with its own error on
    // a value that is neither object nor null.
    if (!record.isObject())
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "A catalogue record is not an object.");
    const Json::Value& id = record[CatalogueDocument::kItemId];
    if (!id.isString())
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "A catalogue record has no itemId.");
    return id.asString();
}
} // namespace

KestroEntity::KestroEntity(std::string name, std::string description, std::string id)
    : m_Name(std::move(name)), m_Description(std::move(description)), m_ID(std::move(id))
{
}

KestroEntity::KestroEntity(const Json::Value& record) : m_ID(EntityItemIdOf(record))
{
    // A missing or null text becomes "", a number such as 5 becomes "5", and an array or object
    // raises out of the constructor.
    m_Name = KestroValues::TextOfJson(record[CatalogueDocument::kName]).value_or(std::string());
    m_Description = KestroValues::TextOfJson(record[CatalogueDocument::kDescription]).value_or(std::string());
}

KestroEntity::~KestroEntity() = default;

Json::Value KestroEntity::toDictionary() const
{
    Json::Value record(Json::objectValue);
    // typeid of the dereferenced object gives the dynamic type, so derived items record their own
    // class here.
    record[CatalogueDocument::kClassName] = KestroUtils::getClassName(typeid(*this));
    record[CatalogueDocument::kName] = m_Name;
    record[CatalogueDocument::kDescription] = m_Description;
    record[CatalogueDocument::kItemId] = m_ID;
    return record;
}

bool KestroEntity::isEqualToKestroEntity(const KestroEntity* other) const
{
    return other != nullptr && other->m_ID == m_ID;
}

bool KestroEntity::isEqual(const KestroEntity* other) const
{
    return other == this || isEqualToKestroEntity(other);
}

size_t KestroEntity::hash() const
{
    return std::hash<std::string>{}(m_ID);
}

std::shared_ptr<KestroEntity> KestroEntity::clone(const std::string& newId) const
{
    // The call is virtual, so what a derived class adds to its record reaches the copy; state left
    // out of the record does not.
    Json::Value record = toDictionary();
    record[CatalogueDocument::kItemId] = newId;
    return makeFromDictionary(record);
}
