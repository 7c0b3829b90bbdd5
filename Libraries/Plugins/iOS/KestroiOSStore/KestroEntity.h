#pragma once
// The root of the catalogue's items: a name, a description and an id set only when the object is
// made. Entities are equal, and hash alike, by id whatever their class. Abstract: only the item
// classes are made. Objects are shared (std::shared_ptr) by the registry's lists and maps.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace Json
{
class Value;
}

class KestroEntity : public std::enable_shared_from_this<KestroEntity>
{
public:
    virtual ~KestroEntity();
    KestroEntity(const KestroEntity&) = delete;
    KestroEntity& operator=(const KestroEntity&) = delete;

    const std::string& name() const { return m_Name; }
    void setName(std::string name) { m_Name = std::move(name); }
    const std::string& description() const { return m_Description; }
    void setDescription(std::string description) { m_Description = std::move(description); }
    const std::string& ID() const { return m_ID; }

    // The item record: "className" (the unqualified class name), "name", "description",
    // "itemId", and what each class adds.
    virtual Json::Value toDictionary() const;

    // False for null; otherwise whether the ids are equal.
    bool isEqualToKestroEntity(const KestroEntity* other) const;
    // True for the same object, else as isEqualToKestroEntity.
    bool isEqual(const KestroEntity* other) const;
    size_t hash() const;
    // A new object of the same class from this record with newId as its "itemId".
    std::shared_ptr<KestroEntity> clone(const std::string& newId) const;

protected:
    KestroEntity(std::string name, std::string description, std::string id);
    // "name", "description" ("" when absent) and "itemId". A record that is not an object or has
    // no text "itemId" raises Foundation::Exception: such an item is never registered.
    explicit KestroEntity(const Json::Value& record);

private:
    // Each class that can be made answers with a new object of exactly its class.
    virtual std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const = 0;

    std::string m_Name;
    std::string m_Description;
    std::string m_ID;
};
